// Stand-in for the external dump tool, for tests only (never shipped): reads
// the crash handler's command line, writes a real dump of the crashing
// process and, beside it in "<dump>.args", its process id and the arguments
// as it parsed them, one per line (after its own command line). With ZTDUMPER_TEST_HANG=1 in its
// environment it writes the arguments and then hangs instead.
#include <windows.h>
#include <dbghelp.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "std/base/ztunique.h"

namespace {

// The first conversion only measures, the second fills the string. Lengths are passed explicitly,
// so no terminating null ends up in the file.
void WriteUtf8(HANDLE hFile, const std::wstring& wstrText) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wstrText.data(), static_cast<int>(wstrText.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string str(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstrText.data(), static_cast<int>(wstrText.size()), str.data(), n, nullptr,
                        nullptr);
    DWORD dwWritten = 0;
    WriteFile(hFile, str.data(), static_cast<DWORD>(str.size()), &dwWritten, nullptr);
}

// Creates just the last folder level: for "C:\a\b.dmp" that is "C:\a", whose own parent must
// exist. The result is ignored because the folder may already be there; a real failure shows when
// the dump file cannot be created.
void CreateParentFolder(const std::wstring& wstrFile) {
    const size_t nSep = wstrFile.find_last_of(L"\\/");
    if (nSep != std::wstring::npos && nSep > 0)
        CreateDirectoryW(wstrFile.substr(0, nSep).c_str(), nullptr);
}

}  // namespace

// Each early exit has its own code from 10 to 15, and 16 means the dump itself failed, so a test
// can tell which step was reached.
int wmain() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3)
        return 10;
    const std::wstring wstrIds = argv[1];
    const std::wstring wstrDump = argv[2];
    CreateParentFolder(wstrDump);

    {
        // The inner block closes this file before the hang or the dump starts, so the arguments
        // are complete on disk in either case. If it cannot be opened, the dump is still
        // attempted.
        ZTSTD::UniqueFileHandle args(CreateFileW((wstrDump + L".args").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (args) {
            WriteUtf8(args.Get(), L"pid=" + std::to_wstring(GetCurrentProcessId()) + L"\n");
            WriteUtf8(args.Get(), L"cmdline=" + std::wstring(GetCommandLineW()) + L"\n");
            for (int i = 1; i < argc; ++i)
                WriteUtf8(args.Get(), std::wstring(argv[i]) + L"\n");
        }
    }
    wchar_t szwHang[4] = {};
    // The call returns the length without the null, so exactly "1" passes: "10" gives 2 and an
    // unset variable gives 0.
    if (GetEnvironmentVariableW(L"ZTDUMPER_TEST_HANG", szwHang, 4) == 1 && szwHang[0] == L'1') {
        Sleep(60000);
        return 11;
    }

    const size_t nStar = wstrIds.find(L'*');
    if (nStar == std::wstring::npos)
        return 12;
    // Parsing stops at the star: "4321*5000" gives thread 4321 here and address 5000 below.
    const DWORD dwThreadId = static_cast<DWORD>(std::wcstoul(wstrIds.c_str(), nullptr, 10));
    const auto nInfoAddress = static_cast<uintptr_t>(std::wcstoul(wstrIds.c_str() + nStar + 1, nullptr, 10));

    const ZTSTD::UniqueHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, dwThreadId));
    if (!thread)
        return 13;
    // The command line names only a thread, so the crashing process is found through it.
    const DWORD dwProcessId = GetProcessIdOfThread(thread.Get());
    const ZTSTD::UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, dwProcessId));
    if (!process)
        return 14;
    const ZTSTD::UniqueFileHandle dump(CreateFileW(wstrDump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!dump)
        return 15;
    MINIDUMP_EXCEPTION_INFORMATION exception = {};
    exception.ThreadId = dwThreadId;
    // An address in the crashing process, not in this one, so it must not be dereferenced here.
    // ClientPointers tells MiniDumpWriteDump to read it over there.
    exception.ExceptionPointers = reinterpret_cast<EXCEPTION_POINTERS*>(nInfoAddress);
    exception.ClientPointers = TRUE;
    // With an address of 0 the dump is written without exception information.
    const BOOL bWritten = MiniDumpWriteDump(process.Get(), dwProcessId, dump.Get(), MiniDumpNormal,
                                            nInfoAddress ? &exception : nullptr, nullptr, nullptr);
    return bWritten ? 0 : 16;
}
