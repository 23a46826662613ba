// Small owners for COM pointers and COM strings, for the Windows side only.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace platform::win32 {

// Owns one reference to a COM interface.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // The place where a COM call puts a new reference; drops the old one.
    T** Out() {
        Reset();
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Release() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void Reset() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// A COM string allocated for one call and freed after it.
class Bstr {
public:
    explicit Bstr(std::u16string_view text)
        : s_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()))) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(s_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return s_; }
    BSTR* Out() {
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }
    std::u16string Text() const { return s_ ? FromWide(s_, SysStringLen(s_)) : std::u16string(); }

private:
    BSTR s_ = nullptr;
};

// The class id of a registered class name and an interface id from its text
// form; false when either is unknown.
inline bool ClassAndInterface(std::u16string_view className, std::u16string_view interfaceId, CLSID& clsid,
                              IID& iid) {
    const std::wstring name = Wide(className);
    const std::wstring id = Wide(interfaceId);
    return SUCCEEDED(CLSIDFromProgID(name.c_str(), &clsid)) && SUCCEEDED(CLSIDFromString(id.c_str(), &iid));
}

}  // namespace platform::win32
