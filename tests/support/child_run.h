// Runs a helper program to its end through the driver's child process, with
// an exact environment block when asked, and collects its standard output
// (UTF-8, one entry per line) and full exit code.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/driver/child_process.h"

namespace testsupport {

// The folder of the test program, with a trailing backslash: the helpers sit there.
inline std::wstring OwnFolder() {
    return agentdrv::OwnModuleDir();
}

// A pipe for a child's standard output: the write end is inherited, the read
// end stays with the test.
inline bool OutputPipe(HANDLE& hRead, HANDLE& hWrite) {
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
        return false;
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// Everything the pipe gives until every writer has closed it; closes the read end.
inline std::string ReadToEndAndClose(HANDLE hRead) {
    std::string strOut;
    char buf[4096];
    DWORD dwRead = 0;
    while (ReadFile(hRead, buf, sizeof(buf), &dwRead, nullptr) && dwRead > 0)
        strOut.append(buf, dwRead);
    CloseHandle(hRead);
    return strOut;
}

struct ChildResult {
    DWORD dwExitCode = 0xFFFFFFFF;
    std::vector<std::wstring> vecLines;
};

// pEnvBlock null: the child inherits this process's environment.
inline ChildResult RunChild(const std::wstring& wstrExe, const std::wstring& wstrArgs,
                            const wchar_t* pEnvBlock = nullptr) {
    ChildResult result;
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!OutputPipe(hRead, hWrite)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return result;
    }

    agentdrv::StartOptions options;
    options.fullCommandLine = L"\"" + wstrExe + L"\" " + wstrArgs;
    options.standardOutput = hWrite;
    if (pEnvBlock) {
        // The block ends with the empty entry: the first double null.
        size_t nChars = 0;
        while (pEnvBlock[nChars] || (nChars > 0 && pEnvBlock[nChars - 1])) ++nChars;
        options.environmentBlock = std::wstring(pEnvBlock, nChars + 1);
    }
    std::optional<agentdrv::ChildProcess> child;
    try {
        child.emplace(wstrExe, options);
    } catch (const std::exception& e) {
        CloseHandle(hWrite);
        CloseHandle(hRead);
        ADD_FAILURE() << e.what();
        return result;
    }
    CloseHandle(hWrite);

    const std::string strOut = ReadToEndAndClose(hRead);
    const std::optional<DWORD> exitCode = child->Wait(30000);
    EXPECT_TRUE(exitCode.has_value()) << "the child did not end within 30 s";
    result.dwExitCode = exitCode.value_or(STILL_ACTIVE);

    const int nWide = MultiByteToWideChar(CP_UTF8, 0, strOut.data(), static_cast<int>(strOut.size()), nullptr, 0);
    std::wstring wstrOut(static_cast<size_t>(nWide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strOut.data(), static_cast<int>(strOut.size()), wstrOut.data(), nWide);
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = wstrOut.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
        result.vecLines.push_back(wstrOut.substr(nStart, nEnd - nStart));
    return result;
}

// A block of "entry\0" ... "\0" exactly as given, in the given order.
inline std::wstring MakeEnvBlock(const std::vector<std::wstring>& vecEntries) {
    std::wstring wstrBlock;
    for (const std::wstring& wstrEntry : vecEntries) {
        wstrBlock += wstrEntry;
        wstrBlock.push_back(L'\0');
    }
    wstrBlock.push_back(L'\0');
    return wstrBlock;
}

// A mode of a helper and the exit code it must end with.
struct ModeExit {
    const wchar_t* szwMode;
    DWORD dwExpected;
};

// Each mode, run in a child of its own, ends with its exit code.
inline void ExpectExitCodes(const std::wstring& wstrExeName, std::initializer_list<ModeExit> rows) {
    for (const ModeExit& row : rows)
        EXPECT_EQ(row.dwExpected, RunChild(OwnFolder() + wstrExeName, row.szwMode).dwExitCode) << row.szwMode;
}

}  // namespace testsupport
