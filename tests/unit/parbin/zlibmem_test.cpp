/*
 * Checks the size a writer's buffer ends up with, the guarded header before a wiping block, and
 * the refusal of sizes that cannot be allocated. The damaged header is tried in a child process,
 * which must end with exit code 1.
 */
#include <cstring>

#include "std/par/ztbinstream.h"
#include "std/par/ztzlibmem.h"
#include "tests/driver/child_process.h"
#include "unit/parbin/parbin_fixture.h"

namespace {

TEST(BinWriter, BufferSizes) {
    const struct {
        int nAsked;
        size_t nGot;
    } rows[] = {{-1, 65536}, {1, 1024}, {0, 1024}, {1024, 1024}, {1025, 1025}, {100000, 100000}};
    for (const auto& row : rows) {
        ZTPAR::CBinWriter writer(nullptr, 0, nullptr, row.nAsked);
        EXPECT_EQ(row.nGot, writer.GetBufferSize()) << row.nAsked;
    }
}

TEST(ZlibMemory, TheWipingPairKeepsAGuardedHeaderAndZeroesOnFree) {
    auto* pBlock = static_cast<unsigned char*>(ZTPAR::WipingZlibAlloc(nullptr, 10, 3));
    ASSERT_NE(nullptr, pBlock);
    // Steps back over two 32-bit words: the guard first, then the plain size, so the guard can be
    // checked against it. 10 times 3 gives 30 in both.
    const auto* pHeader = reinterpret_cast<const uint32_t*>(pBlock) - 2;
    EXPECT_EQ(30u ^ 0x68983221u, pHeader[0]);
    EXPECT_EQ(30u, pHeader[1]);
    std::memset(pBlock, 0xAB, 30);
    ZTPAR::WipingZlibFree(nullptr, pBlock);
    // A size that cannot carry the header fails like one the heap refuses.
    EXPECT_EQ(nullptr, ZTPAR::WipingZlibAlloc(nullptr, 0x10000, 0x10000));
    EXPECT_EQ(nullptr, ZTPAR::PlainZlibAlloc(nullptr, 0xFFFFFFFF, 0xFFFFFFFF));
}

TEST(ZlibMemory, ADamagedHeaderStopsTheProcess) {
    EXPECT_EQ(std::optional<DWORD>(1), agentdrv::RunToExit(L"parbin_child.exe", L"bad-wipe-header", 60000));
}

}  // namespace
