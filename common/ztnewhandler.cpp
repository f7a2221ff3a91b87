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

constexpr size_t c_nLargestRequest = 0x7FFDEFFF;
constexpr ULONGLONG c_nUsageLimit = 0x60000000;
constexpr ULONGLONG c_n4GiB = 0x100000000ULL;
// Retries granted in a row to requests of one size before they count as hopeless.
constexpr int c_nMaxRetriesInARow = 3;

// Shared by all threads, so a failing request of another size on any thread starts the count
// afresh.
std::atomic<size_t> g_nLastRetriedSize{0};
std::atomic<int> g_nRetriesInARow{0};

typedef BOOL(WINAPI* GetProcessMemoryInfoFn)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

// Null where kernel32 does not export the function; the handler then falls back on
// CheckWithMemoryStatus.
GetProcessMemoryInfoFn ProcessMemoryQuery() {
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC p = hKernel ? GetProcAddress(hKernel, "K32GetProcessMemoryInfo") : nullptr;
    return reinterpret_cast<GetProcessMemoryInfoFn>(reinterpret_cast<void (*)()>(p));
}

bool ExtendedStatus(MEMORYSTATUSEX& status) {
    status = MEMORYSTATUSEX();
    // The system call fails unless the length is set beforehand.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) != FALSE;
}

void CheckWithProcessCounters(GetProcessMemoryInfoFn pQuery, size_t nSize) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    // A failed query is treated like too much use: waiting is not tried when the process's own
    // usage is unknown.
    if (!pQuery(GetCurrentProcess(), &counters, sizeof(counters)) || counters.PagefileUsage > c_nUsageLimit)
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
    constexpr SIZE_T c_nNotReported = static_cast<SIZE_T>(-1);
    if (nSize > status.dwAvailVirtual)
        BadAllocationStop();
    if (status.dwTotalPageFile != c_nNotReported && nSize > status.dwTotalPageFile)
        BadAllocationStop();
    ULONGLONG nTotal = status.dwTotalVirtual;
    ULONGLONG nAvailable = status.dwAvailVirtual;
    // A field that reads as all ones carries no usable figure, so it alone is replaced by the
    // extended one; the other keeps its value.
    if (status.dwTotalVirtual == c_nNotReported || status.dwAvailVirtual == c_nNotReported) {
        MEMORYSTATUSEX extended;
        if (!ExtendedStatus(extended))
            BadAllocationStop();
        if (status.dwTotalVirtual == c_nNotReported)
            nTotal = extended.ullTotalVirtual;
        if (status.dwAvailVirtual == c_nNotReported)
            nAvailable = extended.ullAvailVirtual;
    }
    // With 0x80000000 in total and 0x10000000 available, 0x70000000 is in use, which is over the
    // limit of 0x60000000 and stops.
    const ULONGLONG nUsed = nTotal - nAvailable;
    if (nUsed >= c_n4GiB || nUsed > c_nUsageLimit)
        BadAllocationStop();
}

// The first failure of a size sets the count to 1, the second and third raise it to 2 and 3, and
// the fourth makes it 4 and stops. A success in between does not reset the count; only a different
// size does.
void CountRetry(size_t nSize) {
    if (g_nLastRetriedSize.exchange(nSize) != nSize) {
        g_nRetriesInARow.store(1);
        return;
    }
    if (g_nRetriesInARow.fetch_add(1) + 1 > c_nMaxRetriesInARow)
        BadAllocationStop();
}

}  // namespace

int __cdecl AllocationFailureHandler(size_t nSize) {
    ProcessIdentity identity;
    if (nSize > c_nLargestRequest)
        BadAllocationStop();
    if (GetProcessMemoryInfoFn pQuery = ProcessMemoryQuery())
        CheckWithProcessCounters(pQuery, nSize);
    else
        CheckWithMemoryStatus(nSize);
    // Counted before the wait, so a hopeless request stops at once instead of sleeping first.
    CountRetry(nSize);
    // Sleeps before it looks, so each retry costs at least a second. Counting from 100 down to 0
    // allows 101 looks, after which the wait is given up.
    for (int nLeft = 100;; --nLeft) {
        Sleep(1000);
        MEMORYSTATUSEX status;
        // A failed query counts as no memory yet, and the wait goes on.
        if (ExtendedStatus(status) && (status.ullAvailPageFile >= c_n4GiB || status.ullAvailPageFile > nSize))
            break;
        if (nLeft == 0)
            BadAllocationStop();
    }
    return 1;
}

}  // namespace ZTDUMPER
