#include "vdjlink/kept_boxes.h"

#include "platform/dialogs.h"

namespace vdjlink {

void ShowOrKeepBox(KeptBoxes* kept, std::u16string_view title, std::u16string_view text, unsigned flags) {
    if (kept != nullptr) {
        kept->push_back({std::u16string(title), std::u16string(text), flags});
        return;
    }
    platform::ShowMessageBox(title, text, flags);
}

void ShowKeptBoxes(const KeptBoxes& kept) {
    for (const KeptBox& box : kept) platform::ShowMessageBox(box.title, box.text, box.flags);
}

}  // namespace vdjlink
