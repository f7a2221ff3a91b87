// Owners of the handles the file layer opens: one move-only holder over a
// close policy. Closing keeps the thread's last error, so a failure raised
// after an owner went out of scope still names its real cause.
#pragma once

#include <windows.h>

#include <utility>

#include "std/base/fatal.h"

namespace ZTSTD_IO {

template <class Traits>
class IoHandle {
public:
    using Type = typename Traits::Type;

    IoHandle() = default;
    explicit IoHandle(Type value) : m_value(value) {}
    IoHandle(const IoHandle&) = delete;
    IoHandle& operator=(const IoHandle&) = delete;
    IoHandle(IoHandle&& other) noexcept : m_value(other.Detach()) {}
    IoHandle& operator=(IoHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    ~IoHandle() { Reset(); }

    Type Get() const { return m_value; }
    bool IsValid() const { return Traits::IsValid(m_value); }
    Type Detach() { return std::exchange(m_value, Traits::Invalid()); }
    void Reset(Type value = Traits::Invalid()) {
        Type old = std::exchange(m_value, value);
        if (Traits::IsValid(old)) {
            const DWORD dwLastError = GetLastError();
            Traits::Close(old);
            SetLastError(dwLastError);
        }
    }

private:
    Type m_value = Traits::Invalid();
};

// A kernel handle whose failed close is a broken invariant.
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) {
        if (!CloseHandle(h))
            ZTSTD_FatalStopFlushTrace();
    }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) { return h && h != INVALID_HANDLE_VALUE; }
    // Nothing is lost when a finished search cannot be closed.
    static void Close(Type h) { FindClose(h); }
};

// A mapped view whose failed unmap is a broken invariant.
struct ViewTraits {
    using Type = void*;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) {
        if (!UnmapViewOfFile(p))
            ZTSTD_FatalStopFlushTrace();
    }
};

// A view dropped on an error path: the error being raised matters more than
// a failed unmap.
struct ViewOnErrorTraits : ViewTraits {
    static void Close(Type p) { UnmapViewOfFile(p); }
};

using KernelHandle = IoHandle<KernelHandleTraits>;
using FindHandle = IoHandle<FindHandleTraits>;
using MappedView = IoHandle<ViewTraits>;

}  // namespace ZTSTD_IO
