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

// The setters' one rule: call the looked-up function when the run-time has
// it (and say whether it has), else give the fallback.
template <class R, class Arg>
R CallIfPresent(R(__cdecl* pSet)(Arg), std::type_identity_t<Arg> value, bool* pbPresent,
                std::type_identity_t<R> fallback) {
    if (pbPresent)
        *pbPresent = pSet != nullptr;
    return pSet ? pSet(value) : fallback;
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
    using Fn = InvalidParameterHandler(__cdecl*)(InvalidParameterHandler);
    static const Fn pSet = Lookup<Fn>("_set_invalid_parameter_handler");
    return CallIfPresent(pSet, pHandler, pbPresent, nullptr);
}

PurecallHandler SetPurecallHandler(PurecallHandler pHandler, bool* pbPresent) {
    using Fn = PurecallHandler(__cdecl*)(PurecallHandler);
    static const Fn pSet = Lookup<Fn>("_set_purecall_handler");
    return CallIfPresent(pSet, pHandler, pbPresent, nullptr);
}

NewHandler SetNewHandler(NewHandler pHandler, bool* pbPresent) {
    using Fn = NewHandler(__cdecl*)(NewHandler);
    // msvcrt exports the pair only under their C++ names.
    static const Fn pSet = Lookup<Fn>("?_set_new_handler@@YAP6AHI@ZP6AHI@Z@Z");
    return CallIfPresent(pSet, pHandler, pbPresent, nullptr);
}

int SetNewMode(int nMode, bool* pbPresent) {
    using Fn = int(__cdecl*)(int);
    static const Fn pSet = Lookup<Fn>("?_set_new_mode@@YAHH@Z");
    return CallIfPresent(pSet, nMode, pbPresent, 0);
}

int ConfigThreadLocale(int nType) {
    using Fn = int(__cdecl*)(int);
    static const Fn pConfig = Lookup<Fn>("_configthreadlocale");
    return CallIfPresent(pConfig, nType, nullptr, -1);
}

unsigned int SetAbortBehavior(unsigned int nFlags, unsigned int nMask) {
    using Fn = unsigned int(__cdecl*)(unsigned int, unsigned int);
    static const Fn pSet = Lookup<Fn>("_set_abort_behavior");
    return pSet ? pSet(nFlags, nMask) : 0;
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
