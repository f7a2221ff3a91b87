// Child for the process-facts tests: hands its command line to the framework
// the way the application does, then reports what the framework holds.
//   snapshot NAME...  one line per name: "<i>=<value>" or "<i>!" when absent,
//                     then "argc=<n>" and one "ansi<i>=<hex bytes>" per argument
//   seeded            "draw=<n>": the first draw after the framework start-up
//   twice             sets the arguments a second time (the process stops)
//   ansi TEXT...      "acp=<n>", then one "<i>=<hex bytes>" per text: its
//                     ANSI copy as the framework holds it
#include <windows.h>

#include <string>

#include "std/conv/ztconv.h"
#include "std/conv/zttextops.h"
#include "std/hstd/ztinit.h"
#include "std/win32/ztrandom.h"
#include "std/win32/ztprocargs.h"
#include "tests/support/utf8_out.h"

using testsupport::PrintLine;

namespace {

int SetArgsFromCommandLine() {
    return ZTSTD_SetProcessArgsFromCommandLine(GetCommandLineW());
}

}  // namespace

int main() {
    if (SetArgsFromCommandLine() < 0)
        return 20;
    int argc = 0;
    wchar_t** argvW = nullptr;
    char** argvA = nullptr;
    if (!ZTSTD_GetProcessArgs(argc, argvW, argvA) || argc < 2)
        return 21;
    const std::wstring wstrMode = argvW[1];

    if (wstrMode == L"snapshot") {
        for (int i = 2; i < argc; ++i) {
            const wchar_t* szwValue = ZTSTD_GetEnvSnapshotValue(argvW[i]);
            PrintLine(std::to_wstring(i) + (szwValue ? L"=" + std::wstring(szwValue) : L"!"));
        }
        PrintLine(L"argc=" + std::to_wstring(argc));
        for (int i = 0; i < argc; ++i)
            PrintLine(L"ansi" + std::to_wstring(i) + L"=" + ZTSTD_Bin2HexW(argvA[i], strlen(argvA[i])));
        PrintLine(argvA[argc] == nullptr ? L"end=null" : L"end=set");
        return 0;
    }
    if (wstrMode == L"seeded") {
        ZTSTD_SeedRandomGenerator(5489u);
        ZTSTD_Initialize();
        PrintLine(L"draw=" + std::to_wstring(ZTSTD_Random32()));
        ZTSTD_Deinitialize();
        return 0;
    }
    if (wstrMode == L"ansi") {
        PrintLine(L"acp=" + std::to_wstring(GetACP()));
        for (int i = 2; i < argc; ++i)
            PrintLine(std::to_wstring(i) + L"=" + ZTSTD_Bin2HexW(argvA[i], strlen(argvA[i])));
        return 0;
    }
    if (wstrMode == L"twice") {
        ZTSTD_SetProcessArgs(argc, argvW);
        return 22;
    }
    return 23;
}
