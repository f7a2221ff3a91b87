// One owner per handle: a move-only holder over a close policy. Closing keeps
// the thread's last-error value, so a failure reported after a handle went out
// of scope still names the real cause.
#pragma once

#include <windows.h>

#include <cstdio>
#include <utility>

namespace ZTSTD {

// Traits give the handle Type, its Invalid() value and Close(h), which
// returns true when the close succeeded.
template <class Traits>
class Unique {
public:
    using Type = typename Traits::Type;

    // Constant-initialised for null-valued kinds, so a global holder is
    // usable by other static initialisers.
    constexpr Unique() = default;
    explicit Unique(Type value) : m_value(value) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : m_value(other.Release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ~Unique() { Reset(); }

    Type Get() const { return m_value; }
    explicit operator bool() const { return m_value != Traits::Invalid(); }
    // Gives the handle up without closing it.
    Type Release() { return std::exchange(m_value, Traits::Invalid()); }
    void Reset(Type value = Traits::Invalid()) {
        Type old = std::exchange(m_value, value);
        if (old != Traits::Invalid())
            CloseKeepingLastError(old);
    }
    // Closes now; false only when the close itself failed (an empty holder
    // closes successfully).
    bool Close() {
        Type old = Release();
        return old == Traits::Invalid() || CloseKeepingLastError(old);
    }
    // For out-parameters of Win32 calls: empties the holder first.
    Type* Out() {
        Reset();
        return &m_value;
    }

private:
    static bool CloseKeepingLastError(Type value) {
        const DWORD dwLastError = GetLastError();
        const bool bClosed = Traits::Close(value);
        SetLastError(dwLastError);
        return bClosed;
    }

    Type m_value = Traits::Invalid();
};

// Most kinds fail as null.
template <class T>
struct NullInvalid {
    using Type = T;
    static constexpr Type Invalid() { return nullptr; }
};

// CreateFile and the find functions fail as INVALID_HANDLE_VALUE.
struct MinusOneInvalid {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
};

struct KeyTraits : NullInvalid<HKEY> {
    static bool Close(HKEY h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
// Events, processes, threads, mappings, mutexes.
struct HandleTraits : NullInvalid<HANDLE> {
    static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct FileHandleTraits : MinusOneInvalid {
    static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct FindTraits : MinusOneInvalid {
    static bool Close(HANDLE h) { return FindClose(h) != FALSE; }
};
struct LocalTraits : NullInvalid<HLOCAL> {
    static bool Close(HLOCAL h) { return LocalFree(h) == nullptr; }
};
struct ModuleTraits : NullInvalid<HMODULE> {
    static bool Close(HMODULE h) { return FreeLibrary(h) != FALSE; }
};
struct StdioTraits : NullInvalid<FILE*> {
    static bool Close(FILE* p) { return std::fclose(p) == 0; }
};
struct ViewTraits : NullInvalid<void*> {
    static bool Close(void* p) { return UnmapViewOfFile(p) != FALSE; }
};
// Private heaps made with HeapCreate (never the process heap).
struct HeapTraits : NullInvalid<HANDLE> {
    static bool Close(HANDLE h) { return HeapDestroy(h) != FALSE; }
};
struct EnvironmentBlockTraits : NullInvalid<wchar_t*> {
    static bool Close(wchar_t* p) { return FreeEnvironmentStringsW(p) != FALSE; }
};

struct EventLogTraits : NullInvalid<HANDLE> {
    static bool Close(HANDLE h) { return CloseEventLog(h) != FALSE; }
};

using UniqueKey = Unique<KeyTraits>;
using UniqueHandle = Unique<HandleTraits>;
using UniqueFileHandle = Unique<FileHandleTraits>;
using UniqueLocal = Unique<LocalTraits>;
using UniqueModule = Unique<ModuleTraits>;
using UniqueStdio = Unique<StdioTraits>;
using UniqueFind = Unique<FindTraits>;
using UniqueView = Unique<ViewTraits>;
using UniqueHeap = Unique<HeapTraits>;
using UniqueEnvironmentBlock = Unique<EnvironmentBlockTraits>;
using UniqueEventLog = Unique<EventLogTraits>;

}  // namespace ZTSTD
