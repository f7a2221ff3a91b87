/*
 * Tests length-prefixed strings on the shared heap, arrays of them, and the named mapping through
 * which the heap is shared. The fixture tests run with the framework up; the mapping test starts
 * and stops it by itself because it also checks the state before and after. Bad arguments raise an
 * error that can be caught, whereas damage to a block ends the process, so those cases run in a
 * child program and are judged by its exit code.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <string>

#include "std/memory/ztheap.h"
#include "std/memory/ztheapstring.h"
#include "support/framework_up.h"
#include "support/child_run.h"
#include "support/error_check.h"

namespace {

using testsupport::CatchError;

// The header lies directly before the characters, so element -1 of the text pointer seen as a
// header pointer is the header.
const ZTSTD::HeapStringHeader& HeaderOf(const wchar_t* szw) {
    return reinterpret_cast<const ZTSTD::HeapStringHeader*>(szw)[-1];
}

using HeapStrings = FrameworkUp;

TEST_F(HeapStrings, HeaderLengthAndBlockSize) {
    const struct {
        const wchar_t* szwText;
        int nLength;
        const wchar_t* szwExpected;
    } rows[] = {
        {L"", 0, L""},
        {L"abc", 3, L"abc"},
        {L"abcdef", 2, L"ab"},  // cut to the length, terminated
        {L"x\0y", 3, L"x"},     // copied as counted, not as terminated
    };
    for (const auto& row : rows) {
        wchar_t* szw = ZTSTD_AllocHeapString(row.szwText, row.nLength);
        EXPECT_EQ(ZTSTD::kHeapStringMagic, HeaderOf(szw).dwMagic);
        EXPECT_EQ(row.nLength, HeaderOf(szw).nLength);
        EXPECT_EQ(row.nLength, ZTSTD_GetHeapStringLength(szw));
        EXPECT_STREQ(row.szwExpected, szw);
        EXPECT_EQ(L'\0', szw[row.nLength]);
        // Header, characters and terminator: for "abc" 8 + 2 * 4 = 16 bytes. HeapSize needs the
        // start of the block, which is the header and not the text.
        EXPECT_EQ(8u + 2u * (row.nLength + 1),
                  HeapSize(ZTSTD_GetSharedHeap(), 0, const_cast<ZTSTD::HeapStringHeader*>(&HeaderOf(szw))));
        ZTSTD_FreeHeapString(szw);
        // This form takes the pointer by reference and clears it; the raw form used below gets
        // only the value.
        EXPECT_EQ(nullptr, szw);
    }
    wchar_t* szwNull = nullptr;
    ZTSTD_FreeHeapString(szwNull);  // nothing for null
    ZTSTD_FreeHeapStringRaw(nullptr);

    wchar_t* szwRoom = ZTSTD_AllocHeapString(nullptr, 5);  // characters left as allocated
    EXPECT_EQ(5, ZTSTD_GetHeapStringLength(szwRoom));
    EXPECT_EQ(L'\0', szwRoom[5]);
    ZTSTD_FreeHeapStringRaw(szwRoom);

    // Without a length a null text gives null, unlike the call above, where the length alone asks
    // for room.
    EXPECT_EQ(nullptr, ZTSTD_AllocHeapString(nullptr));
    ZTSTD::HeapString holder(L"terminated");
    EXPECT_EQ(10, holder.GetLength());
    EXPECT_STREQ(L"terminated", holder.Get());
    ZTSTD::HeapString moved(std::move(holder));
    // Reading the moved-from holder is intended: it must have let go, or both would free the same
    // block.
    EXPECT_TRUE(holder.IsNull());
    EXPECT_STREQ(L"terminated", moved.Get());
}

TEST_F(HeapStrings, BadLengthsRaiseBeforeAllocating) {
    // For INT_MAX the size is 8 + 2 * 2^31 bytes, which is past 2^32. For 0x3FFFFFF0 it is
    // 0x7FFFFFEA, which fits, so there the refusal comes from the heap. Both end in the same
    // error.
    const struct {
        int nLength;
        int nCode;
        const wchar_t* szwMessage;
    } rows[] = {
        {-1, 1187, L"Bad parameter \"nLength\""},
        {INT_MIN, 1187, L"Bad parameter \"nLength\""},
        {INT_MAX, 1183, L"Not enough memory"},      // the block size does not fit in 32 bits
        {0x3FFFFFF0, 1183, L"Not enough memory"},   // fits, but no heap has that room
    };
    for (const auto& row : rows) {
        const auto raised = CatchError([&] { ZTSTD_AllocHeapString(nullptr, row.nLength); });
        EXPECT_TRUE(raised.bRaised) << row.nLength;
        EXPECT_EQ(L"ZTSTD", raised.wstrModule);
        EXPECT_EQ(row.nCode, raised.nCode) << row.nLength;
        EXPECT_EQ(row.szwMessage, raised.wstrMessage);
    }
}

TEST_F(HeapStrings, Arrays) {
    ZTSTD::HeapStringArray arr;
    ZTSTD_AllocHeapStringArray(3, arr);
    ASSERT_NE(nullptr, arr.m_pwstr);
    EXPECT_EQ(3, arr.m_nwstr);
    // A count of 3 makes four slots, hence the <= in the loop.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(nullptr, arr.m_pwstr[i]) << i;  // zeroed, the closing slot too
    arr.m_pwstr[0] = ZTSTD_AllocHeapString(L"one");
    // Slot 1 stays null, so the array that is freed below has a gap between its strings.
    arr.m_pwstr[2] = ZTSTD_AllocHeapString(L"three");

    // An array that already holds slots is refused, since overwriting the pointer would lose them.
    // It stays as it was and can still be freed.
    const auto raised = CatchError([&] { ZTSTD_AllocHeapStringArray(1, arr); });
    EXPECT_EQ(1187, raised.nCode);
    EXPECT_EQ(L"Bad parameter \"arr.m_pwstr\"", raised.wstrMessage);
    ZTSTD_FreeHeapStringArray(arr);
    EXPECT_EQ(nullptr, arr.m_pwstr);
    EXPECT_EQ(0, arr.m_nwstr);
    ZTSTD_FreeHeapStringArray(arr);  // an empty array: nothing

    ZTSTD::HeapStringArray counted;
    // A count without a pointer is refused too: both fields must be clear before an allocation.
    counted.m_nwstr = 2;
    EXPECT_EQ(L"Bad parameter \"arr.m_nwstr\"",
              CatchError([&] { ZTSTD_AllocHeapStringArray(1, counted); }).wstrMessage);
    ZTSTD::HeapStringArray empty;
    EXPECT_EQ(L"Bad parameter \"nCount\"", CatchError([&] { ZTSTD_AllocHeapStringArray(-1, empty); }).wstrMessage);
    // With the closing slot this would be 2^31 pointers of 4 bytes, more than 32 bits can express.
    EXPECT_EQ(1183, CatchError([&] { ZTSTD_AllocHeapStringArray(INT_MAX, empty); }).nCode);
    EXPECT_EQ(nullptr, empty.m_pwstr);

    ZTSTD_AllocHeapStringArray(0, empty);  // just the closing slot
    EXPECT_EQ(nullptr, empty.m_pwstr[0]);
    ZTSTD_FreeHeapStringArray(empty);
}

// The 12-byte view is found by name, holds the heap and one user while the
// framework is up, and is cleared by the last shut-down.
TEST(SharedHeap, NamedViewHoldsTheHeapAndItsUsers) {
    const std::wstring wstrName =
        L"7A1DC78F-DC6F-48bf-97CB-EFF6F228592F-map-" + std::to_wstring(GetCurrentProcessId());
    // This test does not use the fixture because the framework must still be down here.
    EXPECT_EQ(nullptr, ZTSTD_GetSharedHeap());
    EXPECT_EQ(nullptr, ZTSTD_HeapAlloc(16));  // no heap before the start

    ZTSTD_Initialize();
    HANDLE hMapping = OpenFileMappingW(FILE_MAP_READ, FALSE, wstrName.c_str());
    ASSERT_NE(nullptr, hMapping);
    // The first DWORD is the heap handle and the second the number of users. Volatile makes each
    // check read the mapping again, as the framework changes it in between.
    const auto* pView = static_cast<const volatile DWORD*>(MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 12));
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(reinterpret_cast<DWORD>(ZTSTD_GetSharedHeap()), pView[0]);
    EXPECT_NE(0u, pView[0]);
    EXPECT_EQ(1u, pView[1]);
    HANDLE hMutex = OpenMutexW(SYNCHRONIZE, FALSE,
                               (L"7A1DC78F-DC6F-48bf-97CB-EFF6F228592F-mut-" + std::to_wstring(GetCurrentProcessId())).c_str());
    EXPECT_NE(nullptr, hMutex);
    if (hMutex)
        CloseHandle(hMutex);

    // The view counts framework copies and not start calls, so a nested start leaves it at 1 and
    // only the matching last stop clears it.
    ZTSTD_Initialize();  // only counts
    EXPECT_EQ(1u, pView[1]);
    ZTSTD_Deinitialize();
    EXPECT_NE(nullptr, ZTSTD_GetSharedHeap());
    ZTSTD_Deinitialize();
    // The mapping can still be read after the stop because this test holds its own handle and
    // view.
    EXPECT_EQ(0u, pView[0]);
    EXPECT_EQ(0u, pView[1]);
    EXPECT_EQ(nullptr, ZTSTD_GetSharedHeap());
    UnmapViewOfFile(const_cast<DWORD*>(pView));
    CloseHandle(hMapping);
}

DWORD RunChild(const wchar_t* szwMode) {
    return testsupport::RunChild(testsupport::OwnFolder() + L"heap_misuse_child.exe", szwMode).dwExitCode;
}

// Damaged headers and guards stop the process (exit code 1 without crash
// handling); holders that outlive the pool or the heap leave the answer alone.
// No failure handlers are installed in the stopping process: exit code 1.
TEST(HeapStringChild, StopsOnDamageAndKeepsTheAnswerAfterShutDown) {
    // The rows with 291 are the modes that must run to their normal end; "none" among them shows
    // that the child works when nothing is damaged.
    const struct {
        const wchar_t* szwMode;
        DWORD dwExpected;
    } rows[] = {
        {L"none", 291},
        {L"double-free", 1},
        {L"not-heap-string", 1},
        {L"negative-length", 1},
        {L"over-release", 1},
        {L"buffer-overrun", 1},
        {L"outlive", 291},
        {L"outlive-pool", 291},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.dwExpected, RunChild(row.szwMode)) << row.szwMode;
}

}  // namespace
