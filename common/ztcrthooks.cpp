#include "common/ztcrthooks.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <type_traits>

namespace {

HMODULE RuntimeModule() {
    static const HMODULE hCrt = GetModuleHandleW(L"msvcrt.dll");
    return hCrt;
}

template <class Fn>
Fn Lookup(const char* szName) {
    HMODULE hCrt = RuntimeModule();
    FARPROC p = hCrt ? GetProcAddress(hCrt, szName) : nullptr;
    // Through void (*)() so the change of signature is accepted.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

constexpr char kSetInvalidParameterHandler[] = "_set_invalid_parameter_handler";
constexpr char kSetPurecallHandler[] = "_set_purecall_handler";
// msvcrt exports the pair only under their C++ names.
constexpr char kSetNewHandler[] = "?_set_new_handler@@YAP6AHI@ZP6AHI@Z@Z";
constexpr char kSetNewMode[] = "?_set_new_mode@@YAHH@Z";
constexpr char kConfigThreadLocale[] = "_configthreadlocale";
constexpr char kSetAbortBehavior[] = "_set_abort_behavior";

// The one rule of every setter: the run time's function is looked up once;
// present, it is called (and *pbPresent, when given, says so); absent, the
// result is the fallback.
template <const char* szName, class R, class... Args>
R CallRuntime(bool* pbPresent, std::type_identity_t<R> fallback, Args... args) {
    static const auto pFn = Lookup<R(__cdecl*)(Args...)>(szName);
    if (pbPresent)
        *pbPresent = pFn != nullptr;
    return pFn ? pFn(args...) : fallback;
}

std::atomic<ZTCRT::PurecallHandler> g_pPureVirtualHook{nullptr};

[[noreturn]] void DefaultPureVirtual(const char* szText, DWORD cchText) {
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), szText, cchText, &dwWritten, nullptr);
    std::terminate();
}

}  // namespace

namespace ZTCRT {

InvalidParameterHandler SetInvalidParameterHandler(InvalidParameterHandler pHandler, bool* pbPresent) {
    return CallRuntime<kSetInvalidParameterHandler, InvalidParameterHandler>(pbPresent, nullptr, pHandler);
}

PurecallHandler SetPurecallHandler(PurecallHandler pHandler, bool* pbPresent) {
    return CallRuntime<kSetPurecallHandler, PurecallHandler>(pbPresent, nullptr, pHandler);
}

NewHandler SetNewHandler(NewHandler pHandler, bool* pbPresent) {
    return CallRuntime<kSetNewHandler, NewHandler>(pbPresent, nullptr, pHandler);
}

int SetNewMode(int nMode, bool* pbPresent) { return CallRuntime<kSetNewMode, int>(pbPresent, 0, nMode); }

int ConfigThreadLocale(int nType) { return CallRuntime<kConfigThreadLocale, int>(nullptr, -1, nType); }

unsigned int SetAbortBehavior(unsigned int nFlags, unsigned int nMask) {
    return CallRuntime<kSetAbortBehavior, unsigned int>(nullptr, 0u, nFlags, nMask);
}

PurecallHandler SetPureVirtualHook(PurecallHandler pHandler) { return g_pPureVirtualHook.exchange(pHandler); }

}  // namespace ZTCRT

// g++ calls these from the vtable slot of a pure (or deleted) virtual
// function. Both are defined here so the compiler library's pair is never
// linked beside them.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
    if (ZTCRT::PurecallHandler pHook = g_pPureVirtualHook.load())
        pHook();
    static const char s_szText[] = "pure virtual method called\n";
    DefaultPureVirtual(s_szText, sizeof(s_szText) - 1);
}

extern "C" [[noreturn]] void __cxa_deleted_virtual() {
    if (ZTCRT::PurecallHandler pHook = g_pPureVirtualHook.load())
        pHook();
    static const char s_szText[] = "deleted virtual method called\n";
    DefaultPureVirtual(s_szText, sizeof(s_szText) - 1);
}
