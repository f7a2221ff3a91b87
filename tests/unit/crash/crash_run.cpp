/*
 * Runs a crash test child in a temporary folder of its own and collects what it leaves there. The
 * constructor copies the programs in, Run starts the child, waits for it and keeps its output and
 * duration, and Events and Dumps read the files found in the folder afterwards. The destructor
 * deletes the whole tree, so results have to be fetched while the object lives. Failures of
 * copying or starting are recorded as test failures without ending the test.
 */
#include "unit/crash/crash_run.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/driver/child_process.h"

namespace crash_test {

// The trailing separator stays on the result, so callers append a file name directly.
std::wstring BinFolder() {
    wchar_t szwPath[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, szwPath, MAX_PATH);
    std::wstring wstrPath(szwPath);
    return wstrPath.substr(0, wstrPath.find_last_of(L"\\/") + 1);
}

std::wstring NewTempFolder(const wchar_t* szwPrefix) {
    static std::atomic<int> s_nCount{0};
    wchar_t szwTemp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szwTemp);
    // Process id, tick count and counter together keep folders apart between processes, runs and
    // calls; the atomic counter also covers calls from several threads.
    const std::wstring wstrFolder = std::wstring(szwTemp) + szwPrefix + std::to_wstring(GetCurrentProcessId()) +
                                    L"-" + std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++s_nCount);
    EXPECT_TRUE(CreateDirectoryW(wstrFolder.c_str(), nullptr)) << GetLastError();
    return wstrFolder + L"\\";
}

// The folder must end with a backslash, as names are appended to it directly. Contents go before
// the folder, because RemoveDirectoryW removes only empty ones.
void RemoveTree(const std::wstring& wstrFolder) {
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((wstrFolder + L"*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring wstrName = data.cFileName;
            // Following these two entries would recurse without end or climb out of the folder.
            if (wstrName == L"." || wstrName == L"..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(wstrFolder + wstrName + L"\\");
            else
                DeleteFileW((wstrFolder + wstrName).c_str());
        } while (FindNextFileW(hFind, &data));
        // An open search keeps the directory in use, so it is closed before the removal.
        FindClose(hFind);
    }
    RemoveDirectoryW(wstrFolder.c_str());
}

// A file that cannot be opened gives no lines. A line counts only once its LF is there: "a\nb"
// yields just "a". A CR before the LF stays in the line.
std::vector<std::wstring> ReadLines(const std::wstring& wstrFile) {
    std::vector<std::wstring> vecLines;
    HANDLE hFile = CreateFileW(wstrFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return vecLines;
    std::string strText;
    char buf[4096];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buf, sizeof(buf), &dwRead, nullptr) && dwRead)
        strText.append(buf, dwRead);
    CloseHandle(hFile);
    // The first call only measures and the second converts; an empty file gives 0 and so no lines.
    const int n = MultiByteToWideChar(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()), nullptr, 0);
    std::wstring wstrText(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()), wstrText.data(), n);
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = wstrText.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
        vecLines.push_back(wstrText.substr(nStart, nEnd - nStart));
    return vecLines;
}

CrashRun::CrashRun(const std::wstring& wstrExeName, bool bWithTool) {
    m_wstrFolder = NewTempFolder(L"ombrel-crash-");
    m_wstrExe = m_wstrFolder + wstrExeName;
    // EXPECT and not ASSERT, which returns from the function and is not usable in a constructor.
    EXPECT_TRUE(CopyFileW((BinFolder() + L"crash_child.exe").c_str(), m_wstrExe.c_str(), FALSE)) << GetLastError();
    if (bWithTool)
        EXPECT_TRUE(CopyFileW((BinFolder() + L"ztdumper.exe").c_str(), (m_wstrFolder + L"ztdumper.exe").c_str(),
                              FALSE))
            << GetLastError();
}

CrashRun::~CrashRun() { RemoveTree(m_wstrFolder); }

// Returns the child's exit code, 0xFFFFFFFF if it could not be started, or 0xFFFFFFFE if it ran
// past the timeout.
DWORD CrashRun::Run(const std::wstring& wstrMode, const std::wstring& wstrExtra,
                    const std::map<std::wstring, std::wstring>& environment, const std::wstring& wstrCurrentDir,
                    DWORD dwTimeoutMs) {
    // The paths are quoted because they may contain spaces; mode and extra arguments go in as
    // given, so the caller quotes them where needed.
    std::wstring wstrCmd = L"\"" + m_wstrExe + L"\" " + wstrMode + L" \"" + m_wstrFolder + L"events.txt\"";
    if (!wstrExtra.empty())
        wstrCmd += L" " + wstrExtra;
    std::wstring wstrEnv = agentdrv::EnvironmentBlock(environment);

    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    CreatePipe(&hRead, &hWrite, &sa, 0);
    // The pipe was created inheritable for the child's sake; the reading end is taken out again,
    // as it belongs to this process alone.
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    const ULONGLONG nStart = GetTickCount64();
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The flag
    // says that the environment block is made of wide characters.
    const BOOL bStarted = CreateProcessW(m_wstrExe.c_str(), wstrCmd.data(), nullptr, nullptr, TRUE,
                                         CREATE_UNICODE_ENVIRONMENT, wstrEnv.data(),
                                         wstrCurrentDir.empty() ? nullptr : wstrCurrentDir.c_str(), &si, &pi);
    // Must be closed here: while this process holds a writing end, the reading loop below would
    // never see the end of the pipe.
    CloseHandle(hWrite);
    if (!bStarted) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        CloseHandle(hRead);
        return 0xFFFFFFFF;
    }
    CloseHandle(pi.hThread);
    // Stays in place when the wait times out; the 0xDEAD given to the killed process is not what
    // the caller sees.
    DWORD dwCode = 0xFFFFFFFE;
    if (WaitForSingleObject(pi.hProcess, dwTimeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &dwCode);
    else
        TerminateProcess(pi.hProcess, 0xDEAD);
    m_dwElapsedMs = static_cast<DWORD>(GetTickCount64() - nStart);
    CloseHandle(pi.hProcess);

    std::string strOut;
    char buf[4096];
    DWORD dwRead = 0;
    while (ReadFile(hRead, buf, sizeof(buf), &dwRead, nullptr) && dwRead > 0)
        strOut.append(buf, dwRead);
    CloseHandle(hRead);
    m_vecOutput.clear();
    size_t nPos = 0;
    // Each byte becomes one wide character without decoding, unlike in ReadLines, and text after
    // the last LF is left out.
    for (size_t nEnd; (nEnd = strOut.find('\n', nPos)) != std::string::npos; nPos = nEnd + 1)
        m_vecOutput.emplace_back(strOut.begin() + static_cast<std::ptrdiff_t>(nPos),
                                 strOut.begin() + static_cast<std::ptrdiff_t>(nEnd));
    return dwCode;
}

std::vector<Dump> CrashRun::Dumps() const {
    std::vector<Dump> vecDumps;
    WIN32_FIND_DATAW folder;
    HANDLE hFolders = FindFirstFileW((m_wstrFolder + L"~dumps*").c_str(), &folder);
    if (hFolders == INVALID_HANDLE_VALUE)
        return vecDumps;
    do {
        const std::wstring wstrSub = m_wstrFolder + folder.cFileName + L"\\";
        WIN32_FIND_DATAW file;
        HANDLE hFiles = FindFirstFileW((wstrSub + L"*.dmp").c_str(), &file);
        // In a do-while loop, continue goes to the condition, so the next folder is still fetched.
        if (hFiles == INVALID_HANDLE_VALUE)
            continue;
        do {
            // The arguments are read from a file named after the dump plus ".args"; if it is
            // missing, that list is empty.
            Dump dump{folder.cFileName, file.cFileName, {}, ReadLines(wstrSub + file.cFileName + L".args")};
            HANDLE hDump = CreateFileW((wstrSub + file.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
            // A dump that cannot be opened is still listed, with an empty head, and one under four
            // bytes has a shorter head.
            if (hDump != INVALID_HANDLE_VALUE) {
                char szHead[4] = {};
                DWORD dwRead = 0;
                ReadFile(hDump, szHead, 4, &dwRead, nullptr);
                dump.strHead.assign(szHead, dwRead);
                CloseHandle(hDump);
            }
            vecDumps.push_back(dump);
        } while (FindNextFileW(hFiles, &file));
        FindClose(hFiles);
    } while (FindNextFileW(hFolders, &folder));
    FindClose(hFolders);
    return vecDumps;
}

std::vector<std::wstring> CrashRun::Events() const { return ReadLines(m_wstrFolder + L"events.txt"); }

}  // namespace crash_test
