// Starts a helper program with an exact environment block and collects its
// standard output (UTF-8) and full exit code.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace procfacts_test {

inline std::wstring OwnFolder() {
    std::vector<wchar_t> vecBuf(32768);
    GetModuleFileNameW(nullptr, vecBuf.data(), static_cast<DWORD>(vecBuf.size()));
    std::wstring wstrPath(vecBuf.data());
    wstrPath.resize(wstrPath.find_last_of(L"\\/") + 1);
    return wstrPath;
}

struct ChildResult {
    DWORD dwExitCode = 0xFFFFFFFF;
    std::vector<std::wstring> vecLines;
};

// pEnvBlock null: the child inherits this process's environment.
inline ChildResult RunChild(const std::wstring& wstrExe, const std::wstring& wstrArgs,
                            const wchar_t* pEnvBlock = nullptr) {
    ChildResult result;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return result;
    }
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);

    std::wstring wstrCommand = L"\"" + wstrExe + L"\" " + wstrArgs;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    const BOOL bStarted = CreateProcessW(wstrExe.c_str(), wstrCommand.data(), nullptr, nullptr, TRUE,
                                         CREATE_UNICODE_ENVIRONMENT, const_cast<wchar_t*>(pEnvBlock), nullptr,
                                         &si, &pi);
    const DWORD dwStartError = GetLastError();
    CloseHandle(hWrite);
    if (!bStarted) {
        CloseHandle(hRead);
        ADD_FAILURE() << "CreateProcessW failed: " << dwStartError;
        return result;
    }
    CloseHandle(pi.hThread);

    std::string strOut;
    char buf[4096];
    DWORD dwRead = 0;
    while (ReadFile(hRead, buf, sizeof(buf), &dwRead, nullptr) && dwRead > 0)
        strOut.append(buf, dwRead);
    CloseHandle(hRead);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    GetExitCodeProcess(pi.hProcess, &result.dwExitCode);
    CloseHandle(pi.hProcess);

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

}  // namespace procfacts_test
