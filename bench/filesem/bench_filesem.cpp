// Uncontended exclusive Enter/Leave cycles of the lock-file semaphore against
// the raw share-mode lock it is made of (the same open, CloseHandle,
// DeleteFileW), traces off. Both sides do the same number of cycles on the
// same path, alternating in blocks. A second line, without a goal, times the
// mirrored lock (the saved-path record written on each exclusive Enter) in a
// child started with mirroring on.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/common/bench_folder.h"
#include "std/base/cpointer.h"
#include "std/hstd/ztinit.h"
#include "std/io/ztdeletepath.h"
#include "std/io/ztfilesem.h"
#include "tests/driver/child_process.h"

namespace {

constexpr int kCycles = 10000;
constexpr int kBlock = 500;
constexpr double kGoal = 1.3;

double Now() {
    return bench_common::NowSeconds();
}

std::wstring BenchFolder() {
    return bench_common::BenchFolder(L"bench_filesem_");
}

void RawCycles(const std::wstring& wstrPath, int n) {
    for (int i = 0; i < n; ++i) {
        HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            printf("raw open failed: %lu\n", GetLastError());
            ExitProcess(2);
        }
        CloseHandle(h);
        DeleteFileW(wstrPath.c_str());
    }
}

void SemCycles(ZTSTD::FileSemaphoreNoReadLock* pSem, int n) {
    for (int i = 0; i < n; ++i) {
        pSem->Enter(false, 0);
        pSem->Leave();
    }
}

// Seconds for kCycles of each side, alternating blocks.
void Measure(const std::wstring& wstrLock, double& dRaw, double& dSem) {
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    ZTSTD_CreateFileSemaphoreNoReadLock(wstrLock, &pSem);
    const std::wstring wstrRawPath = pSem->GetFileName();
    RawCycles(wstrRawPath, 200);  // warm both paths up
    SemCycles(pSem, 200);
    dRaw = dSem = 0;
    for (int nDone = 0; nDone < kCycles; nDone += kBlock) {
        double t = Now();
        RawCycles(wstrRawPath, kBlock);
        dRaw += Now() - t;
        t = Now();
        SemCycles(pSem, kBlock);
        dSem += Now() - t;
    }
}

int MirroredChild(const std::wstring& wstrFolder) {
    double dRaw = 0, dSem = 0;
    Measure(wstrFolder + L"\\mirrored.lock", dRaw, dSem);
    printf("mirrored: %d cycles %.3f s vs raw %.3f s on the mirror file: %.2fx (no goal)\n", kCycles, dSem, dRaw,
           dSem / dRaw);
    return 0;
}

// Runs the mirrored line in a child and prints what it printed.
void RunMirroredChild(const std::wstring& wstrFolder) {
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
        return;
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    agentdrv::StartOptions options;
    options.arguments = L"--mirrored " + agentdrv::QuoteArgument(wstrFolder);
    options.environment = {{L"ZTSTD_CLOUD_STORAGE_TEST", L"1"}, {L"ZTCSPX_ROOT_PATH", wstrFolder}};
    options.standardOutput = hWrite;
    agentdrv::ChildProcess child(agentdrv::OwnModuleDir() + L"bench_filesem.exe", options);
    CloseHandle(hWrite);
    char buf[1024];
    DWORD dwRead = 0;
    while (ReadFile(hRead, buf, sizeof(buf), &dwRead, nullptr) && dwRead > 0)
        fwrite(buf, 1, dwRead, stdout);
    CloseHandle(hRead);
    child.Wait(120000);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    ZTSTD_Initialize();
    if (argc == 3 && std::wcscmp(argv[1], L"--mirrored") == 0) {
        const int n = MirroredChild(argv[2]);
        ZTSTD_Deinitialize();
        return n;
    }
    const std::wstring wstrFolder = BenchFolder();
    double dRaw = 0, dSem = 0;
    Measure(wstrFolder + L"\\plain.lock", dRaw, dSem);
    const double dRatio = dSem / dRaw;
    printf("lock-file semaphore: %d exclusive Enter/Leave %.3f s, raw share-mode lock %.3f s: %.2fx (goal <= %.1fx)\n",
           kCycles, dSem, dRaw, dRatio, kGoal);
    if (dRatio > kGoal)
        printf("GOAL MISSED: the semaphore is %.2fx the raw lock, above %.1fx\n", dRatio, kGoal);

    fflush(stdout);
    RunMirroredChild(wstrFolder);
    ZTSTD::DoDeletePath(wstrFolder.c_str(), true);
    ZTSTD_Deinitialize();
    return dRatio > kGoal ? 1 : 0;
}
