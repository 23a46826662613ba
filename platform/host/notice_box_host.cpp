/*
 * Records each notice box the program asks for in a list behind one mutex, in call order; tests
 * read a copy of that list or empty it between cases.
 */
#include "platform/host/notice_box_host.h"

#include <mutex>

#include "platform/notice_box.h"

namespace platform {
namespace {
std::mutex g_lock;
std::vector<host::NoticeBoxShown> g_boxes;
}  // namespace

void ShowNoticeBox(std::u16string_view title, std::u16string_view text) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_boxes.push_back({std::u16string(title), std::u16string(text)});
}

namespace host {

std::vector<NoticeBoxShown> NoticeBoxes() {
    std::lock_guard<std::mutex> lock(g_lock);
    // The copy is made under the lock, so the caller can read it while other threads keep showing
    // boxes.
    return g_boxes;
}

void ClearNoticeBoxes() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_boxes.clear();
}

}  // namespace host
}  // namespace platform
