/*
 * Drives the buffer template through size overflow, heap refusal, reallocation and index checks,
 * and ends with an overrun in a separate process. A size that cannot be represented raises an
 * error, while one that the heap merely refuses returns false; both leave the buffer empty. The
 * guard behind the elements is examined when the buffer is freed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/memory/ztguardbuf.h"

namespace
{
    // Returns the id of the error that f throws, or 0 when it throws nothing. The id is read while
    // the holder still has the error object.
    template <class F>
    int CodeRaisedBy(F f)
    {
        try
        {
            f();
        }
        catch (ZTERR::Error* pError)
        {
            ZTSTD::CPointer<ZTERR::Error> pHeld(pError);
            return pHeld->GetId();
        }
        return 0;
    }
}

TEST(GuardedBuffer, SizeOverflowRaisesOutOfMemoryAndLeavesTheBufferEmpty)
{
    // With a 32-bit size_t this is 0x3FFFFFFF; times 4 is 0xFFFFFFFC, and the 4-byte guard brings
    // the sum to 0.
    const size_t nHuge4 = SIZE_MAX / 4;  // n * 4 + guard wraps around
    const size_t nHuge2 = SIZE_MAX / 2;  // n * 2 + guard wraps around

    ZTSTD::GuardedBuffer<uint32_t> buf32;
    ASSERT_TRUE(buf32.Allocate(8));
    // The buffer held 8 elements before, so the failed call also gives up the old block.
    EXPECT_EQ(1183, CodeRaisedBy([&] { buf32.Allocate(nHuge4); }));
    EXPECT_TRUE(buf32.IsEmpty());
    EXPECT_EQ(0u, buf32.GetCount());

    ZTSTD::WideBuffer bufWide;
    EXPECT_EQ(1183, CodeRaisedBy([&] { bufWide.Allocate(nHuge2); }));
    EXPECT_EQ(1183, CodeRaisedBy([&] { bufWide.Allocate(SIZE_MAX); }));
    EXPECT_TRUE(bufWide.IsEmpty());

    // Just below the limit the size is representable: the heap refuses it.
    ZTSTD::ByteBuffer bufBytes;
    EXPECT_FALSE(bufBytes.Allocate(SIZE_MAX - sizeof(uint32_t)));
    EXPECT_TRUE(bufBytes.IsEmpty());
}

TEST(GuardedBuffer, AllocateReplacesAndIndexIsChecked)
{
    ZTSTD::WideBuffer buf;
    ASSERT_TRUE(buf.Allocate(3));
    ASSERT_TRUE(buf.Allocate(5));
    EXPECT_EQ(5u, buf.GetCount());
    EXPECT_EQ(buf.Get() + 4, ZTSTD_CheckBufferIndex(buf, 4));
    EXPECT_EQ(1187, CodeRaisedBy([&] { ZTSTD_CheckBufferIndex(buf, 5); }));
    // A check written as index + 1 > count would wrap to 0 here and let the index through.
    EXPECT_EQ(1187, CodeRaisedBy([&] { ZTSTD_CheckBufferIndex(buf, SIZE_MAX); }));

    for (uint32_t i = 0; i < 5; ++i)
        buf.Get()[i] = L'x';
    EXPECT_FALSE(buf.IfZeroTerminated());
    buf.Get()[4] = 0;
    EXPECT_TRUE(buf.IfZeroTerminated());

    ZTSTD::WideBuffer bufEmpty;
    // Zero elements are a valid request, yet even index 0 is then out of range.
    EXPECT_TRUE(bufEmpty.Allocate(0));
    EXPECT_EQ(1187, CodeRaisedBy([&] { ZTSTD_CheckBufferIndex(bufEmpty, 0); }));
}

// No failure handlers are installed in the stopping process: exit code 1.
TEST(GuardedBufferDeathTest, WritingPastTheEndStopsTheProcessOnFree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZTSTD::WideBuffer buf;
            buf.Allocate(4);
            for (int i = 0; i <= 4; ++i)  // one character too many, onto the guard
                buf.Get()[i] = L'x';
            buf.Free();
        },
        testing::ExitedWithCode(1), "");
}
