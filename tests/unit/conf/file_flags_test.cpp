// The file storage of the configuration flags: one file per flag in a folder
// under a data root of the test's own (ZTCSPX_ROOT_PATH).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "std/conf/ztconfigflags.h"
#include "std/conf/ztflagstorages.h"
#include "std/memory/ztmemchunk.h"
#include "tests/driver/file_text.h"
#include "tests/support/flag_root_test.h"
#include "tests/support/framework_up.h"
#include "tests/support/trace_capture.h"
#include "tests/unit/io/io_fixture.h"

namespace {

using ZTSTD::CPointer;
using ZTSTD::ConfigFlags;
using ZTSTD::MemoryChunk;

class FileFlags : public FlagRootTest {
protected:
    void SetUp() override { SetUpRoot(L"flags", L"S"); }

    static CPointer<ConfigFlags> Storage(const wchar_t* szwSection, int nRootKind) {
        CPointer<ConfigFlags> p;
        ZTSTD_CreateConfigFlagsStorage(&p, true, L".core", L".independent", szwSection, nRootKind);
        return p;
    }

    void Put(const wchar_t* szwName, const std::string& strBytes) {
        CreateDirectoryW((m_wstrRoot + L"\\.core").c_str(), nullptr);
        CreateDirectoryW((m_wstrRoot + L"\\.core\\.independent").c_str(), nullptr);
        CreateDirectoryW(m_wstrFolder.c_str(), nullptr);
        io_test::WriteBytes(m_wstrFolder + szwName, strBytes);
    }

    static std::string Read(const std::wstring& wstrPath) {
        return io_test::Exists(wstrPath) ? agentdrv::ReadFileBytes(wstrPath) : "<missing>";
    }

    static std::string Bytes(MemoryChunk* pChunk) {
        return pChunk ? std::string(static_cast<const char*>(pChunk->GetDataPtr()), pChunk->GetDataSize())
                      : std::string("<null>");
    }
    static CPointer<MemoryChunk> Chunk(const std::string& str) {
        return ZTSTD_MemoryChunkFromData(str.data(), str.size());
    }
};

TEST_F(FileFlags, ContentReadsByType) {
    const CPointer<MemoryChunk> pDefault = Chunk("dflt");
    const struct {
        std::string strFile;
        long nLong;            // default 7
        __int64 nInt64;        // default 9
        const wchar_t* szwText;
        std::string strBinary;
    } rows[] = {
        {"0x10", 16, 16, L"0x10", "0x10"},
        {"010", 8, 8, L"010", "010"},
        {"10\r\n", 7, 9, L"10\r\n", "10\r\n"},  // a line end is a trailing character
        {"10\n", 7, 9, L"10\n", "10\n"},
        {" -5", -5, -5, L" -5", " -5"},
        {"-1", -1, -1, L"-1", "-1"},
        {"4294967295", -1, 4294967295LL, L"4294967295", "4294967295"},  // the unsigned reading
        {"4294967296", 7, 4294967296LL, L"4294967296", "4294967296"},
        // The unsigned reading takes a negative text as its two's complement
        // modulo 2^32: below the signed range it wraps.
        {"-2147483649", 2147483647L, -2147483649LL, L"-2147483649", "-2147483649"},
        {"0xFFFFFFFFFFFFFFFF", 7, -1, L"0xFFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFF"},
        {"x1", 7, 9, L"x1", "x1"},
        {"", 7, 9, L"", "<null>"},  // an empty file
        {"\xEF\xBB\xBFhi", 7, 9, L"\uFEFFhi", "\xEF\xBB\xBFhi"},
        {"a\xFF" "b", 7, 9, L"a\uFFFDb", "a\xFF" "b"},
        {std::string("12\0" "34", 5), 12, 12, L"12", std::string("12\0" "34", 5)},  // text ends at a zero byte
        {"\xC3\xA4x", 7, 9, L"\u00E4x", "\xC3\xA4x"},
    };
    for (const auto& row : rows) {
        Put(L"f", row.strFile);
        EXPECT_EQ(row.nLong, m_pFlags->LoadFlag(L"f", 7L)) << row.strFile;
        EXPECT_EQ(row.nInt64, m_pFlags->LoadFlag(L"f", static_cast<__int64>(9))) << row.strFile;
        EXPECT_EQ(row.szwText, m_pFlags->LoadFlag(L"f", L"def")) << row.strFile;
        EXPECT_EQ(row.strBinary, Bytes(m_pFlags->LoadFlag(L"f", pDefault.Get()))) << row.strFile;
    }
}

TEST_F(FileFlags, AbsentFlagsGiveTheDefault) {
    const CPointer<MemoryChunk> pDefault = Chunk("dflt");
    EXPECT_EQ(7L, m_pFlags->LoadFlag(L"none", 7L));
    EXPECT_EQ(L"def", m_pFlags->LoadFlag(L"none", L"def"));
    const CPointer<MemoryChunk> pRead = m_pFlags->LoadFlag(L"none", pDefault.Get());
    EXPECT_EQ("dflt", Bytes(pRead));
    EXPECT_NE(pDefault.Get(), pRead.Get());  // a copy
    EXPECT_EQ("<null>", Bytes(m_pFlags->LoadFlag(L"none", static_cast<MemoryChunk*>(nullptr))));
    EXPECT_DOUBLE_EQ(3.14159, m_pFlags->LoadFlag(L"none", 3.14159265));
    EXPECT_FALSE(m_pFlags->IsExistFlag(L"none"));
}

TEST_F(FileFlags, SavesWriteTheTextFormsAndReadBack) {
    m_pFlags->SaveFlag(L"long", -1L);
    m_pFlags->SaveFlag(L"int64", static_cast<__int64>(-1234567890123LL));
    m_pFlags->SaveFlag(L"text", L"\u00E4b");
    m_pFlags->SaveFlag(L"double", 1234567.0);
    m_pFlags->SaveFlag(L"bin", Chunk(std::string("a\0b", 3)).Get());
    m_pFlags->SaveFlag(L"null", static_cast<MemoryChunk*>(nullptr));
    m_pFlags->SaveFlag(L"nulltext", static_cast<const wchar_t*>(nullptr));

    EXPECT_EQ("-1", Read(m_wstrFolder + L"long"));  // two bytes, no line end
    EXPECT_EQ("-1234567890123", Read(m_wstrFolder + L"int64"));
    EXPECT_EQ("\xC3\xA4" "b", Read(m_wstrFolder + L"text"));  // no byte-order mark, no terminator
    EXPECT_EQ("1.23457e+06", Read(m_wstrFolder + L"double"));
    EXPECT_EQ(std::string("a\0b", 3), Read(m_wstrFolder + L"bin"));
    EXPECT_EQ("", Read(m_wstrFolder + L"null"));
    EXPECT_EQ("", Read(m_wstrFolder + L"nulltext"));

    EXPECT_EQ(-1L, m_pFlags->LoadFlag(L"long", 7L));
    EXPECT_EQ(-1234567890123LL, m_pFlags->LoadFlag(L"int64", static_cast<__int64>(9)));
    EXPECT_EQ(L"\u00E4b", m_pFlags->LoadFlag(L"text", L""));
    EXPECT_DOUBLE_EQ(1234570.0, m_pFlags->LoadFlag(L"double", 0.5));
    EXPECT_EQ("<null>", Bytes(m_pFlags->LoadFlag(L"null", Chunk("dflt").Get())));

    // Written through the temporary, under the lock: neither stays behind.
    EXPECT_FALSE(io_test::Exists(m_wstrFolder + L"~long~"));
    EXPECT_FALSE(io_test::Exists(m_wstrFolder + L".lock"));
}

TEST_F(FileFlags, AFileAbove64MiBReadsAsAbsent) {
    Put(L"big", "");
    HANDLE h = CreateFileW((m_wstrFolder + L"big").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    LARGE_INTEGER size;
    size.QuadPart = 0x4000000LL + 1;
    SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    EXPECT_EQ(7L, m_pFlags->LoadFlag(L"big", 7L));
    EXPECT_EQ(L"def", m_pFlags->LoadFlag(L"big", L"def"));
    EXPECT_EQ("dflt", Bytes(m_pFlags->LoadFlag(L"big", Chunk("dflt").Get())));
    EXPECT_TRUE(m_pFlags->IsExistFlag(L"big"));
}

TEST_F(FileFlags, FolderByRootKindAndSection) {
    CPointer<ConfigFlags> pLimits = Storage(L"ZTLIM", 0);
    pLimits->SaveFlag(L"Port", 8080L);
    EXPECT_EQ("8080", Read(m_wstrRoot + L"\\.core\\.independent\\ZTLIM\\Port"));
    // Off a cluster node the node's own data root is the same folder.
    EXPECT_EQ(8080L, Storage(L"ZTLIM", 2)->LoadFlag(L"Port", 0L));
    CPointer<ConfigFlags> pNoSection = Storage(nullptr, 0);
    pNoSection->SaveFlag(L"top", 1L);
    EXPECT_EQ("1", Read(m_wstrRoot + L"\\.core\\.independent\\top"));
}

TEST_F(FileFlags, RemoveFlagExistAndRemoveStorage) {
    m_pFlags->SaveFlag(L"a", 1L);
    m_pFlags->SaveFlag(L"b", L"x");
    EXPECT_TRUE(m_pFlags->IsExistFlag(L"a"));
    EXPECT_TRUE(m_pFlags->RemoveFlag(L"a"));
    EXPECT_FALSE(m_pFlags->RemoveFlag(L"a"));
    EXPECT_FALSE(m_pFlags->IsExistFlag(L"a"));
    EXPECT_TRUE(m_pFlags->IsExistFlag(L"b"));

    // The storage without section holds the sections' folders too.
    CPointer<ConfigFlags> pAll = Storage(L"", 0);
    EXPECT_TRUE(pAll->RemoveStorage());
    EXPECT_FALSE(io_test::Exists(m_wstrRoot + L"\\.core\\.independent"));
    EXPECT_FALSE(pAll->RemoveStorage());
    EXPECT_FALSE(m_pFlags->IsExistFlag(L"b"));
}

// ".lock" is the folder's lock file and "~X~" the temporary of flag X: as
// flags they would be locked over, truncated or renamed away by saves of
// others. Both are bad names, like any other the file system refuses.
TEST_F(FileFlags, LockAndTemporaryNamesAreRefused) {
    m_pFlags->SaveFlag(L"Port", 1L);
    Put(L"~Port~", "left by a cut-off write");
    for (const wchar_t* szwName : {L".lock", L".Lock", L"~Port~", L"a/b", L"a:b", L"", L"\x1f"}) {
        m_pFlags->SaveFlag(szwName, 5L);
        EXPECT_EQ(7L, m_pFlags->LoadFlag(szwName, 7L)) << szwName;
        EXPECT_FALSE(m_pFlags->IsExistFlag(szwName)) << szwName;
        EXPECT_FALSE(m_pFlags->RemoveFlag(szwName)) << szwName;
    }
    EXPECT_FALSE(io_test::Exists(m_wstrFolder + L".lock"));
    EXPECT_EQ("left by a cut-off write", Read(m_wstrFolder + L"~Port~"));
    EXPECT_EQ(1L, m_pFlags->LoadFlag(L"Port", 7L));

    // A save of Port replaces its leftover temporary.
    m_pFlags->SaveFlag(L"Port", 2L);
    EXPECT_FALSE(io_test::Exists(m_wstrFolder + L"~Port~"));
    EXPECT_EQ(2L, m_pFlags->LoadFlag(L"Port", 7L));
}

TEST(FileFlagIntegers, TwoTriesOverTheWholeText) {
    const struct {
        const wchar_t* szwText;
        bool bLong;
        long nLong;
        bool bInt64;
        __int64 nInt64;
    } rows[] = {
        {L"0", true, 0, true, 0},
        {L"0x0", true, 0, true, 0},
        {L"0X1f", true, 31, true, 31},
        {L"-0x10", true, -16, true, -16},
        {L"2147483647", true, 2147483647L, true, 2147483647LL},
        {L"-2147483648", true, -2147483647L - 1, true, -2147483648LL},
        {L"0xFFFFFFFF", true, -1, true, 4294967295LL},
        {L"9223372036854775807", false, 0, true, 9223372036854775807LL},
        {L"18446744073709551616", false, 0, false, 0},
        {L"09", false, 0, false, 0},  // not octal
        {L"", false, 0, false, 0},
        {L" ", false, 0, false, 0},
        {L"1 ", false, 0, false, 0},
        {L"+3", true, 3, true, 3},
    };
    for (const auto& row : rows) {
        long nLong = 99;
        EXPECT_EQ(row.bLong, ZTSTD::ConfFlags::ParseFileFlagInteger(row.szwText, nLong)) << row.szwText;
        EXPECT_EQ(row.bLong ? row.nLong : 99, nLong) << row.szwText;
        __int64 nInt64 = 99;
        EXPECT_EQ(row.bInt64, ZTSTD::ConfFlags::ParseFileFlagInteger(row.szwText, nInt64)) << row.szwText;
        EXPECT_EQ(row.bInt64 ? row.nInt64 : 99, nInt64) << row.szwText;
    }
}

}  // namespace

namespace {

// Counts the lock-file acquisitions the storage traced.
size_t SharedLocks(const TraceCapture& capture) {
    size_t n = 0;
    for (const CapturedTrace& t : capture.m_vecCalls)
        if (t.wstrFormat.rfind(L"%ls lock(", 0) == 0 && !t.vecTexts.empty() && t.vecTexts[0] == L"Shared")
            ++n;
    return n;
}

// A missing flag is given up at once; any other failure of the lock-free read
// is tried again behind the writers, under the shared hold (here the flag's
// name is taken by a folder, which no open can read).
TEST_F(FileFlags, OnlyAReadThatFailedOtherwiseThanNotFoundTakesTheLock) {
    Put(L"plain", "5");
    CreateDirectoryW((m_wstrFolder + L"folder").c_str(), nullptr);
    TraceCapture capture(5);
    EXPECT_EQ(5L, m_pFlags->LoadFlag(L"plain", 7L));
    EXPECT_EQ(7L, m_pFlags->LoadFlag(L"none", 7L));
    EXPECT_EQ(0u, SharedLocks(capture));
    EXPECT_EQ(7L, m_pFlags->LoadFlag(L"folder", 7L));
    EXPECT_EQ(1u, SharedLocks(capture));
    EXPECT_FALSE(io_test::Exists(m_wstrFolder + L".lock"));
}

}  // namespace
