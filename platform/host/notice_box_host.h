// Linux stand-in for the notice box: every box is recorded instead of shown,
// and tests read the record.
#pragma once

#include <string>
#include <vector>

namespace platform::host {

struct NoticeBoxShown {
    std::u16string title;
    std::u16string text;
};

std::vector<NoticeBoxShown> NoticeBoxes();
void ClearNoticeBoxes();

}  // namespace platform::host
