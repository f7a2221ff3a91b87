// Child for the string-file tests: string files are read from beside the
// running program, so the tests run a copy of this one in a folder of their
// own.
//
//   loc_child load <outfile> <text>...   loads the string files, then writes
//       (UTF-16) one line per text with its translation, then "caught <level>"
//       for each trace line of an error caught while loading
//   loc_child unstarted                  loads without the framework: the
//       strings lock is missing and the process stops (exit code 1); a
//       translation before that gives the text itself (else exit code 5)
#include <windows.h>

#include <cstring>
#include <string>

#include "std/err/errloc.h"
#include "std/par/ztloadstrings.h"
#include "std/par/ztparfactory.h"
#include "support/trace_capture.h"

namespace {

std::wstring Widen(const char* sz) { return std::wstring(sz, sz + std::strlen(sz)); }

int Load(int argc, char** argv) {
    ZTPAR_Initialize();
    std::wstring wstrOut;
    {
        TraceCapture capture(5);
        ZTSTD::LoadStrings();
        for (int i = 3; i < argc; ++i)
            wstrOut += ZTSTD::LocalizeString(Widen(argv[i]).c_str()) + L"\n";
        for (const CapturedTrace& t : capture.StartingWith(L"#%zu, Error was caught in "))
            if (t.vecTexts.size() > 1 && t.vecTexts[1] == L"ZTSTD::LoadStrings")
                wstrOut += L"caught " + std::to_wstring(t.nLevel) + L"\n";
    }
    ZTPAR_Deinitialize();
    HANDLE h = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 3;
    DWORD dwWritten = 0;
    WriteFile(h, wstrOut.data(), static_cast<DWORD>(wstrOut.size() * sizeof(wchar_t)), &dwWritten, nullptr);
    CloseHandle(h);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "load") == 0)
        return Load(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "unstarted") == 0) {
        if (ZTSTD::LocalizeString(L"abc") != L"abc")
            return 5;
        ZTSTD::LoadStrings();
        return 4;
    }
    return 2;
}
