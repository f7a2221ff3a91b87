// Lock helper child for the lock-file semaphore tests.
//   filesem_child hold <shared|exclusive> <lock> <ready event> <release event>
//     holds the lock until the release event is set (or it is killed).
//   filesem_child cycles <lock> <counter file> <marker file> <n>
//     n exclusive cycles, each incrementing the counter inside the lock while
//     an "inside" marker exists (made with CREATE_NEW: a second holder fails).
//   filesem_child mirror <lock> [never|global]
//     prints "name=<locked file>" after an exclusive Enter and ends without
//     leaving, so the file stays for the test to read; with "never" the
//     never-mirrored factory is used and "nevermirror=<code>" tells what
//     FileSemMirrorPath(lock, true) raised; with "global" the factory of the
//     configuration flag writers.
// Exit codes: 0 done, 2 bad arguments, 3 marker collision, 4 counter I/O,
// 5 a framework error.
#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"
#include "std/io/ztfilesem.h"
#include "std/base/ztunique.h"
#include "tests/support/hold_until_released.h"
#include "tests/support/lock_children.h"
#include "tests/support/new_filesem.h"

namespace {

using hold_until_released::HoldFileSem;
using lock_children::PrintLine;

int Cycles(const wchar_t* szwLock, const wchar_t* szwCounter, const wchar_t* szwMarker, int nCycles) {
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem = new_filesem::NewFileSem(szwLock);
    for (int i = 0; i < nCycles; ++i) {
        pSem->Enter(false, -1);
        ZTSTD::UniqueFileHandle hMarker(
            CreateFileW(szwMarker, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (!hMarker)
            return 3;
        if (!lock_children::AddOneToCounterFile(szwCounter))
            return 4;
        hMarker.Reset();
        pSem->Leave();
    }
    return 0;
}

int Mirror(const wchar_t* szwLock, const std::wstring& wstrFactory) {
    const bool bNever = wstrFactory == L"never";
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    if (bNever) {
        ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror(szwLock, &pSem);
        int nCode = 0;
        try {
            ZTSTD_IO::FileSemMirrorPath(szwLock, true);
        } catch (ZTERR::Error* pRaw) {
            ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
            nCode = pError->GetId();
        }
        PrintLine(L"nevermirror=" + std::to_wstring(nCode));
    } else if (wstrFactory == L"global") {
        ZTSTD_CreateFileSemaphoreNoReadLock_Global(szwLock, &pSem);
    } else {
        ZTSTD_CreateFileSemaphoreNoReadLock(szwLock, &pSem);
    }
    pSem->Enter(false, 0);
    PrintLine(std::wstring(L"name=") + pSem->GetFileName());
    // Ends holding: the handle closes with the process and the file stays.
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

int Run(int argc, wchar_t** argv) {
    const std::wstring wstrMode = argc > 1 ? argv[1] : L"";
    if (wstrMode == L"hold" && argc == 6)
        return HoldFileSem(std::wstring(argv[2]) == L"shared", argv[3], argv[4], argv[5]);
    if (wstrMode == L"cycles" && argc == 6)
        return Cycles(argv[2], argv[3], argv[4], _wtoi(argv[5]));
    if (wstrMode == L"mirror" && (argc == 3 || argc == 4))
        return Mirror(argv[2], argc == 4 ? argv[3] : L"");
    return 2;
}

}  // namespace

int main() {
    return lock_children::ChildMain(Run);
}
