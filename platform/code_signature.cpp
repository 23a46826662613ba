// The portable part of holds: ownership moves with the object.
#include "platform/code_signature.h"

#include <utility>

namespace platform {

HeldFile::~HeldFile() { Release(); }

HeldFile::HeldFile(HeldFile&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kNone;
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kNone;
    }
    return *this;
}

}  // namespace platform
