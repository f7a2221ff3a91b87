// Child for the crash tests: installs the failure handlers through the
// framework start-up, puts in an event sink that writes each entry to the
// file named by its second argument, then fails the way its first argument
// names. CRASH_TOOL_WAIT_MS in its environment shortens the wait for the
// dump tool.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "common/ztappinit.h"
#include "common/ztcrashevent.h"
#include "common/ztdumproutine.h"
#include "std/base/fatal.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/ztusageguards.h"
#include "std/base/ztunique.h"
#include "std/win32/ztprocargs.h"
#include "tests/support/pure_call.h"

namespace crash_child {
__attribute__((noinline)) int Recurse(volatile int* p) {
    volatile int aBlock[256];
    aBlock[0] = *p;
    asm volatile("" ::: "memory");
    return Recurse(aBlock) + aBlock[1];
}
}  // namespace crash_child

namespace {

// Opened before the crash, so the sink only writes.
ZTSTD::UniqueFileHandle g_eventFile;

void FileSink(const wchar_t* szwSource, WORD wType, WORD wCategory, DWORD dwEventId, const wchar_t* szwText) {
    wchar_t szwLine[1200];
    const int n = _snwprintf(szwLine, 1199, L"source=%ls type=%u category=%u id=%u text=%ls\n", szwSource,
                             static_cast<unsigned>(wType), static_cast<unsigned>(wCategory),
                             static_cast<unsigned>(dwEventId), szwText);
    szwLine[n < 0 ? 1199 : n] = L'\0';
    char szLine[4000];
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, szwLine, -1, szLine, sizeof(szLine), nullptr, nullptr);
    DWORD dwWritten = 0;
    if (nBytes > 1)
        WriteFile(g_eventFile.Get(), szLine, static_cast<DWORD>(nBytes - 1), &dwWritten, nullptr);
}

void SetupProcessArgs() {
    if (ZTSTD_SetProcessArgsFromCommandLine(GetCommandLineW()) < 0)
        std::exit(90);
}

void Say(const char* szText) {
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), szText, static_cast<DWORD>(std::strlen(szText)), &dwWritten, nullptr);
}

void* volatile g_pSink = nullptr;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 91;
    const std::string strMode = argv[1];
    g_eventFile.Reset(CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    SetupProcessArgs();
    if (const char* szWait = std::getenv("CRASH_TOOL_WAIT_MS"))
        ZTDUMPER::SetToolWaitLimit(static_cast<DWORD>(std::strtoul(szWait, nullptr, 10)));

    // "busy <suffix> <code>": the settings are those of the instance suffix
    // (the test's own), the event goes through the busy-handler entry.
    if (strMode == "busy" && argc > 3)
        ZTSTD::SetLlSuffix(std::wstring(argv[3], argv[3] + std::strlen(argv[3])).c_str());
    auto* pToken = new ZTSTD_AppToken;
    ZTDUMPER::SetCrashEventSink(FileSink);
    Say("installed\n");

    if (strMode == "av")
        *static_cast<volatile int*>(nullptr) = 1;
    else if (strMode == "av-read")
        g_pSink = *static_cast<void* volatile*>(reinterpret_cast<void*>(0x10));
    else if (strMode == "heap")
        RaiseException(ZTDUMPER::kHeapCorruptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    else if (strMode == "fatalstop")
        ZTSTD_FatalStop();
    else if (strMode == "fatalstop-flush")
        ZTSTD_FatalStopFlushTrace();
    else if (strMode == "abort")
        std::abort();
    else if (strMode == "terminate")
        std::terminate();
    else if (strMode == "uncaught")
        throw std::runtime_error("nobody catches this");
    else if (strMode == "purecall")
        testsupport::PureDerived derived;
    else if (strMode == "stackoverflow") {
        volatile int nStart = 1;
        crash_child::Recurse(&nStart);
    } else if (strMode == "alloc-over") {
        g_pSink = ::operator new(static_cast<size_t>(0x7FFDF000));
    } else if (strMode == "alloc-largest") {
        g_pSink = std::malloc(static_cast<size_t>(0x7FFDEFFF));
    } else if (strMode == "alloc-fragmented") {
        // Free address space in 64 MiB holes only: a larger request fits
        // the free total but can never be placed, however long one waits.
        static void* s_apBlocks[64];
        size_t n = 0;
        while (n < 64)
            if (!(s_apBlocks[n++] = VirtualAlloc(nullptr, 64u << 20, MEM_RESERVE, PAGE_NOACCESS)))
                break;
        for (size_t i = 0; i < n; i += 2)
            if (s_apBlocks[i])
                VirtualFree(s_apBlocks[i], 0, MEM_RELEASE);
        g_pSink = std::malloc(static_cast<size_t>(160u << 20));
    } else if (strMode == "diag") {
        RaiseException(ZTDUMPER::kDiagnosticCode, 0, 0, nullptr);
        Say("continued\n");
        ZTSTD_AppDeinitialize(pToken);
        return 0;
    } else if (strMode == "busy") {
        const std::string strCode = argc > 4 && std::strcmp(argv[4], "-") != 0 ? argv[4] : "";
        const std::wstring wstrCode(strCode.begin(), strCode.end());
        ZTSTD_CallServerBusyHandler(L"CHILDSUB", wstrCode.c_str(), L"child event", "child.cpp", 31, 2);
        Say("continued\n");
        ZTSTD_AppDeinitialize(pToken);
        return 0;
    } else if (strMode == "terminate-after") {
        ZTSTD_AppDeinitialize(pToken);
        std::terminate();
    }
    Say("survived\n");
    return 0;
}
