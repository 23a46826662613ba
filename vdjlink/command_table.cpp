#include "vdjlink/command_table.h"

#include <utility>

namespace vdjlink {

std::vector<VDJDataEntry> VDJData;

namespace {
std::shared_ptr<const std::u16string> Hold(std::u16string text) {
    return std::make_shared<const std::u16string>(std::move(text));
}
}  // namespace

SharedText::SharedText() : value_(Hold(u"")) {}
SharedText::SharedText(std::u16string text) : value_(Hold(std::move(text))) {}
SharedText::SharedText(const char16_t* text) : value_(Hold(text)) {}
SharedText::SharedText(const SharedText& other) : value_(other.value_.load()) {}

SharedText& SharedText::operator=(const SharedText& other) {
    if (this != &other) value_.store(other.value_.load());
    return *this;
}

std::u16string SharedText::Get() const { return *value_.load(); }

void SharedText::Set(std::u16string text) { value_.store(Hold(std::move(text))); }

}  // namespace vdjlink
