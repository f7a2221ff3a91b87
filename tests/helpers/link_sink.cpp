// Stand-in for what a clicked link opens: writes the command line it was
// started with into the file named by OMBREL_LINK_SINK, so a test can see
// that the link was opened and with what.
#include <windows.h>

#include <string>

int main()
{
    wchar_t szwPath[MAX_PATH] = {};
    const DWORD nLen = ::GetEnvironmentVariableW(L"OMBREL_LINK_SINK", szwPath, MAX_PATH);
    if (nLen == 0 || nLen >= MAX_PATH) return 1;
    const std::wstring wstrCommandLine = ::GetCommandLineW();
    HANDLE hFile = ::CreateFileW(szwPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return 2;
    DWORD cbWritten = 0;
    const BOOL bWritten = ::WriteFile(hFile, wstrCommandLine.data(),
                                      static_cast<DWORD>(wstrCommandLine.size() * sizeof(wchar_t)), &cbWritten, nullptr);
    ::CloseHandle(hFile);
    return bWritten ? 0 : 3;
}
