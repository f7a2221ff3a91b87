// The allocation-failure handler. It waits for memory only where waiting can
// help: a request the address space cannot hold, or one that keeps failing
// after memory became available, stops the process instead of retrying for
// ever.
#include <windows.h>
#include <psapi.h>

#include <atomic>

#include "common/ztcrashhandlers.h"
#include "common/ztdumproutine.h"

namespace ZTDUMPER {
namespace {

constexpr size_t kLargestRequest = 0x7FFDEFFF;
constexpr ULONGLONG kUsageLimit = 0x60000000;
constexpr ULONGLONG k4GiB = 0x100000000ULL;
// Retries granted in a row to requests of one size before they count as hopeless.
constexpr int kMaxRetriesInARow = 3;

std::atomic<size_t> g_nLastRetriedSize{0};
std::atomic<int> g_nRetriesInARow{0};

typedef BOOL(WINAPI* GetProcessMemoryInfoFn)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

GetProcessMemoryInfoFn ProcessMemoryQuery() {
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC p = hKernel ? GetProcAddress(hKernel, "K32GetProcessMemoryInfo") : nullptr;
    return reinterpret_cast<GetProcessMemoryInfoFn>(reinterpret_cast<void (*)()>(p));
}

bool ExtendedStatus(MEMORYSTATUSEX& status) {
    status = MEMORYSTATUSEX();
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) != FALSE;
}

void CheckWithProcessCounters(GetProcessMemoryInfoFn pQuery, size_t nSize) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!pQuery(GetCurrentProcess(), &counters, sizeof(counters)) || counters.PagefileUsage > kUsageLimit)
        BadAllocationStop();
    // No wait gives the address space room it does not have.
    MEMORYSTATUSEX status;
    if (!ExtendedStatus(status) || nSize > status.ullAvailVirtual)
        BadAllocationStop();
}

void CheckWithMemoryStatus(size_t nSize) {
    MEMORYSTATUS status = {};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    constexpr SIZE_T kNotReported = static_cast<SIZE_T>(-1);
    if (nSize > status.dwAvailVirtual)
        BadAllocationStop();
    if (status.dwTotalPageFile != kNotReported && nSize > status.dwTotalPageFile)
        BadAllocationStop();
    ULONGLONG nTotal = status.dwTotalVirtual;
    ULONGLONG nAvailable = status.dwAvailVirtual;
    if (status.dwTotalVirtual == kNotReported || status.dwAvailVirtual == kNotReported) {
        MEMORYSTATUSEX extended;
        if (!ExtendedStatus(extended))
            BadAllocationStop();
        if (status.dwTotalVirtual == kNotReported)
            nTotal = extended.ullTotalVirtual;
        if (status.dwAvailVirtual == kNotReported)
            nAvailable = extended.ullAvailVirtual;
    }
    const ULONGLONG nUsed = nTotal - nAvailable;
    if (nUsed >= k4GiB || nUsed > kUsageLimit)
        BadAllocationStop();
}

void CountRetry(size_t nSize) {
    if (g_nLastRetriedSize.exchange(nSize) != nSize) {
        g_nRetriesInARow.store(1);
        return;
    }
    if (g_nRetriesInARow.fetch_add(1) + 1 > kMaxRetriesInARow)
        BadAllocationStop();
}

}  // namespace

int __cdecl AllocationFailureHandler(size_t nSize) {
    ProcessIdentity identity;
    if (nSize > kLargestRequest)
        BadAllocationStop();
    if (GetProcessMemoryInfoFn pQuery = ProcessMemoryQuery())
        CheckWithProcessCounters(pQuery, nSize);
    else
        CheckWithMemoryStatus(nSize);
    CountRetry(nSize);
    for (int nLeft = 100;; --nLeft) {
        Sleep(1000);
        MEMORYSTATUSEX status;
        if (ExtendedStatus(status) && (status.ullAvailPageFile >= k4GiB || status.ullAvailPageFile > nSize))
            break;
        if (nLeft == 0)
            BadAllocationStop();
    }
    return 1;
}

}  // namespace ZTDUMPER
