/*
 * Covers the reference-counted memory chunks, one of fixed size and one that can be resized, and
 * the scope guard that zeroes such memory when it ends. Chunks are handed out through an
 * out-parameter that must be empty, or returned in a holder when made from data. The guard takes
 * its own reference to what it watches, so the tests can look at the bytes after the guard is gone
 * and then check that the count is back where it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "std/memory/ztautoclear.h"
#include "std/memory/ztmemchunk.h"
#include "support/framework_up.h"
#include "support/error_check.h"

namespace {

using testsupport::CatchError;

using MemoryChunk = FrameworkUp;
using AutoClear = FrameworkUp;

TEST_F(MemoryChunk, AllocationQueryAndOutParameter) {
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk;
    ZTSTD_AllocMemoryChunk(16, &pChunk);
    ASSERT_TRUE(pChunk);
    EXPECT_EQ(16u, pChunk->GetDataSize());
    EXPECT_NE(nullptr, pChunk->GetDataPtr());

    ZTSTD::CPointer<ZTSTD::MemoryChunk2> pChunk2;
    ZTSTD_AllocMemoryChunkEx(8, &pChunk2);
    EXPECT_EQ(8u, pChunk2->GetCapacity());
    void* p = nullptr;
    EXPECT_TRUE(pChunk2->QueryInterface("ZTSTD::MemoryChunk2", &p));
    EXPECT_EQ(static_cast<ZTSTD::MemoryChunk2*>(pChunk2), p);
    // Release returns the references that remain, so 1 means that only the holder is left.
    EXPECT_EQ(1, pChunk2->Release());  // the query's reference
    p = nullptr;
    EXPECT_TRUE(pChunk2->QueryInterface("ZTSTD::ZTBaseQI", &p));
    static_cast<ZTSTD::ZTBaseQI*>(p)->Release();
    p = nullptr;
    // The resizable chunk does not answer to the other chunk's name, and the output pointer stays
    // null.
    EXPECT_FALSE(pChunk2->QueryInterface("ZTSTD::MemoryChunk", &p));
    EXPECT_EQ(nullptr, p);

    // Out-parameter: null or already holding.
    EXPECT_EQ(L"Bad parameter \"ppChunk\"", CatchError([] { ZTSTD_AllocMemoryChunk(1, nullptr); }).wstrMessage);
    // Writing over a pointer that is still held would lose its reference, so a filled holder is
    // refused.
    EXPECT_EQ(L"Bad parameter \"ppChunk\"", CatchError([&] { ZTSTD_AllocMemoryChunk(1, &pChunk); }).wstrMessage);
    EXPECT_EQ(L"Bad parameter \"ppChunk\"", CatchError([&] { ZTSTD_AllocMemoryChunkEx(1, &pChunk2); }).wstrMessage);
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pHuge;
    EXPECT_EQ(1183, CatchError([&] { ZTSTD_AllocMemoryChunk(SIZE_MAX - 16, &pHuge); }).nCode);
    EXPECT_FALSE(pHuge);

    ZTSTD::CPointer<ZTSTD::MemoryChunk> pEmpty;
    ZTSTD_AllocMemoryChunk(0, &pEmpty);
    EXPECT_EQ(0u, pEmpty->GetDataSize());
}

TEST_F(MemoryChunk, ResizeKeepsTheBytesInUse) {
    ZTSTD::CPointer<ZTSTD::MemoryChunk2> pChunk;
    ZTSTD_AllocMemoryChunkEx(8, &pChunk);
    std::memcpy(pChunk->GetDataPtr(), "abcdefgh", 8);

    pChunk->Resize(3);  // smaller: size and capacity drop, first bytes stay
    EXPECT_EQ(3u, pChunk->GetDataSize());
    EXPECT_EQ(3u, pChunk->GetCapacity());
    // After this only three bytes have known contents, so the check after growing again compares
    // just these three.
    EXPECT_EQ(0, std::memcmp(pChunk->GetDataPtr(), "abc", 3));

    pChunk->Resize(100);  // larger: old bytes kept
    EXPECT_EQ(100u, pChunk->GetDataSize());
    EXPECT_EQ(100u, pChunk->GetCapacity());
    EXPECT_EQ(0, std::memcmp(pChunk->GetDataPtr(), "abc", 3));

    pChunk->Resize(0);
    EXPECT_EQ(0u, pChunk->GetDataSize());
    pChunk->Resize(4);  // from nothing
    EXPECT_EQ(4u, pChunk->GetDataSize());

    // The failed resize must keep the old block: the size stays 4 and does not become 0.
    EXPECT_EQ(1183, CatchError([&] { pChunk->Resize(SIZE_MAX - 16); }).nCode);
    EXPECT_EQ(4u, pChunk->GetDataSize());  // unchanged after the failure
}

TEST_F(MemoryChunk, FromDataCopies) {
    const char data[] = "secret";
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk = ZTSTD_MemoryChunkFromData(data, sizeof(data));
    // The size of the array includes the terminator, so 7 bytes are copied for a text of six
    // letters.
    ASSERT_EQ(sizeof(data), pChunk->GetDataSize());
    EXPECT_NE(static_cast<const void*>(data), pChunk->GetDataPtr());
    EXPECT_EQ(0, std::memcmp(data, pChunk->GetDataPtr(), sizeof(data)));
    EXPECT_EQ(4u, ZTSTD_MemoryChunkFromData(nullptr, 4)->GetDataSize());  // room, no copy
    EXPECT_EQ(0u, ZTSTD_MemoryChunkFromData(data, 0)->GetDataSize());
}

// Stand-in for the parameter container's binary value.
struct FakeBinary {
    // The counts only go up and down and nothing is deleted, because the object lives on the
    // test's stack. It starts at 1 for the test's own reference.
    long AddRef() { return ++nRefs; }
    long Release() { return --nRefs; }
    const void* GetValue() const { return bytes; }
    size_t GetSize() const { return nSize; }
    long nRefs = 1;
    unsigned char bytes[4] = {1, 2, 3, 4};
    size_t nSize = 4;
};

bool AllZero(const void* p, size_t n) {
    const auto* pb = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (pb[i])
            return false;
    return true;
}

TEST_F(AutoClear, WipesEachKindAndReleasesIt) {
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk = ZTSTD_MemoryChunkFromData("abcd", 4);
    ZTSTD::CPointer<ZTSTD::MemoryChunk2> pChunk2;
    ZTSTD_AllocMemoryChunkEx(4, &pChunk2);
    std::memcpy(pChunk2->GetDataPtr(), "wxyz", 4);
    FakeBinary binary;
    {
        ZTCSPWD::AutoClear clear1(pChunk.Get());
        ZTCSPWD::AutoClear clear2(pChunk2.Get());
        ZTCSPWD::AutoClear clear3 = ZTCSPWD::AutoClear::ForBinaryValue(&binary);
        EXPECT_EQ(1, clear1.GetKind());
        EXPECT_EQ(2, clear2.GetKind());
        EXPECT_EQ(3, clear3.GetKind());
        // One reference is the test's, the other the guard's.
        EXPECT_EQ(2, binary.nRefs);
        EXPECT_FALSE(AllZero(pChunk->GetDataPtr(), 4));
        // The new guard takes over the reference and the old one drops to kind 0. If both kept it,
        // the count would end at 0 below instead of 1.
        ZTCSPWD::AutoClear moved(std::move(clear3));
        EXPECT_EQ(0, clear3.GetKind());
    }
    // The guards have ended with the block, and the memory is still there to look at because the
    // holders keep it.
    EXPECT_TRUE(AllZero(pChunk->GetDataPtr(), 4));
    EXPECT_TRUE(AllZero(pChunk2->GetDataPtr(), 4));
    EXPECT_TRUE(AllZero(binary.bytes, 4));
    EXPECT_EQ(1, binary.nRefs);
    // AddRef returns the new count, 2, so one less is the count before the call. The Release below
    // gives this extra reference back.
    EXPECT_EQ(1, pChunk->AddRef() - 1);  // only our reference is left
    pChunk->Release();

    // The cast picks the constructor, as a bare nullptr would fit more than one pointer type.
    ZTCSPWD::AutoClear none(static_cast<ZTSTD::MemoryChunk*>(nullptr));
    none.Release();  // nothing held
    EXPECT_EQ(0, none.GetKind());
}

}  // namespace
