/*
 * Exercises the file wrapper on real files: code translation, reading, writing, seeking, mapping,
 * resizing and the error details a failure carries. Tests open a file under the fixture's folder,
 * usually through the Open helper, and run a call that is to fail inside Catch, which turns the
 * exception into a Raised record. The tests then compare the code, the subcode, the message text
 * and the newest location template, where 1 comes from FileCreate2 and 2 from an operation that
 * names its file. Files are closed by letting the FilePtr go out of scope, so inner blocks mark
 * where one opening ends and the next may begin.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "std/err/errcodes.h"
#include "std/io/ztfile.h"
#include "std/io/ztio/ztfileimpl.h"
#include "support/trace_capture.h"
#include "unit/io/io_fixture.h"

namespace {

using io_test::Catch;
using io_test::Raised;
using FileTest = io_test::TempFolderTest;
using FilePtr = ZTSTD::CPointer<ZTSTD::File>;

// The returned pointer owns the opened file. A test that discards it, as the lambdas inside Catch
// do, holds nothing open afterwards.
FilePtr Open(const std::wstring& wstrPath, int32_t nCreation, int32_t nAccess, int32_t nFlags = 0) {
    return ZTSTD::FileCreate2(wstrPath.c_str(), nCreation, nAccess, nFlags, true);
}

}  // namespace

TEST_F(FileTest, CreationAndAccessCodesTranslateOrNameTheBadOne) {
    // Indexed by creation code. Zero can mark a rejected code because the Win32 dispositions start
    // at 1; codes 4 and 7 share CREATE_ALWAYS.
    const DWORD dispositions[9] = {0, OPEN_EXISTING, CREATE_NEW, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING,
                                   0, CREATE_ALWAYS, 0};
    // Indexed by access code, zero again marking a rejected one. Code 5 gives the same rights as
    // code 1. With six usable creation codes and four usable access codes, 24 of the 54 pairs
    // translate and 30 must raise.
    const DWORD accesses[6] = {0, GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ};
    const std::wstring wstrPath = Path(L"codes.bin");
    for (int32_t nCreation = 0; nCreation <= 8; ++nCreation) {
        for (int32_t nAccess = 0; nAccess <= 5; ++nAccess) {
            SCOPED_TRACE(testing::Message() << "creation " << nCreation << ", access " << nAccess);
            // Access is looked at first, so a pair with two bad codes must name dwAccess: creation
            // 0 with access 4 expects "dwAccess", creation 0 with access 1 expects "dwCreation".
            const char* szBadName = accesses[nAccess] == 0 ? "dwAccess"
                                    : dispositions[nCreation] == 0 ? "dwCreation"
                                                                   : nullptr;
            if (szBadName) {
                const Raised r = Catch([&] { Open(wstrPath, nCreation, nAccess); });
                ASSERT_TRUE(r.bRaised);
                EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
                EXPECT_NE(std::wstring::npos, r.wstrMessage.find(std::wstring(szBadName, szBadName + strlen(szBadName))))
                    << r.wstrMessage;
                EXPECT_EQ(1, r.nNewestTemplate);
                // The codes must be refused before the disk is touched; creation 2 with access 4
                // would otherwise leave a new file behind.
                EXPECT_FALSE(io_test::Exists(wstrPath));
                continue;
            }
            // Good pairs are translated without opening anything, so the result does not depend on
            // whether codes.bin exists.
            const ZTSTD::Win32FileCodes codes = ZTSTD::TranslateFileCodes(nCreation, nAccess, 0, false);
            EXPECT_EQ(dispositions[nCreation], codes.dwCreation);
            EXPECT_EQ(accesses[nAccess], codes.dwAccess);
            // Read-only means that the write right is absent, so access 2, which can write but not
            // read, still expects false.
            EXPECT_EQ((accesses[nAccess] & GENERIC_WRITE) == 0, codes.bReadOnly);
        }
    }
}

TEST_F(FileTest, FlagsTranslateAndWriteThroughStaysOffInUnitTestMode) {
    // The two 0x20 rows differ only in bUnitTest and show that it alone removes write-through.
    // Bits 0x80, 0x40, 0x10 and 0x08 add no Win32 flag, and 0x27 is 0x01, 0x02, 0x04 and 0x20
    // together.
    const struct {
        int32_t nFlags;
        bool bUnitTest;
        DWORD dwExpected;
    } rows[] = {
        {0x01, false, FILE_FLAG_RANDOM_ACCESS},
        {0x02, false, FILE_FLAG_SEQUENTIAL_SCAN},
        {0x04, false, FILE_ATTRIBUTE_TEMPORARY},
        {0x20, false, FILE_FLAG_WRITE_THROUGH},
        {0x20, true, 0},
        {0x80 | 0x40 | 0x10 | 0x08, false, 0},
        {0x27, false, FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_TEMPORARY |
                          FILE_FLAG_WRITE_THROUGH},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.dwExpected, ZTSTD::TranslateFileCodes(1, 1, row.nFlags, row.bUnitTest).dwFlags) << row.nFlags;
}

TEST_F(FileTest, WritesReadsAndReplaces) {
    const std::wstring wstrPath = Path(L"data.bin");
    {
        FilePtr pFile = Open(wstrPath, ZTSTD::FILE_REPLACE, ZTSTD::FILE_ACCESS_WRITE, 0x02);
        EXPECT_EQ(wstrPath, pFile->GetFileName());
        EXPECT_EQ(5u, pFile->Write("hello", 5));
        // A null buffer is legal as long as the count is zero.
        EXPECT_EQ(0u, pFile->Write(nullptr, 0));
        EXPECT_TRUE(pFile->Flush(true));
    }
    {
        FilePtr pFile = Open(wstrPath, ZTSTD::FILE_OPEN_EXISTING, 0x5, 0x02);
        EXPECT_EQ(5u, pFile->GetSize());
        char buf[8] = {};
        // Asking for eight bytes of a five-byte file is no error; the count returned tells how
        // much of the buffer is valid.
        EXPECT_EQ(5u, pFile->Read(buf, sizeof(buf)));
        EXPECT_EQ(std::string("hello"), std::string(buf, 5));
        EXPECT_EQ(0u, pFile->Read(buf, sizeof(buf)));  // at the end
        EXPECT_EQ(0u, pFile->Read(nullptr, 0));
        // The same null pointer with a count above zero is refused, and the message names the
        // parameter.
        const Raised r = Catch([&] { pFile->Read(nullptr, 5); });
        EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"pBuffer"));
        EXPECT_EQ(0, r.nNewestTemplate);  // raised before the wrapped call
        // The second argument picks the origin: 0 the start, 1 the current position, 2 the end.
        // Seek(2, 0) gives 2, the read of three bytes moves to 5, Seek(-4, 2) gives 5 - 4 = 1, and
        // Seek(2, 1) gives 1 + 2 = 3.
        EXPECT_EQ(2u, pFile->Seek(2, 0));
        EXPECT_EQ(3u, pFile->Read(buf, sizeof(buf)));
        EXPECT_EQ(1u, pFile->Seek(-4, 2));
        EXPECT_EQ(3u, pFile->Seek(2, 1));
        // A read-only handle cannot write: mapped error, template 2 naming the file.
        const Raised w = Catch([&] { pFile->Write("x", 1); });
        ASSERT_TRUE(w.bRaised);
        EXPECT_EQ(2, w.nNewestTemplate);
        EXPECT_EQ(wstrPath, w.wstrLocPar3);
    }
    {
        // Creation 7 truncates like 4.
        FilePtr pFile = Open(wstrPath, ZTSTD::FILE_REPLACE, ZTSTD::FILE_ACCESS_READ_WRITE);
        EXPECT_EQ(0u, pFile->GetSize());
    }
}

TEST_F(FileTest, MissingFileAndFolderCarryBothTemplates) {
    // A missing file and a missing folder get different mapped codes with subcode 0. Flag 0x80
    // turns the mapping off for the missing file: the code becomes SystemError and the Win32 error
    // moves to the subcode. szwCode is the module with the code in hexadecimal, so 1205 reads
    // 0x4b5.
    const struct {
        std::wstring wstrPath;
        int32_t nFlags;
        int nCode;
        int nSubcode;
        const wchar_t* szwCode;
    } rows[] = {
        {Path(L"missing.bin"), 0, ZTSTD_ERR::NotFound, 0, L"ZTSTD/0x4a2"},
        {Path(L"nofolder\\missing.bin"), 0, 1205, 0, L"ZTSTD/0x4b5"},
        {Path(L"missing.bin"), 0x80, ZTSTD_ERR::SystemError, ERROR_FILE_NOT_FOUND, L"ZTSTD/0x49d"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nCode);
        // Must exist before the open, because the traces checked below are written while the
        // exception travels outwards.
        TraceCapture capture(5);
        const Raised r = Catch([&] { Open(row.wstrPath, 1, 1, row.nFlags); });
        ASSERT_TRUE(r.bRaised);
        EXPECT_EQ(L"ZTSTD", r.wstrModule);
        EXPECT_EQ(row.nCode, r.nCode);
        EXPECT_EQ(row.nSubcode, r.nSubcode);
        EXPECT_EQ(1, r.nNewestTemplate);
        EXPECT_EQ(row.szwCode, r.wstrLocPar1);
        EXPECT_EQ(row.wstrPath, r.wstrLocPar3);
        // The open's own catch gave template 2 before FileCreate2 added 1.
        bool bOpenCaught = false, bCreateCaughtWithTemplate2 = false;
        // The final record shows only the newest template, 1, so the earlier template 2 has to be
        // found in the traces. Insert 1 is the function that caught the error and insert 10 its
        // location text.
        for (const CapturedTrace& t : capture.StartingWith(L"#%zu, Error was caught in")) {
            if (t.vecTexts[1] == L"ZTSTD::FileImpl::Open")
                bOpenCaught = true;
            // The traced loc is template 2 with its inserts filled.
            const std::wstring wstrLoc = t.vecTexts[10];
            // Start and end of the text are compared separately, which leaves the system's own
            // error message between them unchecked. The size comparison comes before the
            // subtraction, which would wrap around for a text shorter than the tail.
            const std::wstring wstrTail = L"') occured while working with file '" + row.wstrPath + L"'";
            if (t.vecTexts[1] == L"ZTSTD::FileCreate2" &&
                wstrLoc.rfind(L"I/o error " + std::wstring(row.szwCode) + L" ('", 0) == 0 &&
                wstrLoc.size() > wstrTail.size() &&
                wstrLoc.compare(wstrLoc.size() - wstrTail.size(), wstrTail.size(), wstrTail) == 0)
                bCreateCaughtWithTemplate2 = true;
        }
        EXPECT_TRUE(bOpenCaught);
        EXPECT_TRUE(bCreateCaughtWithTemplate2);
    }
}

TEST_F(FileTest, EmptyPathIsABadParameter) {
    // The cast gives both list elements one type; a bare nullptr beside L"" would not let the
    // loop's list type be deduced.
    for (const wchar_t* szwPath : {static_cast<const wchar_t*>(nullptr), L""}) {
        const Raised r = Catch([&] { ZTSTD::FileCreate2(szwPath, 1, 1, 0, true); });
        EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
        EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"szwPath"));
    }
}

TEST_F(FileTest, MapAcceptsOnlyReadWriteAndCopy) {
    const std::wstring wstrPath = Path(L"map.bin");
    io_test::WriteBytes(wstrPath, std::string(4096, 'm'));
    FilePtr pFile = Open(wstrPath, ZTSTD::FILE_OPEN_EXISTING, ZTSTD::FILE_ACCESS_READ_WRITE);
    for (uint32_t nAccess = 0; nAccess <= 8; ++nAccess) {
        SCOPED_TRACE(nAccess);
        // Declared inside the loop so that Map gets an empty out parameter on each round; a filled
        // one is refused, as the end of the test shows.
        ZTSTD::CPointer<ZTSTD::FileMapping> pMap;
        const Raised r = Catch([&] { pFile->Map(nAccess, 0, 4096, &pMap); });
        if (nAccess == 1 || nAccess == 3 || nAccess == 8) {
            ASSERT_FALSE(r.bRaised) << r.nCode;
            ASSERT_TRUE(pMap);
            EXPECT_EQ(4096u, pMap->GetDataSize());
            // Reading the last byte shows that the view covers the whole length asked for, not
            // just its start.
            EXPECT_EQ('m', static_cast<const char*>(pMap->GetDataPtr())[4095]);
        } else {
            EXPECT_EQ(ZTSTD_ERR::BadParameter, r.nCode);
            EXPECT_NE(std::wstring::npos, r.wstrMessage.find(L"dwAccess"));
            EXPECT_FALSE(pMap);
        }
    }
    ZTSTD::CPointer<ZTSTD::FileMapping> pMap;
    // No object lives at address 1. Map has to refuse the pointer for being non-null, without
    // reading or releasing what it points to.
    ZTSTD::FileMapping* pFilled = reinterpret_cast<ZTSTD::FileMapping*>(1);
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([&] { pFile->Map(1, 0, 1, &pFilled); }).nCode);
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([&] { pFile->Map(1, 0, 1, nullptr); }).nCode);
}

TEST_F(FileTest, MappingOutlivesItsFile) {
    const std::wstring wstrPath = Path(L"outlive.bin");
    ZTSTD::CPointer<ZTSTD::FileMapping> pMap;
    {
        FilePtr pFile = Open(wstrPath, ZTSTD::FILE_REPLACE, ZTSTD::FILE_ACCESS_READ_WRITE);
        pFile->Write("abcdefgh", 8);
        // The file pointer dies at the end of this block while pMap stays, so the view must keep
        // working without it.
        pFile->Map(ZTSTD::MAP_WRITE, 0, 8, &pMap);
    }
    char* p = static_cast<char*>(pMap->GetDataPtr());
    EXPECT_EQ('h', p[7]);
    p[0] = 'Z';
    // The view is given up before the file is opened again, so the 'Z' read below comes from the
    // file and not from the mapping.
    pMap.Release();
    FilePtr pFile = Open(wstrPath, ZTSTD::FILE_OPEN_EXISTING, ZTSTD::FILE_ACCESS_READ);
    char buf[8] = {};
    pFile->Read(buf, 8);
    EXPECT_EQ('Z', buf[0]);
}

TEST_F(FileTest, AllOnesIsALegalSizeAndPosition) {
    FilePtr pFile = Open(Path(L"big.bin"), ZTSTD::FILE_REPLACE, ZTSTD::FILE_ACCESS_READ_WRITE);
    // The low 32 bits of this size equal the value Win32 size and seek calls also use to report
    // failure, so only the last error tells the two apart.
    pFile->SetEOF(0xFFFFFFFFll);
    // A last error left over from some earlier call must not turn the
    // answer into a failure.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(0xFFFFFFFFull, pFile->GetSize());
    SetLastError(ERROR_ACCESS_DENIED);
    // SetEOF left the pointer at the new end, so moving by zero from the current position answers
    // the same number.
    EXPECT_EQ(0xFFFFFFFFull, pFile->Seek(0, 1));
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(0xFFFFFFFFull, pFile->Seek(0xFFFFFFFFll, 0));
    pFile->SetEOF(3);
    EXPECT_EQ(3u, pFile->GetSize());
    EXPECT_EQ(3u, pFile->Seek(0, 1));  // the pointer stays at the new end
    const Raised r = Catch([&] { pFile->SetEOF(-1); });
    ASSERT_TRUE(r.bRaised);
    EXPECT_EQ(2, r.nNewestTemplate);
}

TEST_F(FileTest, OpenFileReadStreamChecksItsOutParameter) {
    const std::wstring wstrPath = Path(L"stream.txt");
    io_test::WriteBytes(wstrPath, "text");
    ZTSTD::CPointer<ZTSTD::File> pFile;
    ZTSTD_OpenFileReadStream(wstrPath, &pFile);
    ASSERT_TRUE(pFile);
    EXPECT_EQ(4u, pFile->GetSize());
    // pFile still holds the stream, and a filled out parameter is refused instead of being
    // overwritten. The stream stays usable, as the write attempt below needs it.
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([&] { ZTSTD_OpenFileReadStream(wstrPath, &pFile); }).nCode);
    EXPECT_EQ(ZTSTD_ERR::BadParameter, Catch([&] { ZTSTD_OpenFileReadStream(wstrPath, nullptr); }).nCode);
    // Read only: a write fails.
    EXPECT_TRUE(Catch([&] { pFile->Write("x", 1); }).bRaised);
}
