/*
 * Checks how the program finds its own file name and folder, and how a module is looked up in the
 * system folders. The real calls are compared with what Windows reports directly. Growth of the
 * name buffer is driven through a fake reader function, which takes its name from one global and
 * records the requested sizes in another, so both must be set before each call. A failing reader
 * covers the error path.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "std/io/ztmodulepath.h"
#include "support/child_run.h"
#include "support/error_check.h"

namespace {

std::wstring SystemFolder() {
    wchar_t szw[MAX_PATH] = {};
    GetSystemDirectoryW(szw, MAX_PATH);
    return szw;
}

std::wstring WindowsFolder() {
    wchar_t szw[MAX_PATH] = {};
    GetWindowsDirectoryW(szw, MAX_PATH);
    return szw;
}

bool Exists(const std::wstring& wstrPath) {
    return GetFileAttributesW(wstrPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(ModuleFileName, NameAndFolderOfThisProgram) {
    const std::wstring wstrName = ZTSTD_GetModuleFileName();
    const std::wstring wstrSuffix = L"unit_io.exe";
    // The size check must stop the test, since the subtraction below would wrap around on a
    // shorter name.
    ASSERT_GT(wstrName.size(), wstrSuffix.size());
    EXPECT_EQ(wstrSuffix, wstrName.substr(wstrName.size() - wstrSuffix.size()));
    EXPECT_EQ(testsupport::OwnFolder(), ZTSTD_GetModuleFolder());
}

namespace {

// Stands in for GetModuleFileNameW on Windows 6 and later: a name that does
// not fit is cut, terminated, and error 122 is set. Wine cannot start a
// program from a path beyond MAX_PATH, so the long name is made up.
std::wstring g_wstrFakeModule;
// The buffer size of each call, in order; cleared for every row, or sizes of the previous name
// would be compared too.
std::vector<DWORD> g_vecFakeSizes;

DWORD WINAPI FakeModuleFileName(HMODULE, LPWSTR szwBuffer, DWORD nSize) {
    g_vecFakeSizes.push_back(nSize);
    // Strictly less, because the terminator needs a unit as well: 259 characters fit into 260, 260
    // do not. A return value equal to nSize tells the caller that the name was cut.
    if (g_wstrFakeModule.size() < nSize) {
        wcscpy(szwBuffer, g_wstrFakeModule.c_str());
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(g_wstrFakeModule.size());
    }
    wmemcpy(szwBuffer, g_wstrFakeModule.c_str(), nSize - 1);
    szwBuffer[nSize - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

DWORD WINAPI FailingModuleFileName(HMODULE, LPWSTR, DWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}

}  // namespace

TEST(ModuleFileName, BufferDoublesUntilTheWholeNameFits) {
    struct Row {
        size_t nLength;
        std::vector<DWORD> vecSizes;
    } rows[] = {
        {259, {260}},
        {260, {260, 520}},  // 260 characters need 261 units
        {600, {260, 520, 1040}},
        {5000, {260, 520, 1040, 2080, 4160, 8320}},
    };
    for (const Row& row : rows) {
        // The fixed parts take 7 characters, 3 for the drive and 4 for the extension, so the row
        // with 259 gets 252 times "n".
        g_wstrFakeModule = L"C:\\" + std::wstring(row.nLength - 7, L'n') + L".exe";
        g_vecFakeSizes.clear();
        // Compared inside EXPECT_TRUE, so a failure prints the length and not thousands of
        // characters.
        EXPECT_TRUE(ZTSTD::ReadModuleFileName(&FakeModuleFileName, true) == g_wstrFakeModule) << row.nLength;
        EXPECT_EQ(row.vecSizes, g_vecFakeSizes) << row.nLength;
    }
}

TEST(ModuleFileName, FailureRaisesTheWin32Error) {
    const testsupport::RaisedError error = testsupport::CatchError([] {
        ZTSTD::ReadModuleFileName(&FailingModuleFileName, true);
    });
    EXPECT_TRUE(error.bRaised);
    EXPECT_EQ(1181, error.nCode);
    EXPECT_EQ(static_cast<int>(ERROR_ACCESS_DENIED), error.nSubcode);
}

TEST(SysModulePath, SystemFolderFirstThenWindowsFolder) {
    EXPECT_EQ(SystemFolder() + L"\\kernel32.dll", ZTSTD::GetSysModulePath(L"kernel32.dll"));
    // A module found in neither folder gives an empty path, not an error.
    EXPECT_EQ(L"", ZTSTD::GetSysModulePath(L"no-such-module-3f9a.dll"));
    // The fallback can be seen only where win.ini is in the Windows folder alone; a copy in the
    // system folder would be found first.
    if (Exists(WindowsFolder() + L"\\win.ini") && !Exists(SystemFolder() + L"\\win.ini")) {
        EXPECT_EQ(WindowsFolder() + L"\\win.ini", ZTSTD::GetSysModulePath(L"win.ini"));
    }
    EXPECT_EQ(SystemFolder(), ZTSTD::GetSystemFolder());
    EXPECT_EQ(WindowsFolder(), ZTSTD::GetWindowsFolder());
}
