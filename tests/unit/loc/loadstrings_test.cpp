/*
 * Checks how translation files beside a running program are loaded, by writing such files into a
 * temporary folder, starting a copied child program there and comparing the text it writes out. A
 * file is a serialized parameter set whose names are the localization keys of the source texts.
 * The fixture holds the framework running in the test process while the files are built, and the
 * child does the loading under its own start and stop. What happens outside a run is checked in a
 * separate process too, through its exit code.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/hstd/ztlocstrings.h"
#include "std/io/ztlisting.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "support/temp_folder_test.h"
#include "tests/driver/child_process.h"
#include "tests/driver/file_text.h"

namespace {

// Widening char by char loses nothing, because a key is made of ASCII letters, digits and
// underscores.
std::wstring Key(const wchar_t* szwText) {
    const std::string strKey = ZTSTD::LocalizationKey(szwText);
    return std::wstring(strKey.begin(), strKey.end());
}

// Replaces an existing file. A failed open, a failed write and a short write all give false, and
// the handle is closed on return, so the child can open the file afterwards.
bool WriteBytes(const std::wstring& wstrPath, const void* pData, size_t nSize) {
    const ZTSTD::UniqueFileHandle file(
        CreateFileW(wstrPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD dwWritten = 0;
    return file && WriteFile(file.Get(), pData, static_cast<DWORD>(nSize), &dwWritten, nullptr) && dwWritten == nSize;
}

struct Entry {
    const wchar_t* szwText;
    const wchar_t* szwTranslation;  // null: an integer value instead of a text
};

bool WriteStringFile(const std::wstring& wstrPath, const std::vector<Entry>& entries, uint32_t dwFlags) {
    ZTSTD::CPointer<ZTPAR::Params> pParams;
    ZTPAR_CreateParams(&pParams);
    for (const Entry& e : entries) {
        ZTSTD::CPointer<ZTPAR::Value> pValue;
        if (e.szwTranslation) {
            ZTSTD::CPointer<ZTPAR::StringValue> p;
            ZTPAR::CreateValue(e.szwTranslation, &p);
            // Detach and Attach move the one reference across, so pValue alone releases it.
            pValue.Attach(p.Detach());
        } else {
            ZTSTD::CPointer<ZTPAR::IntValue> p;
            ZTPAR::CreateValue(5, &p);
            pValue.Attach(p.Detach());
        }
        pParams->AddValue(Key(e.szwText).c_str(), pValue);
    }
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat format{12, 1, dwFlags};
    ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
    std::vector<char> bytes(stream.GetLength());
    stream.CopyTo(bytes.data(), stream.GetLength());
    return WriteBytes(wstrPath, bytes.data(), bytes.size());
}

// The child's UTF-16 output file.
std::wstring ReadWide(const std::wstring& wstrPath) {
    const std::string strBytes = agentdrv::ReadFileBytes(wstrPath);
    // An odd last byte is dropped: 7 bytes give 3 characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(strBytes.data()), strBytes.size() / sizeof(wchar_t));
}

// A copy of the loading child in a folder of its own: string files are read
// from beside the running program.
class StringFolder : public TempFolderTest {
protected:
    StringFolder() : TempFolderTest(L"ombrel-loc-") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        ZTPAR_Initialize();
        ASSERT_TRUE(CopyFileW((agentdrv::OwnModuleDir() + L"loc_child.exe").c_str(), Path(L"loc_child.exe").c_str(),
                              FALSE));
    }
    void TearDown() override {
        ZTPAR_Deinitialize();
        TempFolderTest::TearDown();
    }
    std::wstring Path(const std::wstring& wstrName) const { return m_wstrFolder + L"\\" + wstrName; }

    // The translations the child gives for the texts, one per line, then its
    // caught-error lines.
    std::wstring Run(const std::wstring& wstrTexts) {
        // The output path is quoted because a temporary folder can have blanks in its path. The
        // texts go in as they are, so a blank separates them: "hello both" asks for two
        // translations.
        agentdrv::ChildProcess child(Path(L"loc_child.exe"), {.arguments = L"load " + agentdrv::QuoteArgument(Path(L"out.txt")) + L" " + wstrTexts});
        // EXPECT and not ASSERT, since an ASSERT cannot return from a function that gives a value.
        EXPECT_EQ(std::optional<DWORD>(0), child.Wait(60000));
        return ReadWide(Path(L"out.txt"));
    }
};

TEST_F(StringFolder, TranslationsComeFromEveryFileTheLaterListedWinning) {
    ASSERT_TRUE(WriteStringFile(Path(L"a.pxloc"), {{L"hello", L"A-hello"}, {L"both", L"A-both"}, {L"number", nullptr}},
                                ZTPAR_SF_BINARY));
    // The second file is compressed as well, so one run covers both stored forms.
    ASSERT_TRUE(WriteStringFile(Path(L"b.pxloc"), {{L"both", L"B-both"}}, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS));
    // The system's listing order decides; Wine sorts by name.
    std::vector<std::wstring> listed;
    ZTSTD_GetFilesByMask(Path(L"*.pxloc"), listed);
    ASSERT_EQ(2u, listed.size());
    const std::wstring wstrWinner = listed.back() == L"a.pxloc" ? L"A-both" : L"B-both";
    // The integer value for "number" gives an empty line, whereas "unknown", which has no entry,
    // comes back unchanged.
    EXPECT_EQ(L"A-hello\n" + wstrWinner + L"\n\nunknown\n", Run(L"hello both number unknown"));
}

TEST_F(StringFolder, ACorruptFileIsSkippedWithBothTraceLines) {
    ASSERT_TRUE(WriteStringFile(Path(L"good.pxloc"), {{L"hello", L"Hallo"}}, ZTPAR_SF_BINARY));
    const char szTruncated[] = "<!--ZTPARBIN -->\x1c\0\0\0\x01\0\0\0\x01\0\0\0\x05\0\0\0";
    // The data has NULs inside, so its length comes from sizeof, less the literal's own
    // terminator.
    ASSERT_TRUE(WriteBytes(Path(L"bad.pxloc"), szTruncated, sizeof(szTruncated) - 1));
    EXPECT_EQ(L"Hallo\ncaught 5\ncaught 1\n", Run(L"hello"));
}

TEST_F(StringFolder, NoFilesLeaveTextsAsTheyAre) { EXPECT_EQ(L"hello\n", Run(L"hello")); }

// Runs in a child because the expected outcome is the end of the process, which would take the
// test program with it.
TEST(LoadStringsOutsideTheRun, StopsTheProcess) {
    EXPECT_EQ(std::optional<DWORD>(1), agentdrv::RunToExit(L"loc_child.exe", L"unstarted", 60000));
}

}  // namespace
