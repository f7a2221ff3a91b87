// Retrying file-system calls. A file another process holds open makes one
// call fail with a sharing violation or an access denial for a while, so the
// basic calls are repeated with random, growing pauses: up to 300 attempts
// for denials, 100 for busy errors, one counter for both. The first denial of
// a call is probed once so that a permanent one (a read-only file, a folder
// without access) fails at once instead of after minutes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "std/err/error.h"

class CRenameFileOrDirBase;

namespace ZTSTD_IO {

constexpr unsigned kAccessDeniedAttempts = 300;
constexpr unsigned kBusyAttempts = 100;

// Parameter records of the retrying calls.
struct CreateFileParams {
    const wchar_t* szwName = nullptr;
    DWORD dwCreation = 0;
    DWORD dwAccess = 0;
    DWORD dwFlags = 0;
    HANDLE* phFile = nullptr;  // filled by a successful attempt
};

struct PathParams {
    const wchar_t* szwName = nullptr;
};

// Each returns the Win32 error of its last attempt, 0 on success; errors of
// the access-denied probe pass through. bReadOnly is read by Win32_CreateFile
// only; either name may be empty.
DWORD Win32_CreateFile(bool bReadOnly, CreateFileParams& params, const std::wstring& wstrName1,
                       const std::wstring& wstrName2);
DWORD Win32_GetFileAttributes(bool bReadOnly, PathParams& params, const std::wstring& wstrName1,
                              const std::wstring& wstrName2);
DWORD Win32_MoveFile(bool bReadOnly, CRenameFileOrDirBase& rename, const std::wstring& wstrName1,
                     const std::wstring& wstrName2);
DWORD Win32_DeleteFile(bool bReadOnly, PathParams& params, const std::wstring& wstrName1,
                       const std::wstring& wstrName2);
DWORD Win32_RemoveDirectory(bool bReadOnly, PathParams& params, const std::wstring& wstrName1,
                            const std::wstring& wstrName2);

// The access-denied probe: returns when the denial may pass, raises Win32
// error 5 when it cannot. It changes nothing on disk. bAsFile: the caller
// opens or deletes the name as a file, so an existing folder of that name is
// a permanent denial (it would be denied on every attempt).
void Win32_Fix_ERROR_ACCESS_DENIED(const std::wstring& wstrName, bool bReadOnly, bool bAsFile = false);

// One retried operation. The product fills attempt with the Win32 call and
// pause with RandomPause; tests script both.
struct RetryPlan {
    std::function<DWORD()> attempt;          // 0 on success, else the error
    std::function<void(unsigned)> pause;     // the pause after failed attempt n
    std::function<void(DWORD)> traceError;   // optional: sees each raw error
    bool bSharingIsDenial = false;           // the CreateFileW member
    bool bName1ReadOnly = false;             // read-only flag of the first probe
    bool bName1AsFile = false;               // the first name is used as a file
    std::wstring wstrName1;
    std::wstring wstrName2;
    // Probe of the first access denial; Win32_Fix_ERROR_ACCESS_DENIED when empty.
    std::function<void(const std::wstring&, bool bReadOnly, bool bAsFile)> probe;
};
DWORD RunRetrying(const RetryPlan& plan);

// Bounds of the pause after attempt n, in milliseconds: [50 (k + 1), 100 (k + 1)]
// with k = min(n, 9). Lock-file acquisitions pause by the same table.
void GetPauseBounds(unsigned nAttempt, int& nMinMs, int& nMaxMs);
// A random pause within those bounds, on the wait event beyond its first 10 ms.
void RandomPause(unsigned nAttempt);
// Milliseconds since nStart on the 32-bit tick, whichever way the counter
// went: the lock-file acquisitions measure their time-outs by it.
uint32_t TicksSince(uint32_t nStart);

// The I/O-suspended switch, read by the lock-file acquisitions before they
// pause; cleared by the framework start.
void SetIoSuspended(bool bSuspended);
bool IsIoSuspended();

// Unit-test mode of the file layer: the switch as it held when the process
// started, or as it holds now. No write-through, no disk flushes then.
bool IsFileUnitTestMode();

}  // namespace ZTSTD_IO

// Attaches localisation template nId of the error's own module, with %1 the
// module and code ("ZTSTD/0x4a2"), %2 the message, %3 and %4 the names (a
// null name ends the list). Nothing for a null error.
void ZTSTD_SetIoErrorLocalization(ZTERR::Error* pError, int nId, const wchar_t* szwName1,
                                  const wchar_t* szwName2 = nullptr);
