// A value that one thread replaces whole while others read it (the GUI
// thread loads a language while the MIDI thread reads the help texts): a
// reader gets the value as it stood, the old one or the new one, never a part
// of either and never a freed one, and it stays valid for as long as the
// reader holds it.
//
// The pointer is copied under a lock held for that copy alone, so neither
// side ever waits for the other's work. (The standard library's
// std::atomic<std::shared_ptr> of GCC 12 lets go of its inner lock in a load
// without ordering the pointer's read before a later store, which the memory
// model calls a race.)
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace core {

template <class T>
class Published {
public:
    Published() : value_(std::make_shared<const T>()) {}
    explicit Published(T value) : value_(std::make_shared<const T>(std::move(value))) {}
    // Takes a value made elsewhere (a table built aside); null stands for T().
    explicit Published(std::shared_ptr<const T> value)
        : value_(value ? std::move(value) : std::make_shared<const T>()) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    std::shared_ptr<const T> Get() const {
        std::lock_guard<std::mutex> hold(lock_);
        return value_;
    }
    void Set(T value) {
        std::shared_ptr<const T> fresh = std::make_shared<const T>(std::move(value));
        std::lock_guard<std::mutex> hold(lock_);
        value_.swap(fresh);
        // The old value goes when `fresh` does, after the lock: a large list
        // is freed outside it.
    }
    // Puts a value made elsewhere in force as it stands; null stands for T().
    void Publish(std::shared_ptr<const T> value) {
        if (!value) value = std::make_shared<const T>();
        std::lock_guard<std::mutex> hold(lock_);
        value_.swap(value);
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<const T> value_;
};

}  // namespace core
