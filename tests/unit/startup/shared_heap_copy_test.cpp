// A second framework copy in the process (another module linking the
// framework) finds the heap through the named mapping; played here by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "std/hstd/ztinit.h"
#include "std/memory/ztheap.h"

namespace {

struct View {
    HANDLE hHeap;
    volatile LONG nUsers;
    DWORD dwReserved;
};

std::wstring NameOf(const wchar_t* szwKind) {
    return std::wstring(L"7A1DC78F-DC6F-48bf-97CB-EFF6F228592F-") + szwKind + L"-" +
           std::to_wstring(GetCurrentProcessId());
}

class SecondCopy {
public:
    SecondCopy() {
        m_hMutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, NameOf(L"mut").c_str());
        m_hMapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, NameOf(L"map").c_str());
        if (m_hMapping)
            m_pView = static_cast<View*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(View)));
    }
    ~SecondCopy() {
        if (m_pView)
            UnmapViewOfFile(m_pView);
        if (m_hMapping)
            CloseHandle(m_hMapping);
        if (m_hMutex)
            CloseHandle(m_hMutex);
    }
    bool IsOpen() const { return m_hMutex && m_pView; }
    View* Get() const { return m_pView; }

    // As the framework's start and stop do it, under the mutex.
    void Join() {
        WaitForSingleObject(m_hMutex, INFINITE);
        InterlockedIncrement(&m_pView->nUsers);
        ReleaseMutex(m_hMutex);
    }
    void Leave() {
        WaitForSingleObject(m_hMutex, INFINITE);
        if (InterlockedDecrement(&m_pView->nUsers) == 0 && m_pView->hHeap) {
            HeapDestroy(m_pView->hHeap);
            m_pView->hHeap = nullptr;
        }
        ReleaseMutex(m_hMutex);
    }

private:
    HANDLE m_hMutex = nullptr;
    HANDLE m_hMapping = nullptr;
    View* m_pView = nullptr;
};

TEST(SharedHeapCopies, SecondCopySeesTwoUsersAndTheHeapOutlivesTheFirstStop) {
    ZTSTD_Initialize();
    const HANDLE hHeap = ZTSTD_GetSharedHeap();
    ASSERT_NE(nullptr, hHeap);

    SecondCopy copy;
    ASSERT_TRUE(copy.IsOpen());
    EXPECT_EQ(hHeap, copy.Get()->hHeap);
    EXPECT_EQ(1, copy.Get()->nUsers);
    copy.Join();
    EXPECT_EQ(2, copy.Get()->nUsers);

    ZTSTD_Deinitialize();
    // Still in use by the second copy: kept.
    EXPECT_EQ(1, copy.Get()->nUsers);
    EXPECT_EQ(hHeap, copy.Get()->hHeap);
    void* pBlock = HeapAlloc(copy.Get()->hHeap, 0, 64);
    EXPECT_NE(nullptr, pBlock);
    HeapFree(copy.Get()->hHeap, 0, pBlock);

    // The first copy starting again joins the same heap.
    ZTSTD_Initialize();
    EXPECT_EQ(hHeap, ZTSTD_GetSharedHeap());
    EXPECT_EQ(2, copy.Get()->nUsers);
    ZTSTD_Deinitialize();

    copy.Leave();
    EXPECT_EQ(0, copy.Get()->nUsers);
    EXPECT_EQ(nullptr, copy.Get()->hHeap);
}

}  // namespace
