// Child for the start-up tests: starts the framework the way its first
// argument names and prints what the tests look at, one fact per line; trace
// calls are printed as they happen, so a stop still leaves them behind.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "common/ztappinit.h"
#include "common/ztcrashstate.h"
#include "common/ztinitmain.h"
#include "std/base/globallocks.h"
#include "std/hstd/ztllsuffix.h"
#include "std/err/errapi.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/zttqpmode.h"
#include "std/trc/traceinfo.h"
#include "std/win32/ztprocargs.h"

// Outside an anonymous namespace, so the compiler cannot assume it knows
// every override and call the only one directly.
namespace l_child {
struct PureBase {
    __attribute__((noinline)) PureBase() {
        // Through a pointer the compiler cannot see through, so the call
        // really goes to the pure slot while PureBase is being built.
        PureBase* pSelf = this;
        asm volatile("" : "+r"(pSelf));
        pSelf->Act();
    }
    virtual ~PureBase() = default;
    virtual void Act() = 0;
};
struct PureDerived : PureBase {
    void Act() override {}
};

}  // namespace l_child

namespace {

void WriteOut(const std::wstring& wstrLine) {
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wstrLine.data(), static_cast<int>(wstrLine.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string strOut(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstrLine.data(), static_cast<int>(wstrLine.size()), strOut.data(), nBytes,
                        nullptr, nullptr);
    strOut += '\n';
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), strOut.data(), static_cast<DWORD>(strOut.size()), &dwWritten, nullptr);
}

// "trace L<level> <module> <format>|<text>|<text>..." with line breaks shown as \n.
class PrintingSink : public ZTSTD::TraceLineSink {
public:
    void OnTrace(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat,
                 const ZTSTDTRC::TraceArgs& args) override {
        std::wstring wstrLine = L"trace L" + std::to_wstring(nLevel) + L" " + szwModule + L" " + Escaped(szwFormat);
        for (size_t i = 0; i < args.m_nSize; ++i) {
            wstrLine += L"|";
            if (args.Kind(i) == ZTSTDTRC::TK_STR) {
                const char* s = args.Value<const char*>(i);
                wstrLine += s ? std::wstring(s, s + std::strlen(s)) : L"(null)";
            } else if (args.Kind(i) == ZTSTDTRC::TK_WSTR) {
                const wchar_t* s = args.Value<const wchar_t*>(i);
                wstrLine += s ? s : L"(null)";
            }
        }
        WriteOut(wstrLine);
    }

private:
    static std::wstring Escaped(const wchar_t* szw) {
        std::wstring wstr;
        for (; *szw; ++szw)
            wstr += *szw == L'\n' ? std::wstring(L"\\n") : std::wstring(1, *szw);
        return wstr;
    }
};
PrintingSink g_sink;

// One allocation, once armed, raises what is armed: a framework error or
// the run time's bad_alloc.
ZTERR::Error* g_pErrorToRaise = nullptr;
bool g_bFailNextAllocation = false;

void SetupProcessArgs() {
    if (ZTSTD_SetProcessArgsFromCommandLine(GetCommandLineW()) < 0)
        std::exit(90);
}

void TraceAll() {
    ZTSTD_GetProcessTracer()->SetLevelInForce(7);
    ZTSTD_GetProcessTracer()->SetLineSink(&g_sink);
}

void RaiseDuringInitialize(bool bFrameworkError) {
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
    ZTSTD_GetInitLock(&pLock);  // exists before the start, as in the program
    if (bFrameworkError)
        ZTERR_CreateError(&g_pErrorToRaise, L"ZTSTD", 1183, __FILE__, __LINE__, nullptr);
    TraceAll();
    g_bFailNextAllocation = true;
    ZTSTD_Initialize();
    WriteOut(L"returned");
}

}  // namespace

void* operator new(size_t nSize) {
    if (g_bFailNextAllocation) {
        g_bFailNextAllocation = false;
        if (g_pErrorToRaise)
            ZTERR_RethrowError(g_pErrorToRaise);
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    const std::string strMode = argc > 1 ? argv[1] : "";
    if (strMode == "raise-error")
        RaiseDuringInitialize(true);
    if (strMode == "raise-std")
        RaiseDuringInitialize(false);
    if (strMode == "trace-start") {
        TraceAll();
        ZTSTD_Initialize();
        ZTSTD_Deinitialize();
    }
    if (strMode == "flags" || strMode == "suffix") {
        SetupProcessArgs();
        if (strMode == "suffix")
            ZTSTD::SetLlSuffix(L"A");
        auto* pToken = new ZTSTD_AppToken;
        WriteOut(L"msgbox=" + std::to_wstring(ZTDUMPER::IsDumpMessageBox() ? 1 : 0));
        WriteOut(L"source=" + ZTINITMAIN::GetEventSource());
        ZTSTD_AppDeinitialize(pToken);
    }
    if (strMode == "tqpmode") {
        SetupProcessArgs();
        TraceAll();
        auto* pToken = new ZTSTD_AppToken;
        WriteOut(L"mode=" + std::to_wstring(ZTSTD_GetTqpMode()));
        ZTSTD_AppDeinitialize(pToken);
    }
    if (strMode == "purecall" || strMode == "purecall-before") {
        SetupProcessArgs();
        if (strMode == "purecall")
            new ZTSTD_AppToken;
        TraceAll();
        l_child::PureDerived derived;
    }
    if (strMode == "abort" || strMode == "terminate" || strMode == "abort-after") {
        SetupProcessArgs();
        auto* pToken = new ZTSTD_AppToken;
        if (strMode == "abort-after")
            ZTSTD_AppDeinitialize(pToken);
        if (strMode == "terminate")
            std::terminate();
        std::abort();
    }
    return 0;
}
