#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_path.h"
#include "std/base/cpointer.h"
#include "std/hstd/ztlocstrings.h"
#include "std/io/ztlisting.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "tests/driver/child_process.h"

namespace {

std::wstring Key(const wchar_t* szwText) {
    const std::string strKey = ZTSTD::LocalizationKey(szwText);
    return std::wstring(strKey.begin(), strKey.end());
}

bool WriteBytes(const std::wstring& wstrPath, const void* pData, size_t nSize) {
    HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    const bool bOk = WriteFile(h, pData, static_cast<DWORD>(nSize), &dwWritten, nullptr) && dwWritten == nSize;
    CloseHandle(h);
    return bOk;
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

std::wstring ReadWide(const std::wstring& wstrPath) {
    std::wstring wstrText;
    HANDLE h = CreateFileW(wstrPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return wstrText;
    wchar_t buffer[4096];
    DWORD nRead = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &nRead, nullptr) && nRead)
        wstrText.append(buffer, nRead / sizeof(wchar_t));
    CloseHandle(h);
    return wstrText;
}

// A copy of the loading child in a folder of its own: string files are read
// from beside the running program.
class StringFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ZTPAR_Initialize();
        m_folder = testsupport::TempPath(L"ombrel-loc-" + std::to_wstring(GetCurrentProcessId()));
        CreateDirectoryW(m_folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((agentdrv::OwnModuleDir() + L"loc_child.exe").c_str(), Path(L"loc_child.exe").c_str(),
                              FALSE));
    }
    void TearDown() override {
        for (const std::wstring& wstrName : m_names)
            DeleteFileW(Path(wstrName).c_str());
        DeleteFileW(Path(L"loc_child.exe").c_str());
        DeleteFileW(Path(L"out.txt").c_str());
        RemoveDirectoryW(m_folder.c_str());
        ZTPAR_Deinitialize();
    }
    std::wstring Path(const std::wstring& wstrName) const { return m_folder + L"\\" + wstrName; }
    void Add(const std::wstring& wstrName) { m_names.push_back(wstrName); }

    // The translations the child gives for the texts, one per line, then its
    // caught-error lines.
    std::wstring Run(const std::wstring& wstrTexts) {
        agentdrv::ChildProcess child(Path(L"loc_child.exe"), {.arguments = L"load " + agentdrv::QuoteArgument(Path(L"out.txt")) + L" " + wstrTexts});
        EXPECT_EQ(std::optional<DWORD>(0), child.Wait(60000));
        return ReadWide(Path(L"out.txt"));
    }

    std::wstring m_folder;
    std::vector<std::wstring> m_names;
};

TEST_F(StringFolder, TranslationsComeFromEveryFileTheLaterListedWinning) {
    Add(L"a.pxloc");
    Add(L"b.pxloc");
    ASSERT_TRUE(WriteStringFile(Path(L"a.pxloc"), {{L"hello", L"A-hello"}, {L"both", L"A-both"}, {L"number", nullptr}},
                                ZTPAR_SF_BINARY));
    ASSERT_TRUE(WriteStringFile(Path(L"b.pxloc"), {{L"both", L"B-both"}}, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS));
    // The system's listing order decides; Wine sorts by name.
    std::vector<std::wstring> listed;
    ZTSTD_GetFilesByMask(Path(L"*.pxloc"), listed);
    ASSERT_EQ(2u, listed.size());
    const std::wstring wstrWinner = listed.back() == L"a.pxloc" ? L"A-both" : L"B-both";
    EXPECT_EQ(L"A-hello\n" + wstrWinner + L"\n\nunknown\n", Run(L"hello both number unknown"));
}

TEST_F(StringFolder, ACorruptFileIsSkippedWithBothTraceLines) {
    Add(L"good.pxloc");
    Add(L"bad.pxloc");
    ASSERT_TRUE(WriteStringFile(Path(L"good.pxloc"), {{L"hello", L"Hallo"}}, ZTPAR_SF_BINARY));
    const char szTruncated[] = "<!--ZTPARBIN -->\x1c\0\0\0\x01\0\0\0\x01\0\0\0\x05\0\0\0";
    ASSERT_TRUE(WriteBytes(Path(L"bad.pxloc"), szTruncated, sizeof(szTruncated) - 1));
    EXPECT_EQ(L"Hallo\ncaught 5\ncaught 1\n", Run(L"hello"));
}

TEST_F(StringFolder, NoFilesLeaveTextsAsTheyAre) { EXPECT_EQ(L"hello\n", Run(L"hello")); }

TEST(LoadStringsOutsideTheRun, StopsTheProcess) {
    EXPECT_EQ(std::optional<DWORD>(1), agentdrv::RunToExit(L"loc_child.exe", L"unstarted", 60000));
}

}  // namespace
