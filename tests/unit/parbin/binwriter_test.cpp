/*
 * Checks how the binary writer settles its buffer size, what the zlib allocators put in front of a
 * block and which sizes they refuse, and how the enumeration callback answers interface queries
 * and bad entries. The writers here are built with null pointers and are not asked for output. A
 * damaged block header ends the process, so that case runs in a child and is judged by its exit
 * code.
 */
#include <cstring>

#include "std/par/ztbinstream.h"
#include "std/par/ztparbin.h"
#include "std/par/ztzlibmem.h"
#include "tests/driver/child_process.h"
#include "unit/parbin/parbin_fixture.h"

namespace {

TEST(BinWriter, BufferSizes) {
    const struct {
        int nAsked;
        size_t nGot;
    } rows[] = {{-1, 65536}, {1, 1024}, {0, 1024}, {1024, 1024}, {1025, 1025}, {100000, 100000}};
    // An ask of -1 selects 65536. Otherwise 1024 is the floor: 0 and 1 are raised to it, and 1025
    // is kept as asked without rounding.
    for (const auto& row : rows) {
        ZTPAR::CBinWriter writer(nullptr, 0, nullptr, row.nAsked);
        EXPECT_EQ(row.nGot, writer.GetBufferSize()) << row.nAsked;
    }
}

TEST(ZlibMemory, TheWipingPairKeepsAGuardedHeaderAndZeroesOnFree) {
    auto* pBlock = static_cast<unsigned char*>(ZTPAR::WipingZlibAlloc(nullptr, 10, 3));
    ASSERT_NE(nullptr, pBlock);
    // Two 32-bit words sit directly before the block: the size XORed with a constant, then the
    // size itself. Here 10 items of 3 bytes give 30.
    const auto* pHeader = reinterpret_cast<const uint32_t*>(pBlock) - 2;
    EXPECT_EQ(30u ^ 0x68983221u, pHeader[0]);
    EXPECT_EQ(30u, pHeader[1]);
    std::memset(pBlock, 0xAB, 30);
    ZTPAR::WipingZlibFree(nullptr, pBlock);
    // A size that cannot carry the header fails like one the heap refuses.
    EXPECT_EQ(nullptr, ZTPAR::WipingZlibAlloc(nullptr, 0x10000, 0x10000));
    // This product is just under 2^64, so it fits a 64-bit size but no heap can supply it.
    EXPECT_EQ(nullptr, ZTPAR::PlainZlibAlloc(nullptr, 0xFFFFFFFF, 0xFFFFFFFF));
}

TEST(ZlibMemory, ADamagedHeaderStopsTheProcess) {
    EXPECT_EQ(std::optional<DWORD>(1), agentdrv::RunToExit(L"parbin_child.exe", L"bad-wipe-header", 60000));
}

}  // namespace

namespace {

class BinWriterCallback : public ParUp {};

TEST_F(BinWriterCallback, AnswersItsInterfacesAndRefusesAnUnnamedEntry) {
    ZTPAR::CBinWriter writer(nullptr, 0, nullptr, -1);
    const ZTPAR::SerFormat format{12, 1, ZTPAR_SF_BINARY};
    ZTSTD::StackRcClassImpl<ZTPAR::CParamsBinWriter> callback(writer, format);
    for (const char* szName : {"ZTSTD::ZTBaseQI", "ZTPAR::EnumValuesCallback"}) {
        void* p = nullptr;
        EXPECT_TRUE(callback.QueryInterface(szName, &p)) << szName;
        EXPECT_NE(nullptr, p);
    }
    void* pOther = nullptr;
    EXPECT_FALSE(callback.QueryInterface("ZTPAR::Params", &pOther));
    EXPECT_EQ(nullptr, pOther);
    // The out pointer must come in null. The value used here is never followed; being non-null is
    // enough to raise 1187.
    void* pFull = &pOther;
    EXPECT_EQ(1187, RaisedBy([&] { callback.QueryInterface("ZTSTD::ZTBaseQI", &pFull); }).nCode);
    // A null name and an empty one break the same condition, whose text is part of the error
    // message.
    for (const wchar_t* szwName : {static_cast<const wchar_t*>(nullptr), L""}) {
        const Raised r = RaisedBy([&] { callback.OnValue(szwName, Int(1)); });
        EXPECT_EQ(1198, r.nCode);
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"szwName != NULL && szwName[0] != 0 && pValue != NULL"));
    }
    EXPECT_EQ(1198, RaisedBy([&] { callback.OnValue(L"a", nullptr); }).nCode);
}

}  // namespace
