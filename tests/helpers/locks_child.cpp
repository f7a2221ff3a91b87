// Lock helper child for the smart-lock, read/write-lock and cluster-lock tests.
//   locks_child smart <shared|exclusive> <lock> <ready event> <release event>
//     holds a smart file lock until released (or killed).
//   locks_child sem <shared|exclusive> <lock> <ready event> <release event>
//     the same through the general lock-file factory.
//   locks_child probe <lock>
//     one exclusive smart-lock attempt: "locked" or "error=<code>".
//   locks_child stress <reader|writer> <lock> <cycles> <mapping> <counter file>
//     holds through the general factory; counts holders in the shared mapping
//     (readers, writers, peak readers, overlaps) and, as a writer, adds one
//     to the counter file inside each hold. Readers pause between holds.
//   locks_child factory <lock below the data root> <lock outside it>
//     per lock "<general|global>=<class> <locked file>" and "filelock=<class>".
//   locks_child nodeid
//     "id=", "dir=" (node-local folder), "trace=" (default trace file name),
//     "scoped=" and "scopedexists=<0|1>".
//   locks_child readid
//     "id=<file content>" or "error=<code>".
// Exit codes: 0 done, 2 bad arguments, 4 counter I/O, 5 a framework error.
#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/err/error.h"
#include "std/hstd/ztdataroot.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztk8snodeid.h"
#include "std/hstd/zttracesettings.h"
#include "std/io/ztclustersems.h"
#include "std/io/ztfilelock.h"
#include "std/io/ztfilelockimpl.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztio/ztfilesemimpl.h"
#include "std/io/ztsmartlock.h"
#include "tests/helpers/locks_shared.h"
#include "tests/support/hold_until_released.h"
#include "tests/support/lock_children.h"
#include "tests/support/new_filesem.h"

namespace {

using lock_children::PrintLine;

int Hold(bool bSmart, bool bShared, const wchar_t* szwLock, const wchar_t* szwReady, const wchar_t* szwRelease) {
    if (!bSmart)
        return hold_until_released::HoldFileSem(bShared, szwLock, szwReady, szwRelease);
    ZTSTD::CPointer<ZTSTD::SmartFileLock> pLock;
    return hold_until_released::HoldUntilReleased(
        szwReady, szwRelease,
        [&] {
            ZTSTD_CreateSmartFileLock(szwLock, &pLock);
            pLock->Lock(!bShared, -1);
        },
        [&] { pLock->Unlock(); });
}

int Probe(const wchar_t* szwLock) {
    ZTSTD::CPointer<ZTSTD::SmartFileLock> pLock;
    ZTSTD_CreateSmartFileLock(szwLock, &pLock);
    pLock->Lock(true, 0);
    PrintLine(L"locked");
    pLock->Unlock();
    return 0;
}

int Stress(bool bWriter, const wchar_t* szwLock, int nCycles, const wchar_t* szwMapping, const wchar_t* szwCounter) {
    locks_test::SharedCounters counters(szwMapping);
    if (!counters.Get())
        return 2;
    locks_test::HolderCounts& c = *counters.Get();
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem = new_filesem::NewFileSem(szwLock);
    for (int i = 0; i < nCycles; ++i) {
        pSem->Enter(!bWriter, -1);
        if (bWriter) {
            if (InterlockedIncrement(&c.nWriters) != 1 || c.nReaders != 0)
                InterlockedIncrement(&c.nOverlaps);
            if (!lock_children::AddOneToCounterFile(szwCounter))
                return 4;
            InterlockedDecrement(&c.nWriters);
        } else {
            const LONG nReaders = InterlockedIncrement(&c.nReaders);
            if (c.nWriters != 0)
                InterlockedIncrement(&c.nOverlaps);
            for (LONG nPeak = c.nPeakReaders; nReaders > nPeak;
                 nPeak = InterlockedCompareExchange(&c.nPeakReaders, nReaders, nPeak)) {
            }
            Sleep(3);
            InterlockedDecrement(&c.nReaders);
        }
        pSem->Leave();
        // A reader lets go for a while: across processes nothing makes readers
        // give way to a waiting writer.
        if (!bWriter)
            Sleep(15);
    }
    return 0;
}

std::wstring ClassOf(ZTSTD::FileSemaphoreNoReadLock* pSem) {
    if (dynamic_cast<ZTSTD::NfsCompatFSLockImpl*>(pSem))
        return L"nfs";
    if (dynamic_cast<ZTSTD::FileSemGlobalLockImpl*>(pSem))
        return L"global";
    if (dynamic_cast<ZTSTD::CFileSemaphoreNoReadLock*>(pSem))
        return L"plain";
    return L"?";
}

int Factory(const wchar_t* szwBelow, const wchar_t* szwOutside) {
    for (const wchar_t* szwLock : {szwBelow, szwOutside}) {
        ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pGeneral;
        ZTSTD_CreateFileSemaphoreNoReadLock(szwLock, &pGeneral);
        PrintLine(L"general=" + ClassOf(pGeneral) + L" " + pGeneral->GetFileName());
        ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pGlobal;
        ZTSTD_CreateFileSemaphoreNoReadLock_Global(szwLock, &pGlobal);
        PrintLine(L"global=" + ClassOf(pGlobal) + L" " + pGlobal->GetFileName());
    }
    ZTSTD::CPointer<ZTSTD::Lock> pLock;
    ZTSTD::CreateFileLock(pLock, szwBelow);
    PrintLine(std::wstring(L"filelock=") + (dynamic_cast<ZTSTD::GlobalLockImpl*>(pLock.Get()) ? L"global" : L"local"));
    return 0;
}

int NodeId() {
    PrintLine(L"id=" + ZTK8S::GetLocalNodeId());
    PrintLine(L"dir=" + ZTSTD::K8sGetLocalNodeDir(true));
    std::wstring wstrName;
    int nLevel = 0;
    uint64_t nSize = 0;
    int nNoFile = 0;
    ZTSTD::GetTraceInfo(wstrName, nLevel, nSize, nNoFile);
    PrintLine(L"trace=" + wstrName);
    const std::wstring wstrScoped = ZTK8S::GetScopedLockPathI();
    PrintLine(L"scoped=" + wstrScoped);
    const DWORD dwAttributes = GetFileAttributesW(wstrScoped.c_str());
    PrintLine(std::wstring(L"scopedexists=") +
              (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ? L"1" : L"0"));
    return 0;
}

int Run(int argc, wchar_t** argv) {
    const std::wstring wstrMode = argc > 1 ? argv[1] : L"";
    if ((wstrMode == L"smart" || wstrMode == L"sem") && argc == 6)
        return Hold(wstrMode == L"smart", std::wstring(argv[2]) == L"shared", argv[3], argv[4], argv[5]);
    if (wstrMode == L"probe" && argc == 3)
        return Probe(argv[2]);
    if (wstrMode == L"stress" && argc == 7)
        return Stress(std::wstring(argv[2]) == L"writer", argv[3], _wtoi(argv[4]), argv[5], argv[6]);
    if (wstrMode == L"factory" && argc == 4)
        return Factory(argv[2], argv[3]);
    if (wstrMode == L"nodeid" && argc == 2)
        return NodeId();
    if (wstrMode == L"readid" && argc == 2) {
        PrintLine(L"id=" + ZTK8S::ReadLocalNodeIdFromDisk());
        return 0;
    }
    return 2;
}

}  // namespace

int main() {
    return lock_children::ChildMain(Run);
}
