// A value that one thread replaces whole while others read it (the GUI
// thread loads a language while the MIDI thread reads the help texts): a
// reader gets the value as it stood, the old one or the new one, never a part
// of either and never a freed one, and it stays valid for as long as the
// reader holds it.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace core {

template <class T>
class Published {
public:
    Published() : value_(std::make_shared<const T>()) {}
    explicit Published(T value) : value_(std::make_shared<const T>(std::move(value))) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    std::shared_ptr<const T> Get() const { return value_.load(); }
    void Set(T value) { value_.store(std::make_shared<const T>(std::move(value))); }

private:
    std::atomic<std::shared_ptr<const T>> value_;
};

}  // namespace core
