#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring HelperPath(const wchar_t* szwName) {
    wchar_t szwSelf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szwSelf, MAX_PATH);
    std::wstring wstrPath(szwSelf);
    wstrPath.resize(wstrPath.find_last_of(L"\\/") + 1);
    return wstrPath + szwName;
}

// Runs the child with one argument and returns its full exit code.
DWORD RunChild(const wchar_t* szwMode) {
    std::wstring wstrCommand = L"\"" + HelperPath(L"fatalstop_child.exe") + L"\" " + szwMode;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, wstrCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return 0xFFFFFFFF;
    }
    CloseHandle(pi.hThread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD dwCode = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    CloseHandle(pi.hProcess);
    return dwCode;
}

TEST(FatalStop, ExitCodeOneUnlessCrashHandlingTakesTheBreakpoint) {
    struct Row {
        const wchar_t* szwMode;
        DWORD dwExpected;
    } rows[] = {
        {L"stop", 1},         // ZTSTD_FatalStop
        {L"flush", 1},        // ZTSTD_FatalStopFlushTrace without hook
        {L"hook", 7},         // the fatal hook runs before the stop
        {L"stop-thread", 1},  // from a second thread
        {L"handled", 3},      // installed crash handling takes the breakpoint
        {L"returns", 0},      // the child itself works
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.dwExpected, RunChild(row.szwMode)) << static_cast<const void*>(row.szwMode);
}

}  // namespace
