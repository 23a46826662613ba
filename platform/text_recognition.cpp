// The text work of the recognition, shared by both sides.
#include "platform/text_recognition.h"

namespace platform {

std::u16string JoinRecognizedLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) {
        if (line.empty()) continue;
        text += line;
        text += u"\r\n";
    }
    return text;
}

std::u16string ChooseRecognitionLanguage(const std::vector<ProfileLanguage>& profile) {
    std::u16string chosen;
    for (const ProfileLanguage& language : profile) {
        if (language.supported) chosen = language.tag;
    }
    return chosen;
}

}  // namespace platform
