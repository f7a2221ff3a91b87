#include "std/memory/ztheap.h"

#include <windows.h>

#include <string>

#include "std/base/fatal.h"
#include "std/base/ztnoncopyable.h"
#include "std/base/ztunique.h"

namespace {

// The mapped view, shared by every framework copy in the process.
struct SharedHeapView {
    HANDLE hHeap;           // 0 when there is no heap
    volatile LONG nUsers;   // framework copies that use the heap
    DWORD dwReserved;
};
static_assert(sizeof(SharedHeapView) == 12);

constexpr wchar_t kNameStem[] = L"7A1DC78F-DC6F-48bf-97CB-EFF6F228592F-";

ZTSTD::UniqueHandle g_hMutex;
ZTSTD::UniqueHandle g_hMapping;
ZTSTD::UniqueView g_view;
// The published view (the one g_view owns) or null; read without the mutex.
SharedHeapView* volatile g_pView = nullptr;

// Allocations and frees read the view and use its heap while the last stop
// may unmap the one and destroy the other: all of them hold this lock. It is
// made at first use and never deleted, so it is there for every caller.
class ViewLock : ZTSTD::NonCopyable {
public:
    ViewLock() { EnterCriticalSection(Section()); }
    ~ViewLock() { LeaveCriticalSection(Section()); }

private:
    static CRITICAL_SECTION* Section() {
        static CRITICAL_SECTION* const s_pSection = [] {
            static CRITICAL_SECTION s_section;
            InitializeCriticalSection(&s_section);
            return &s_section;
        }();
        return s_pSection;
    }
};

// The heap under the view lock; null when there is none.
HANDLE HeapOfView() {
    SharedHeapView* pView = g_pView;
    return pView ? pView->hHeap : nullptr;
}

std::wstring ObjectName(const wchar_t* szwKind) {
    return std::wstring(kNameStem) + szwKind + L"-" + std::to_wstring(GetCurrentProcessId());
}

void CloseOrStop(ZTSTD::UniqueHandle& h) {
    if (!h.Close())
        ZTSTD_FatalStop();
}

// Under the mutex for the whole scope; a failed wait or release leaves the
// heap's owner unknown, so it stops the process.
class MutexScope {
public:
    explicit MutexScope(HANDLE hMutex) : m_hMutex(hMutex) {
        const DWORD dwWait = WaitForSingleObject(m_hMutex, INFINITE);
        if (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED)
            ZTSTD_FatalStop();
    }
    ~MutexScope() {
        if (!ReleaseMutex(m_hMutex))
            ZTSTD_FatalStop();
    }
    MutexScope(const MutexScope&) = delete;
    MutexScope& operator=(const MutexScope&) = delete;

private:
    HANDLE m_hMutex;
};

// Handles still open when the process ends (a start without its stop).
struct ExitCloser {
    ~ExitCloser() {
        g_pView = nullptr;
        g_view.Reset();
        CloseOrStop(g_hMapping);
        CloseOrStop(g_hMutex);
    }
} g_exitCloser;

using QueryNewHandlerFn = int(__cdecl* (__cdecl*)())(size_t);
using NewHandlerFn = int(__cdecl*)(size_t);

// The run-time library's new-handler as the crash handling installs it
// (msvcrt exports it only under its decorated name).
NewHandlerFn RuntimeNewHandler() {
    static const QueryNewHandlerFn pQuery = [] {
        HMODULE hCrt = GetModuleHandleW(L"msvcrt.dll");
        FARPROC p = hCrt ? GetProcAddress(hCrt, "?_query_new_handler@@YAP6AHI@ZXZ") : nullptr;
        return reinterpret_cast<QueryNewHandlerFn>(reinterpret_cast<void*>(p));
    }();
    return pQuery ? pQuery() : nullptr;
}

// True when the run-time library's new-handler reports that it made room.
bool NewHandlerMadeRoom(size_t nSize) {
    NewHandlerFn pHandler = RuntimeNewHandler();
    return pHandler && pHandler(nSize) != 0;
}

}  // namespace

void ZTSTD_StartSharedHeap() {
    CloseOrStop(g_hMutex);
    g_hMutex.Reset(CreateMutexW(nullptr, FALSE, ObjectName(L"mut").c_str()));
    if (!g_hMutex)
        ZTSTD_FatalStop();
    CloseOrStop(g_hMapping);
    g_hMapping.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedHeapView),
                                        ObjectName(L"map").c_str()));
    if (!g_hMapping)
        ZTSTD_FatalStop();
    g_pView = nullptr;
    g_view.Reset(MapViewOfFile(g_hMapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedHeapView)));
    auto* pView = static_cast<SharedHeapView*>(g_view.Get());
    if (!pView)
        ZTSTD_FatalStop();

    MutexScope lock(g_hMutex.Get());
    if (pView->nUsers == 0)
        pView->hHeap = HeapCreate(0, 0, 0);
    InterlockedIncrement(&pView->nUsers);
    ViewLock viewLock;
    g_pView = pView;
}

void ZTSTD_StopSharedHeap() {
    SharedHeapView* pView = g_pView;
    if (!pView || !g_hMutex)
        return;
    {
        MutexScope lock(g_hMutex.Get());
        // Waits for the allocations and frees under way; those from here on
        // find no heap and leave their blocks alone.
        ViewLock viewLock;
        g_pView = nullptr;
        if (InterlockedDecrement(&pView->nUsers) == 0 && pView->hHeap) {
            PROCESS_HEAP_ENTRY entry = {};
            while (HeapWalk(pView->hHeap, &entry)) {
            }
            HeapDestroy(pView->hHeap);
            pView->hHeap = nullptr;
        }
    }
    g_view.Reset();
    CloseOrStop(g_hMutex);
    CloseOrStop(g_hMapping);
}

HANDLE ZTSTD_GetSharedHeap() {
    ViewLock viewLock;
    return HeapOfView();
}

void* ZTSTD_HeapAlloc(size_t nSize) {
    for (;;) {
        {
            ViewLock viewLock;
            HANDLE hHeap = HeapOfView();
            if (!hHeap)
                return nullptr;
            if (void* p = HeapAlloc(hHeap, 0, nSize))
                return p;
        }
        // Outside the lock: the handler may wait for other threads to free.
        if (!NewHandlerMadeRoom(nSize))
            return nullptr;
    }
}

void* ZTSTD_HeapAllocRetrying(HANDLE hHeap, size_t nSize) {
    if (!hHeap)
        return nullptr;
    for (;;) {
        if (void* p = HeapAlloc(hHeap, 0, nSize))
            return p;
        if (!NewHandlerMadeRoom(nSize))
            return nullptr;
    }
}

void ZTSTD_HeapFree(void* pBlock) {
    if (!pBlock)
        return;
    ViewLock viewLock;
    HANDLE hHeap = HeapOfView();
    if (!hHeap)
        return;
    if (!HeapFree(hHeap, 0, pBlock))
        ZTSTD_FatalStop();
}
