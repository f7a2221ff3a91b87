/*
 * Checks how a request to show blocking programs travels from the registry to the dialog. A
 * request is a key under the component's MESSAGES key, holding the dialog's texts, its column
 * headers and one flat list of cells. ReadProcBlockInfo reads these values and gives the list as
 * rows, cut by the rules that the SplitProcBlockRows test pins down. The fixture writes such keys
 * under HKEY_LOCAL_MACHINE, so the tests need the right to write there. The last test compares the
 * dialog template in ombrel.exe with a table.
 */
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/vapm/vapm_procblock.h"
#include "std/base/cpointer.h"
#include "std/hstd/ztcomponentkey.h"
#include "unit/ombrel/dlgtemplate_reader.h"

namespace {

using ErrorPtr = ZTSTD::CPointer<ZTERR::Error>;
using Cells = std::vector<std::wstring>;

// A cell with exactly this text closes a row in the flat list.
constexpr wchar_t kEnd[] = L"*~?";
// The row end followed by a NUL of its own is a cell of four characters.
const std::wstring kEndAndNul(L"*~?\0", 4);

struct SplitRow {
    const char* szCase;
    size_t nColumns;
    Cells cells;
    ProcBlockRows expected;
};

// An end cell closes the current row even if it is empty: a, end, end, b gives {a}, {}, {b}. Cells
// after the last end form a row of their own, but an end in last place adds no empty row. The
// number of headers changes nothing: three cells under one column stay in one row.
TEST(SplitProcBlockRows, CutsAtEachRowEndCell)
{
    const std::vector<SplitRow> rows = {
        {"two closed rows", 2, {L"a", L"b", kEnd, L"c", L"d", kEnd}, {{L"a", L"b"}, {L"c", L"d"}}},
        {"two ends in a row give an empty row", 1, {L"a", kEnd, kEnd, L"b"}, {{L"a"}, {}, {L"b"}}},
        {"a last row without its end is kept", 2, {L"a", L"b", kEnd, L"c"}, {{L"a", L"b"}, {L"c"}}},
        {"no cells, no rows", 2, {}, {}},
        {"a single end is one empty row", 2, {kEnd}, {{}}},
        {"a leading end is an empty first row", 1, {kEnd, L"a", kEnd}, {{}, {L"a"}}},
        {"more cells than columns stay in their row", 1, {L"a", L"b", L"c", kEnd}, {{L"a", L"b", L"c"}}},
        {"no columns at all", 0, {L"a", kEnd, L"b"}, {{L"a"}, {L"b"}}},
        {"only the exact three characters end a row", 1,
         {L"*~? ", L"*~", L" *~?", L"*~?*~?", L"*?~", kEndAndNul},
         {{L"*~? ", L"*~", L" *~?", L"*~?*~?", L"*?~", kEndAndNul}}},
        {"empty cells are cells", 2, {L"", L"", kEnd, L""}, {{L"", L""}, {L""}}},
    };
    for (const SplitRow& row : rows) {
        SCOPED_TRACE(row.szCase);
        const Cells headers(row.nColumns, L"h");
        Cells cells = row.cells;
        // Starts filled, so the comparison also shows that old rows are replaced and not added to.
        ProcBlockRows result = {{L"left over"}};
        SplitProcBlockRows(headers, cells, result);
        EXPECT_EQ(row.expected, result);
    }
}

// A request key of the test's own under the requests' key, removed when the test ends.
class ProcBlockRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and tick count keep apart test programs running at the same time, and a
        // key left by an earlier run.
        m_wstrId = L"blockingdlg-unit-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
                 + std::to_wstring(::GetTickCount());
        const std::wstring wstrMessages = ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\MESSAGES";
        m_wstrPath = wstrMessages + L"\\" + m_wstrId;
        // The reader creates a missing key volatile, and with it any missing parent.
        HKEY hKey = nullptr;
        // Made without the volatile option, because the registry refuses a lasting key below a
        // volatile one and CreateKey would then fail.
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wstrMessages.c_str(), 0, nullptr, 0,
                                                   KEY_READ, nullptr, &hKey, nullptr));
        ::RegCloseKey(hKey);
    }

    // The result is not checked, since a test may end without having made the key. The path was
    // fixed in SetUp, so a test that changes m_wstrId does not change what is deleted here.
    void TearDown() override { ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrPath.c_str()); }

    // Opens the key if it is already there, so a test can write the request several times.
    void CreateKey()
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrPath.c_str(), 0, nullptr, 0,
                                                   KEY_ALL_ACCESS, nullptr, &hKey, nullptr));
        ::RegCloseKey(hKey);
    }

    // Stores the data exactly as given and adds no terminator, so a test can write zero bytes or a
    // type that does not fit.
    void SetRaw(const wchar_t* szwName, DWORD dwType, const std::wstring& wstrData)
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrPath.c_str(), 0, KEY_SET_VALUE, &hKey));
        const LONG nResult = ::RegSetValueExW(hKey, szwName, 0, dwType, reinterpret_cast<const BYTE*>(wstrData.data()),
                                              static_cast<DWORD>(wstrData.size() * sizeof(wchar_t)));
        ::RegCloseKey(hKey);
        // Checked after the key is closed, because a failing ASSERT leaves the function at once.
        ASSERT_EQ(ERROR_SUCCESS, nResult);
    }

    void SetString(const wchar_t* szwName, const std::wstring& wstrText)
    {
        // The size of a REG_SZ value includes its terminator, so the NUL is made part of the data.
        SetRaw(szwName, REG_SZ, wstrText + L'\0');
    }

    // Each string gets its NUL and the list one more. {"Name", "PID"} becomes 5 + 4 + 1 = 10
    // characters, or 20 bytes.
    void SetMulti(const wchar_t* szwName, const Cells& strings)
    {
        std::wstring wstrData;
        for (const std::wstring& wstrString : strings) wstrData += wstrString + L'\0';
        SetRaw(szwName, REG_MULTI_SZ, wstrData + L'\0');
    }

    // A complete request: every value present.
    void WriteFullRequest()
    {
        CreateKey();
        SetString(ZTRVK_PMBP_CAPTION, L"Caption");
        SetString(ZTRVK_PMBP_HEADCAPT, L"Head caption");
        SetString(ZTRVK_PMBP_HEADDESC, L"Head description");
        // The one text stored as REG_EXPAND_SZ, to show that this type is accepted and its percent
        // signs are kept.
        SetRaw(ZTRVK_PMBP_RETRYBTN, REG_EXPAND_SZ, std::wstring(L"%Retry%") + L'\0');
        SetString(ZTRVK_PMBP_IGNOREBTN, L"Ignore it");
        SetString(ZTRVK_PMBP_CANCELBTN, L"Stop");
        SetMulti(ZTRVK_PMBP_COLUMNHDR, {L"Name", L"PID"});
        SetMulti(ZTRVK_PMBP_PROCBLOCK, {L"word.exe", L"12", kEnd, L"calc.exe", L"7", kEnd});
    }

    // The error the read raised, null when it raised none.
    ErrorPtr Read(ProcBlockInfo& info, ProcBlockRows& rows)
    {
        // The framework throws errors by pointer, hence the catch by pointer; the ErrorPtr then
        // keeps the error for the caller to compare.
        try {
            ReadProcBlockInfo(m_wstrId, info, rows);
        } catch (ZTERR::Error* pError) {
            return ErrorPtr(pError);
        }
        return ErrorPtr();
    }

    std::wstring m_wstrId;
    std::wstring m_wstrPath;
};

// The error that the framework raises for a Win32 code.
ErrorPtr Win32Error(DWORD dwCode)
{
    // Raising the expected error through the framework itself gives its module, id and subcode
    // without writing them into the tests.
    try {
        ZTSTD_ThrowLastErrorCode(dwCode, "x", 1, true);
    } catch (ZTERR::Error* pError) {
        return ErrorPtr(pError);
    }
    return ErrorPtr();
}

TEST(ProcBlockKeyPath, IsTheComponentKeyOfTheProgram)
{
    EXPECT_EQ(L"Software\\ZemtrakLab\\Components\\34\\1103\\1.0.0.0", ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0"));
}

TEST_F(ProcBlockRequest, ReadsTheTextsHeadersAndRows)
{
    WriteFullRequest();
    ProcBlockInfo info;
    ProcBlockRows rows;
    ErrorPtr pError = Read(info, rows);
    // On failure the error's line is printed, which tells which value could not be read.
    ASSERT_EQ(nullptr, pError.Get()) << (pError ? pError->GetLine() : 0);
    EXPECT_EQ(L"Caption", info.wstrCaption);
    EXPECT_EQ(L"Head caption", info.wstrHeadCaption);
    EXPECT_EQ(L"Head description", info.wstrHeadDesc);
    EXPECT_EQ(L"%Retry%", info.wstrRetryBtn);  // not expanded
    EXPECT_EQ(L"Ignore it", info.wstrIgnoreBtn);
    EXPECT_EQ(L"Stop", info.wstrCancelBtn);
    EXPECT_EQ((Cells{L"Name", L"PID"}), info.vecColumnHeaders);
    EXPECT_EQ((ProcBlockRows{{L"word.exe", L"12"}, {L"calc.exe", L"7"}}), rows);
}

TEST_F(ProcBlockRequest, EmptyValuesAreNoError)
{
    WriteFullRequest();
    // Zero bytes, not even a terminator, which is a different case from an empty string with its
    // NUL.
    SetRaw(ZTRVK_PMBP_CAPTION, REG_SZ, L"");
    SetRaw(ZTRVK_PMBP_COLUMNHDR, REG_MULTI_SZ, L"");
    SetRaw(ZTRVK_PMBP_PROCBLOCK, REG_MULTI_SZ, L"");
    ProcBlockInfo info;
    // Old contents in both results show that an empty value overwrites what was there.
    info.wstrCaption = L"old";
    ProcBlockRows rows = {{L"old"}};
    ASSERT_EQ(nullptr, Read(info, rows).Get());
    EXPECT_EQ(L"", info.wstrCaption);
    EXPECT_TRUE(info.vecColumnHeaders.empty());
    EXPECT_TRUE(rows.empty());

    // An empty list written with its terminators only.
    SetRaw(ZTRVK_PMBP_PROCBLOCK, REG_MULTI_SZ, std::wstring(2, L'\0'));
    ASSERT_EQ(nullptr, Read(info, rows).Get());
    EXPECT_TRUE(rows.empty());
}

struct FailureRow {
    const wchar_t* szwValue;
    bool bWrongType;  // else the value is missing
    // The reader takes the values in a fixed order with a source line for each, so the line
    // identifies the read that failed. Moving those lines in the header means changing this table.
    int nLine;
};

TEST_F(ProcBlockRequest, EachMissingOrWrongTypedValueRaisesAtItsLine)
{
    const std::vector<FailureRow> rows = {
        {ZTRVK_PMBP_CAPTION, false, 241},   {ZTRVK_PMBP_HEADCAPT, false, 242},  {ZTRVK_PMBP_HEADDESC, false, 243},
        {ZTRVK_PMBP_RETRYBTN, false, 244},  {ZTRVK_PMBP_IGNOREBTN, false, 245}, {ZTRVK_PMBP_CANCELBTN, false, 246},
        {ZTRVK_PMBP_COLUMNHDR, false, 247}, {ZTRVK_PMBP_PROCBLOCK, false, 248}, {ZTRVK_PMBP_CAPTION, true, 241},
        {ZTRVK_PMBP_CANCELBTN, true, 246},  {ZTRVK_PMBP_COLUMNHDR, true, 247},  {ZTRVK_PMBP_PROCBLOCK, true, 248},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.nLine << (row.bWrongType ? " wrong type" : " missing"));
        // Written anew for each row, which restores the value that the row before removed or
        // replaced.
        WriteFullRequest();
        HKEY hKey = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrPath.c_str(), 0, KEY_SET_VALUE, &hKey));
        ::RegDeleteValueW(hKey, row.szwValue);
        ::RegCloseKey(hKey);
        // A string where a list belongs and a list where a string belongs.
        const bool bList = row.nLine >= 247;
        // One character and two NULs end properly both as a string and as a list, so the type is
        // the one thing wrong.
        if (row.bWrongType) SetRaw(row.szwValue, bList ? REG_SZ : REG_MULTI_SZ, std::wstring(L"x\0\0", 3));

        ProcBlockInfo info;
        ProcBlockRows rows;
        ErrorPtr pError = Read(info, rows);
        ASSERT_NE(nullptr, pError.Get());
        // A wrong type is reported as bad configuration, a missing value as file not found.
        ErrorPtr pExpected = Win32Error(row.bWrongType ? ERROR_BAD_CONFIGURATION : ERROR_FILE_NOT_FOUND);
        EXPECT_STREQ(pExpected->GetModule(), pError->GetModule());
        EXPECT_EQ(pExpected->GetId(), pError->GetId());
        EXPECT_EQ(pExpected->GetErrorSubcode(), pError->GetErrorSubcode());
        // Compared character by character, with the mixed slashes and without an extension.
        EXPECT_STREQ("include\\common/vapm/vapm_procblock", pError->GetFileName());
        EXPECT_EQ(row.nLine, pError->GetLine());
    }
}

TEST_F(ProcBlockRequest, AMissingKeyIsLeftBehindEmptyAndVolatile)
{
    ProcBlockInfo info;
    ProcBlockRows rows;
    ErrorPtr pError = Read(info, rows);
    ASSERT_NE(nullptr, pError.Get());
    // This is the line of the first value, so opening the key had succeeded and the missing
    // caption raised the error.
    EXPECT_EQ(241, pError->GetLine());  // the key was there to read from

    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrPath.c_str(), 0, KEY_ALL_ACCESS, &hKey));
    // Starts at 1, so the 0 expected below has to come from the query.
    DWORD dwValues = 1;
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dwValues,
                                                nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, dwValues);
    // Only a volatile key refuses a lasting child.
    HKEY hChild = nullptr;
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE,
              ::RegCreateKeyExW(hKey, L"child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hChild, nullptr));
    // Needed if the creation succeeds against expectation, as the handle would otherwise stay
    // open.
    if (hChild) ::RegCloseKey(hChild);
    ::RegCloseKey(hKey);
}

TEST_F(ProcBlockRequest, AKeyThatCannotBeOpenedRaisesAtTheOpen)
{
    // A request id that is no key name the registry can hold.
    m_wstrId = std::wstring(300, L'k');
    ProcBlockInfo info;
    ProcBlockRows rows;
    ErrorPtr pError = Read(info, rows);
    ASSERT_NE(nullptr, pError.Get());
    EXPECT_STREQ("include\\common/vapm/vapm_procblock", pError->GetFileName());
    // Far from 241 to 248, where the values are read: the error comes from opening the key.
    EXPECT_EQ(133, pError->GetLine());
}

}  // namespace

namespace {

// Every style bit and coordinate is compared exactly, so an edit of the dialog resource has to be
// repeated here.
TEST(BlockingDlgTemplate, Dialog131AsBuilt)
{
    const std::optional<dlgtest::DlgTemplate> dlg = dlgtest::ReadOmbrelDialogTemplate(131);
    ASSERT_TRUE(dlg.has_value()) << "ombrel.exe and its dialog 131";
    // Not visible: the dialog manager shows it once it is filled.
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), dlg->style);
    EXPECT_EQ(0u, dlg->exStyle);
    EXPECT_EQ((std::vector<short>{0, 0, 320, 220}), (std::vector<short>{dlg->x, dlg->y, dlg->cx, dlg->cy}));
    EXPECT_EQ(L"Zemtrak Corvanta", dlg->caption);
    EXPECT_EQ(8, dlg->pointSize);
    EXPECT_EQ(400, dlg->weight);
    EXPECT_EQ(L"MS Shell Dlg", dlg->typeface);

    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The order counts, because ExpectItems compares by index. The cast makes -1 into 65535, which
    // is also what its 16-bit mask leaves of a 32-bit -1. The text "#129" is an icon given by its
    // resource number.
    const std::vector<dlgtest::ExpectedItem> expected = {
        {IDCANCEL, L"Button", L"Cancel", 250, 195, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
        {IDIGNORE, L"Button", L"Ignore", 143, 195, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
        {IDRETRY, L"Button", L"Retry", 196, 195, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
        {1005, L"SysListView32", L"", 20, 68, 280, 117,
         child | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | LVS_ALIGNLEFT | LVS_SHAREIMAGELISTS | WS_BORDER
             | WS_TABSTOP},
        {1006, L"Static", L"The following applications are blocking installation patch:", 17, 33, 280, 31,
         child | WS_GROUP | SS_LEFT},
        {1007, L"Static",
         L"Patch installation is blocked by running applications. To continue patch installation, please terminate "
         L"these applications.",
         56, 5, 241, 27, child | WS_GROUP | SS_LEFT},
        {static_cast<WORD>(-1), L"Static", L"#129", 17, 5, 20, 20, child | SS_ICON},
    };
    dlgtest::ExpectItems(*dlg, expected);
}

}  // namespace
