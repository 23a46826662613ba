#include "screenreading/services.h"

#include "announce/services.h"
#include "screenreading/menu_search.h"

namespace screenreading {

void RegisterServices() {
    announce::SetGetPositionOfTextInOCRList(
        [](std::u16string_view text1, std::u16string_view text2, std::u16string_view text3,
           std::u16string_view text4, std::u16string_view text5) {
            return GetPositionOfTextInOCRList(text1, text2, text3, text4, text5);
        });
}

}  // namespace screenreading
