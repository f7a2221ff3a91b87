// Child that holds a file the way another process would, then lets go.
//   io_holder_child <mode> <path> <milliseconds> <event name>
// hold: open without sharing; hold-read: open for reading, sharing reading
// and writing but not deletion; map: map a view of it; delete-later: delete
// it when the time is up. The event is set once the file is held.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {
int Fail() { return 2; }
}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 5)
        return Fail();
    const wchar_t* szwMode = argv[1];
    const wchar_t* szwPath = argv[2];
    const DWORD dwMs = static_cast<DWORD>(_wtoi(argv[3]));
    HANDLE hReady = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[4]);
    if (!hReady)
        return Fail();

    HANDLE hFile = INVALID_HANDLE_VALUE;
    HANDLE hMapping = nullptr;
    void* pView = nullptr;
    if (wcscmp(szwMode, L"hold") == 0) {
        hFile = CreateFileW(szwPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return Fail();
    } else if (wcscmp(szwMode, L"hold-read") == 0) {
        hFile = CreateFileW(szwPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return Fail();
    } else if (wcscmp(szwMode, L"map") == 0) {
        hFile = CreateFileW(szwPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return Fail();
        hMapping = CreateFileMappingW(hFile, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        pView = hMapping ? MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
        if (!pView)
            return Fail();
    } else if (wcscmp(szwMode, L"delete-later") != 0) {
        return Fail();
    }
    SetEvent(hReady);
    Sleep(dwMs);
    if (pView)
        UnmapViewOfFile(pView);
    if (hMapping)
        CloseHandle(hMapping);
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    if (wcscmp(szwMode, L"delete-later") == 0 && !DeleteFileW(szwPath))
        return Fail();
    CloseHandle(hReady);
    return 0;
}
