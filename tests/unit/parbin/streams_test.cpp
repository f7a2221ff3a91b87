/*
 * Checks the memory streams and the loaders that read containers from a stream, a memory block or
 * a file. The tests serialize a small container, pass the bytes through one of these inputs and
 * compare the container read back with the first one. Other cases pin what a loader does with no
 * input, a short read, an occupied out pointer or a missing file.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "std/base/ztunique.h"
#include "std/io/ztfile.h"
#include "support/temp_path.h"
#include "unit/parbin/parbin_fixture.h"

namespace {

class ParStreams : public ParUp {};

// The i / 256 term shifts the pattern by one in each further run of 256 bytes: index 0 gives 0 and
// index 256 gives 1. A block copied to the wrong place therefore shows up in the comparison.
Bytes Counting(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 256);
    return bytes;
}

// A single large write gets one chunk of its own size, while small writes fill chunks of 16384.
// 2000 writes of 10 are 20000 bytes: 1638 writes and 4 bytes of the next fill the first chunk, and
// the remaining 3616 go to the second. A write may thus be split between chunks.
TEST_F(ParStreams, MemoryWriterGrowsByChunksAndCopiesOutInOrder) {
    const Bytes data = Counting(40000);
    const struct {
        const char* szName;
        size_t nPiece;
        size_t nPieces;
        std::vector<size_t> chunks;
    } rows[] = {
        {"one write of 40000", 40000, 1, {40000}},
        {"2000 writes of 10", 10, 2000, {16384, 3616}},
        {"a chunk filled exactly", 16384, 1, {16384}},
        {"nothing", 0, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szName);
        // Wiping must change neither the chunk layout nor the bytes copied out.
        for (bool bWipe : {false, true}) {
            ZTPAR::CMemoryWriteStream stream(bWipe);
            for (size_t i = 0; i < row.nPieces; ++i)
                stream.Write(data.data() + i * row.nPiece, static_cast<uint32_t>(row.nPiece));
            EXPECT_EQ(row.chunks, stream.GetChunkSizes());
            const size_t nTotal = row.nPiece * row.nPieces;
            // This has to stop the test on a mismatch, because CopyTo raises an error for any size
            // other than the stored length.
            ASSERT_EQ(nTotal, stream.GetLength());
            Bytes out(nTotal);
            stream.CopyTo(out.data(), static_cast<uint32_t>(out.size()));
            EXPECT_EQ(Bytes(data.begin(), data.begin() + nTotal), out);
        }
    }
}

TEST_F(ParStreams, CopyOutIntoAWrongSizeIsAnAssertion) {
    ZTPAR::CMemoryWriteStream stream;
    const Bytes data = Counting(20000);
    stream.Write(data.data(), 20000);
    // One byte more than the stream holds, so the buffer has room for the larger of the two sizes
    // tried.
    Bytes out(20001);
    for (uint32_t nSize : {19999u, 20001u}) {
        const Raised r = RaisedBy([&] { stream.CopyTo(out.data(), nSize); });
        EXPECT_EQ(1198, r.nCode) << nSize;
    }
}

TEST_F(ParStreams, MemoryReaderGivesWhatIsLeft) {
    const Bytes data = Counting(10);
    ZTPAR::CMemoryReadStream stream(data.data(), 10);
    uint8_t buffer[8];
    EXPECT_EQ(8u, stream.Read(buffer, 8));
    EXPECT_EQ(2u, stream.Read(buffer, 8));
    EXPECT_EQ(0u, stream.Read(buffer, 8));
    const void* pData = nullptr;
    uint32_t nSize = 0;
    EXPECT_TRUE(stream.GetBuffer(&pData, &nSize));
    EXPECT_EQ(data.data(), pData);
    EXPECT_EQ(10u, nSize);
}

// A stream that hands out a few bytes per call: short reads end a plain input.
class Trickle : public ZTPAR::ReadStream {
public:
    Trickle(const Bytes& bytes, uint32_t nPerCall) : m_bytes(bytes), m_nPerCall(nPerCall) {}
    uint32_t Read(void* pBuffer, uint32_t nSize) override {
        // The smallest of the request, the limit per call and what is left. At the end that is 0,
        // which tells the caller the input is over.
        const uint32_t n = std::min({nSize, m_nPerCall, static_cast<uint32_t>(m_bytes.size() - m_nPos)});
        std::memcpy(pBuffer, m_bytes.data() + m_nPos, n);
        m_nPos += n;
        return n;
    }
    // Offers no direct view of the bytes, which leaves Read as the way to get them.
    bool GetBuffer(const void**, uint32_t*) override { return false; }

private:
    Bytes m_bytes;
    uint32_t m_nPerCall;
    uint32_t m_nPos = 0;
};

TEST_F(ParStreams, AShortReadEndsAPlainInputButNotACompressedOne) {
    ZTSTD::CPointer<ZTPAR::Params> pParams = One(L"a", Str(L"a text long enough to need several reads"));
    const Bytes plain = Serialize(pParams);
    const Bytes compressed = Serialize(pParams, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS);
    ZTPAR::SerFormat format{12, 1, 0};
    ZTSTD::CPointer<ZTPAR::Params> pRead;
    // 30 bytes cover the 28-byte header and two bytes of the container, so the plain form is cut
    // off early and fails with 1192.
    Trickle shortPlain(plain, 30);
    EXPECT_EQ(1192, RaisedBy([&] { ZTPAR_DeserializeFromStream(&shortPlain, 0, &format, &pRead, nullptr, 0); }).nCode);
    // Five bytes per call do not even fill the header at once, yet the compressed form is read to
    // its end.
    Trickle shortCompressed(compressed, 5);
    ZTPAR_DeserializeFromStream(&shortCompressed, 0, &format, &pRead, nullptr, 0);
    ASSERT_TRUE(pRead);
    EXPECT_EQ(0, pRead->Compare(pParams));
}

TEST_F(ParStreams, MemoryLoaderWithoutInputReadsNothing) {
    const Bytes data = Serialize(One(L"a", Int(5)));
    // Both ways of having no input: a null pointer with a size, and a valid pointer with size 0.
    for (const void* pData : {static_cast<const void*>(nullptr), static_cast<const void*>(data.data())}) {
        const uint32_t nSize = pData ? 0 : static_cast<uint32_t>(data.size());
        ZTSTD::CPointer<ZTPAR::Params> pParams;
        // Nonzero start values show which outputs are written: the checksum is reset to 0, the
        // flags stay as they were.
        uint32_t dwFlags = 0x55;
        uint32_t nCrc = 0x1234;
        ZTPAR_DeserializeFromMemory(pData, nSize, &dwFlags, &pParams, &nCrc);
        EXPECT_FALSE(pParams);
        EXPECT_EQ(0u, nCrc);
        EXPECT_EQ(0x55u, dwFlags);
    }
    // Four bytes are too few for a header, yet the error reported is the one for the occupied out
    // pointer.
    ZTSTD::CPointer<ZTPAR::Params> pFull = NewParams();
    EXPECT_EQ(1187, RaisedBy([&] { ZTPAR_DeserializeFromMemory(data.data(), 4, nullptr, &pFull, nullptr); }).nCode);
}

TEST_F(ParStreams, FileLoaderReadsPlainAndCompressedFiles) {
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::wstring wstrPath = testsupport::TempPath(L"parbin_" + std::to_wstring(GetCurrentProcessId()) + L".bin");
    ZTSTD::CPointer<ZTPAR::Params> pParams = One(L"a", Str(L"from a file"));
    for (uint32_t dwFlags : {ZTPAR_SF_BINARY, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS}) {
        const Bytes bytes = Serialize(pParams, dwFlags);
        {
            // The handle must be closed before the loader opens the file, since it was opened
            // without sharing; the inner scope does that. CREATE_ALWAYS empties the file for the
            // second round.
            const ZTSTD::UniqueFileHandle file(
                CreateFileW(wstrPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            ASSERT_TRUE(file);
            DWORD dwWritten = 0;
            WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr);
        }
        ZTSTD::CPointer<ZTPAR::Params> pRead;
        uint32_t dwRead = 0;
        ZTPAR_DeserializeFromFile(wstrPath.c_str(), &dwRead, &pRead);
        ASSERT_TRUE(pRead);
        EXPECT_EQ(0, pRead->Compare(pParams));
        EXPECT_EQ(dwFlags, dwRead);
    }
    DeleteFileW(wstrPath.c_str());
}

TEST_F(ParStreams, AMissingFileFailsWithTheFileLayersError) {
    const std::wstring wstrPath = L"C:\\no\\such\\folder\\strings.pxloc";
    // The expected error is taken from the file layer itself by opening the same path, so no
    // system error code is fixed here.
    const Raised opening = RaisedBy([&] {
        ZTSTD::CPointer<ZTSTD::File> pFile;
        ZTSTD_OpenFileReadStream(wstrPath, &pFile);
    });
    // Without this check, two calls that raise nothing would compare equal and the test would
    // pass.
    ASSERT_NE(0, opening.nCode);
    ZTSTD::CPointer<ZTPAR::Params> pParams;
    const Raised loading = RaisedBy([&] { ZTPAR_DeserializeFromFile(wstrPath.c_str(), nullptr, &pParams); });
    EXPECT_EQ(opening.nCode, loading.nCode);
    EXPECT_EQ(opening.wstrModule, loading.wstrModule);
    EXPECT_FALSE(pParams);
}

}  // namespace
