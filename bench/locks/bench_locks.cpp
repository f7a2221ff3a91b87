// Uncontended holds of the smart file lock and of the share-compatible
// semaphore against the raw share-mode open they are made of (CreateFileW
// with the same access, sharing, disposition and write-through, no-buffering
// flags, then CloseHandle), traces off. Both sides do the same number of
// cycles on the same path, alternating in blocks. A last line times a second
// shared entry of the process (the file is already held) against the raw
// shared open.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench/common/bench_folder.h"
#include "std/base/cpointer.h"
#include "std/hstd/ztinit.h"
#include "std/io/ztclustersems.h"
#include "std/io/ztdeletepath.h"
#include "std/io/ztlockstorage.h"
#include "std/io/ztsmartlock.h"

namespace {

constexpr int kCycles = 10000;
constexpr int kBlock = 500;
constexpr double kGoal = 1.3;
constexpr DWORD kNonCached = FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING;

double Now() {
    return bench_common::NowSeconds();
}

std::wstring BenchFolder() {
    return bench_common::BenchFolder(L"bench_locks_");
}

std::function<void()> RawOpen(const std::wstring& wstrPath, bool bShared) {
    return [wstrPath, bShared] {
        HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_WRITE, bShared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0,
                               nullptr, bShared ? OPEN_ALWAYS : CREATE_ALWAYS, kNonCached, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            printf("raw open failed: %lu\n", GetLastError());
            ExitProcess(2);
        }
        CloseHandle(h);
    };
}

// Seconds for kCycles of each side, alternating blocks after a warm-up.
void Measure(const std::function<void()>& raw, const std::function<void()>& lock, double& dRaw, double& dLock) {
    for (int i = 0; i < 200; ++i) {
        raw();
        lock();
    }
    dRaw = dLock = 0;
    for (int nDone = 0; nDone < kCycles; nDone += kBlock) {
        double t = Now();
        for (int i = 0; i < kBlock; ++i)
            raw();
        dRaw += Now() - t;
        t = Now();
        for (int i = 0; i < kBlock; ++i)
            lock();
        dLock += Now() - t;
    }
}

bool Report(const char* szWhat, double dRaw, double dLock, bool bGoal) {
    const double dRatio = dLock / dRaw;
    if (bGoal) {
        printf("%s: %d cycles %.3f s, raw share-mode open %.3f s: %.2fx (goal <= %.1fx)\n", szWhat, kCycles, dLock,
               dRaw, dRatio, kGoal);
        if (dRatio > kGoal)
            printf("GOAL MISSED: %s is %.2fx the raw open, above %.1fx\n", szWhat, dRatio, kGoal);
        return dRatio <= kGoal;
    }
    printf("%s: %d cycles %.3f s, raw shared open %.3f s: %.2fx (no goal)\n", szWhat, kCycles, dLock, dRaw, dRatio);
    return true;
}

}  // namespace

int main() {
    ZTSTD_Initialize();
    // The share-compatible semaphore lives on the lock storages, which a
    // cluster node's start makes; this process makes them itself.
    ZTSTD::CreateLockStorages();
    const std::wstring wstrFolder = BenchFolder();
    bool bMet = true;
    double dRaw = 0, dLock = 0;
    {
        const std::wstring wstrPath = wstrFolder + L"\\smart.lck";
        ZTSTD::CPointer<ZTSTD::SmartFileLock> pLock;
        ZTSTD_CreateSmartFileLock(wstrPath, &pLock);
        Measure(RawOpen(wstrPath, false), [&] {
            pLock->Lock(true, 0);
            pLock->Unlock();
        }, dRaw, dLock);
        bMet &= Report("smart file lock, exclusive Lock/Unlock", dRaw, dLock, true);
    }
    {
        const std::wstring wstrPath = wstrFolder + L"\\nfs.lock";
        ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem(new ZTSTD::RcClassImpl<ZTSTD::NfsCompatFSLockImpl>(wstrPath));
        Measure(RawOpen(wstrPath, false), [&] {
            pSem->Enter(false, 0);
            pSem->Leave();
        }, dRaw, dLock);
        bMet &= Report("share-compatible semaphore, exclusive Enter/Leave", dRaw, dLock, true);

        ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pHolder(new ZTSTD::RcClassImpl<ZTSTD::NfsCompatFSLockImpl>(wstrPath));
        pHolder->Enter(true, 0);
        Measure(RawOpen(wstrPath, true), [&] {
            pSem->Enter(true, 0);
            pSem->Leave();
        }, dRaw, dLock);
        Report("share-compatible semaphore, second shared Enter/Leave of the process", dRaw, dLock, false);
        pHolder->Leave();
    }
    ZTSTD::DoDeletePath(wstrFolder.c_str(), true);
    ZTSTD::DestroyLockStorages();
    ZTSTD_Deinitialize();
    return bMet ? 0 : 1;
}
