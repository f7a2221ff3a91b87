/*
 * Points the import slots of socket and certificate functions at stubs, so their libraries load on
 * first use. A call through a fresh slot lands in LateCall::Call, which has
 * OmbrelResolveLateImport find the function and overwrite the slot, then makes the call with the
 * same arguments. __WSAFDIsSet has no slot, so a separate stub keeps its address in a pointer. The
 * slots and that pointer are shared by all threads without a lock.
 */
#include "rovik/lateimports/lateimports.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <cwchar>

#include "std/base/fatal.h"

// Two threads may resolve one slot at once: both find the same address, so the second write
// changes nothing.
void* OmbrelResolveLateImport(void* volatile* pSlot, const wchar_t* szwLibrary, const char* szName)
{
    wchar_t szwPath[MAX_PATH];
    const UINT nDir = ::GetSystemDirectoryW(szwPath, MAX_PATH);
    const size_t nName = wcslen(szwLibrary);
    // Zero means failure; a folder too long for the buffer returns the size needed, which fails
    // this test too. C:\Windows\system32 with ws2_32.dll gives 19 + 1 + 10 = 30, and the NUL still
    // fits.
    if (nDir == 0 || nDir + 1 + nName >= MAX_PATH) ZTSTD_FatalStop();
    szwPath[nDir] = L'\\';
    wmemcpy(szwPath + nDir + 1, szwLibrary, nName + 1);
    // The handle is never freed, because the slot keeps an address inside the module.
    const HMODULE hModule = ::LoadLibraryW(szwPath);
    void* pFunction = hModule ? reinterpret_cast<void*>(::GetProcAddress(hModule, szName)) : nullptr;
    if (!pFunction) ZTSTD_FatalStop();
    ::InterlockedExchangePointer(const_cast<void**>(pSlot), pFunction);
    return pFunction;
}

namespace {

// Left undefined, so an import that is not __stdcall fails to compile.
template <class Fn>
struct LateCall;

// A stub of exactly the function's type: resolves, then calls.
template <class R, class... A>
struct LateCall<R __stdcall(A...)> {
    template <auto* Slot, const wchar_t* Library, const char* Name>
    static R __stdcall Call(A... args)
    {
        using Fn = R(__stdcall*)(A...);
        return reinterpret_cast<Fn>(OmbrelResolveLateImport(reinterpret_cast<void* volatile*>(Slot), Library, Name))(
            args...);
    }
};

// Named arrays, because a template argument cannot point to a string literal.
constexpr wchar_t kWinsock[] = L"ws2_32.dll";
constexpr wchar_t kCrypt32[] = L"crypt32.dll";

}  // namespace

// The slot carries the import's own symbol: "__imp__", the name, "@" and the
// bytes of its arguments.
#define OMBREL_LATE_IMPORT(library, name, stack)                                                          \
    namespace {                                                                                           \
    constexpr char kName_##name[] = #name;                                                                \
    }                                                                                                     \
    extern "C" decltype(&::name) g_lateImport_##name asm("__imp__" #name "@" #stack);                     \
    constinit decltype(&::name) g_lateImport_##name =                                                      \
        &LateCall<decltype(::name)>::Call<&g_lateImport_##name, library, kName_##name>;

// The last number must match the real signature: accept takes three 4-byte arguments, hence 12 and
// the symbol __imp__accept@12. A wrong number defines a symbol no caller refers to. The slots are
// constinit, so calls from static constructors already find the stub.
OMBREL_LATE_IMPORT(kCrypt32, CertCloseStore, 8)
OMBREL_LATE_IMPORT(kCrypt32, CertDuplicateCertificateContext, 4)
OMBREL_LATE_IMPORT(kCrypt32, CertEnumCertificatesInStore, 8)
OMBREL_LATE_IMPORT(kCrypt32, CertFindCertificateInStore, 24)
OMBREL_LATE_IMPORT(kCrypt32, CertFreeCertificateContext, 4)
OMBREL_LATE_IMPORT(kCrypt32, CertGetCertificateContextProperty, 16)
OMBREL_LATE_IMPORT(kCrypt32, CertOpenStore, 20)
OMBREL_LATE_IMPORT(kWinsock, WSACleanup, 0)
OMBREL_LATE_IMPORT(kWinsock, WSAGetLastError, 0)
OMBREL_LATE_IMPORT(kWinsock, WSASetLastError, 4)
OMBREL_LATE_IMPORT(kWinsock, WSASocketW, 24)
OMBREL_LATE_IMPORT(kWinsock, WSAStartup, 8)
OMBREL_LATE_IMPORT(kWinsock, accept, 12)
OMBREL_LATE_IMPORT(kWinsock, bind, 12)
OMBREL_LATE_IMPORT(kWinsock, closesocket, 4)
OMBREL_LATE_IMPORT(kWinsock, connect, 12)
OMBREL_LATE_IMPORT(kWinsock, gethostbyaddr, 12)
OMBREL_LATE_IMPORT(kWinsock, gethostbyname, 4)
OMBREL_LATE_IMPORT(kWinsock, getservbyname, 8)
OMBREL_LATE_IMPORT(kWinsock, getservbyport, 8)
OMBREL_LATE_IMPORT(kWinsock, getsockname, 12)
OMBREL_LATE_IMPORT(kWinsock, getsockopt, 20)
OMBREL_LATE_IMPORT(kWinsock, htonl, 4)
OMBREL_LATE_IMPORT(kWinsock, htons, 4)
OMBREL_LATE_IMPORT(kWinsock, inet_addr, 4)
OMBREL_LATE_IMPORT(kWinsock, inet_ntoa, 4)
OMBREL_LATE_IMPORT(kWinsock, ioctlsocket, 12)
OMBREL_LATE_IMPORT(kWinsock, listen, 8)
OMBREL_LATE_IMPORT(kWinsock, ntohl, 4)
OMBREL_LATE_IMPORT(kWinsock, ntohs, 4)
OMBREL_LATE_IMPORT(kWinsock, recv, 16)
OMBREL_LATE_IMPORT(kWinsock, recvfrom, 24)
OMBREL_LATE_IMPORT(kWinsock, select, 20)
OMBREL_LATE_IMPORT(kWinsock, send, 16)
OMBREL_LATE_IMPORT(kWinsock, sendto, 24)
OMBREL_LATE_IMPORT(kWinsock, setsockopt, 20)
OMBREL_LATE_IMPORT(kWinsock, shutdown, 8)
OMBREL_LATE_IMPORT(kWinsock, socket, 12)

// FD_ISSET calls __WSAFDIsSet by its own name (the header gives it no import
// slot), so the stub takes that name.
namespace {
void* volatile g_lateWSAFDIsSet = nullptr;
}
// __stdcall decoration adds one underscore and the 8 argument bytes; the lookup by name uses the
// plain __WSAFDIsSet.
extern "C" int __stdcall OmbrelLateWSAFDIsSet(SOCKET s, fd_set* pSet) asm("___WSAFDIsSet@8");
extern "C" int __stdcall OmbrelLateWSAFDIsSet(SOCKET s, fd_set* pSet)
{
    // Every call passes through here, later ones too; one read into a local serves both the test
    // and the call.
    void* pFunction = g_lateWSAFDIsSet;
    if (!pFunction) pFunction = OmbrelResolveLateImport(&g_lateWSAFDIsSet, kWinsock, "__WSAFDIsSet");
    return reinterpret_cast<int(__stdcall*)(SOCKET, fd_set*)>(pFunction)(s, pSet);
}
