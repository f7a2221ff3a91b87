/*
 * Tests buffered sequential writing against an in-memory recorder, and unbuffered writing through
 * a real file handle. Parts of chosen lengths go through a 512-byte WriteBuffer into
 * RecordingStream, and the recorded chunk sizes and bytes are compared with what was sent and what
 * is still held. The file tests open and close the handles themselves: one writes a record and
 * reads it back byte for byte, the other writes through a read-only handle to provoke an error.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "io_fixture.h"
#include "std/base/ztbase.h"
#include "std/err/errcodes.h"
#include "std/io/ztseqwrite.h"

namespace {

using io_test::Catch;
using io_test::Raised;

// Records what reaches the stream, one entry per Write.
class RecordingStream : public ZTSTDSTM::SeqWriteStream {
public:
    bool QueryInterface(const char* szInterface, void** ppObject) override {
        return ZTSTD::QueryInterfaceTable(szInterface, ppObject, this, {});
    }
    void Write(uint32_t nSize, const void* pData) override {
        // Keeping the sizes apart from the bytes shows where the chunks were cut; a zero-length
        // call would show as an extra 0 entry.
        vecChunks.push_back(nSize);
        strAll.append(static_cast<const char*>(pData), nSize);
    }
    std::vector<uint32_t> vecChunks;
    std::string strAll;
};

struct BufferRow {
    std::vector<int64_t> vecWrites;
    std::vector<uint32_t> vecHanded;  // chunks the stream got before the write-out
    uint32_t nHeld;
};

// A full buffer is handed on only when another byte arrives: 512 stays held, while 512 then 1
// hands on 512 and holds 1. For 1100 the split is 512 + 512 + 76.
TEST(WriteBuffer, HandsOnlyWholeBuffersUntilWrittenOut) {
    const BufferRow rows[] = {
        {{600}, {512}, 88},          {{512}, {}, 512},       {{512, 1}, {512}, 1},
        {{1100}, {512, 512}, 76},    {{0, -5}, {}, 0},       {{100, 100, 400}, {512}, 88},
    };
    for (const BufferRow& row : rows) {
        ZTSTD::StackRcClassImpl<RecordingStream> stream;
        std::string strSent;
        {
            ZTSTD::WriteBuffer buffer(&stream, 512);
            for (int64_t n : row.vecWrites) {
                // The length is clamped because -5 cast to size_t would be huge, while
                // buffer.Write still gets the -5. The letter follows the offset, so 100, 100, 400
                // give 'a', 'w', 's' and swapped parts would show.
                const std::string strPart(n > 0 ? static_cast<size_t>(n) : 0, static_cast<char>('a' + strSent.size() % 26));
                strSent += strPart;
                buffer.Write(n, strPart.data());
            }
            EXPECT_EQ(row.vecHanded, stream.vecChunks) << row.vecWrites.size();
            EXPECT_EQ(row.nHeld, buffer.GetHeld());
        }
        // Dropped without a write-out: the held bytes never reach the stream.
        EXPECT_EQ(row.vecHanded, stream.vecChunks);
        EXPECT_EQ(strSent.substr(0, stream.strAll.size()), stream.strAll);
    }
}

TEST(WriteBuffer, WriteOutHandsTheRestAndNullStreamIsRefused) {
    ZTSTD::StackRcClassImpl<RecordingStream> stream;
    ZTSTD::WriteBuffer buffer(&stream, 512);
    buffer.Write(600, std::string(600, 'x').data());
    buffer.WriteOut();
    EXPECT_EQ((std::vector<uint32_t>{512, 88}), stream.vecChunks);
    EXPECT_EQ(0u, buffer.GetHeld());

    const Raised r = Catch([] { ZTSTD::WriteBuffer refused(nullptr, 512); });
    EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
    EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"pWriteStream"));
}

class SeqWriteFileTest : public io_test::TempFolderTest {};

TEST_F(SeqWriteFileTest, LockPathRecordOfATenByteTextIs22Bytes) {
    const std::wstring wstrFile = Path(L"record");
    // Sharing mode 0 shuts out other opens, so this handle must be closed before the file is read
    // back below.
    HANDLE h = CreateFileW(wstrFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    {
        ZTSTD::StackRcClassImpl<ZTSTD::Win32_SeqWriteSimplestFileStreamImpl> stream(h);
        void* p = nullptr;
        EXPECT_TRUE(stream.QueryInterface("ZTSTDSTM::SeqWriteStream", &p));
        p = nullptr;
        EXPECT_TRUE(stream.QueryInterface("ZTSTD::ZTBaseQI", &p));
        p = nullptr;
        EXPECT_FALSE(stream.QueryInterface("ZTSTD::File", &p));
        EXPECT_EQ(nullptr, p);
        ZTSTD_IO::WriteLockPathRecord(&stream, 0xA1B2C3D4, "0123456789");
    }
    CloseHandle(h);
    // The length 8 is given because the zero bytes would end a plain literal early. The text
    // length 10 is stored as 0A 00 00 00 and 0xA1B2C3D4 with its lowest byte first: 8 + 10 + 4 =
    // 22.
    const std::string strExpected = std::string("\x87\xC5\x08\x6E\x0A\x00\x00\x00", 8) + "0123456789" +
                                    std::string("\xD4\xC3\xB2\xA1", 4);
    std::string strRead(64, '\0');
    h = CreateFileW(wstrFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD dwRead = 0;
    ReadFile(h, strRead.data(), 64, &dwRead, nullptr);
    CloseHandle(h);
    strRead.resize(dwRead);
    EXPECT_EQ(22u, dwRead);
    EXPECT_EQ(strExpected, strRead);
}

TEST_F(SeqWriteFileTest, FailedWriteRaisesTheSystemErrorUnmapped) {
    const std::wstring wstrFile = Path(L"readonly");
    io_test::WriteBytes(wstrFile, "x");
    HANDLE h = CreateFileW(wstrFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ZTSTD::StackRcClassImpl<ZTSTD::Win32_SeqWriteSimplestFileStreamImpl> stream(h);
    const Raised r = Catch([&] { stream.Write(1, "y"); });
    CloseHandle(h);
    EXPECT_EQ(ZTSTD_ERR::SystemError, r.nCode);
    EXPECT_EQ(static_cast<int>(ERROR_ACCESS_DENIED), r.nSubcode);
}

}  // namespace
