// The blocking-applications dialog (mode 2) as the agent sees it: the
// request's texts and table in a real window, and the button pressed as the
// full exit code.
#include "support/temp_path.h"
#include "support/trace_level_key.h"
#include "ombrel_run.h"
#include "rovik/ombrel/blockingdlg_res.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/file_text.h"
#include "tests/driver/input.h"
#include "tests/driver/remote_list_view.h"
#include "tests/driver/request.h"
#include "tests/driver/window_probe.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include "screenshot.h"
#include "std/base/ztunique.h"
#include "std/hstd/ztlocstrings.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "std/rpt/ztreport.h"

#include <memory>

using namespace agentdrv;
using namespace agentdrv::test;

namespace {

// Closes a row in ZTRVK_PMBP_PROCBLOCK: the cells before it, back to the previous one, belong to
// the same row.
constexpr wchar_t kEnd[] = L"*~?";

using Cells = std::vector<std::wstring>;
using Rows = std::vector<std::vector<std::wstring>>;

// The texts of a complete mode-2 request.
struct BlockingTexts {
    const wchar_t* szwCaption;
    const wchar_t* szwHeadCaption;
    const wchar_t* szwHeadDesc;
    const wchar_t* szwRetry;
    const wchar_t* szwIgnore;
    const wchar_t* szwCancel;
    std::vector<std::wstring> vecColumns;
    // A flat list: the cells of one row in column order, then kEnd, then the next row.
    std::vector<std::wstring> vecProcesses;
};

// Stores the mode and the eight values the dialog reads. Tests call it through BlockingRequest and
// then overwrite or delete single values, so a failure can be put down to that one change.
void WriteBlockingRequest(Request& request, const BlockingTexts& texts) {
    request.SetDword(L"ZTRVK_MSG_MODE", 2)
        .SetString(L"ZTRVK_PMBP_CAPTION", texts.szwCaption)
        .SetString(L"ZTRVK_PMBP_HEADCAPT", texts.szwHeadCaption)
        .SetString(L"ZTRVK_PMBP_HEADDESC", texts.szwHeadDesc)
        .SetString(L"ZTRVK_PMBP_RETRYBTN", texts.szwRetry)
        .SetString(L"ZTRVK_PMBP_IGNOREBTN", texts.szwIgnore)
        .SetString(L"ZTRVK_PMBP_CANCELBTN", texts.szwCancel)
        .SetMultiString(L"ZTRVK_PMBP_COLUMNHDR", texts.vecColumns)
        .SetMultiString(L"ZTRVK_PMBP_PROCBLOCK", texts.vecProcesses);
}

// A complete mode-2 request; tests change single values.
struct BlockingRequest {
    Request request;
    // The rows are out of order on purpose. Request order would show Zeta, alpha, Beta and a
    // case-sensitive sort Beta, Zeta, alpha, so the expected alpha, Beta, Zeta can come from
    // neither.
    BlockingRequest() {
        WriteBlockingRequest(request, {L"Patch for Office", L"Close these programs",
                                       L"They hold files the patch replaces:", L"&Try again", L"Go on", L"Stop",
                                       {L"Application", L"Pid", L"User"},
                                       {L"Zeta.exe", L"3", L"carol", kEnd,    //
                                        L"alpha.exe", L"1", L"alice", kEnd,  //
                                        L"Beta.exe", L"2", L"bob", kEnd}});
    }
};

using RunningDialog = RunningOmbrel;


// The widths of every column of the dialog's list.
std::vector<int> ColumnWidths(HWND window) {
    // The list belongs to the child process, so its columns are read through RemoteListView. The
    // result is empty when the list has no columns.
    RemoteListView list(Control(window, IDC_BLOCKING_LIST).hwnd);
    std::vector<int> widths;
    for (int column = 0; column < list.ColumnCount(); ++column) widths.push_back(list.ColumnWidth(column));
    return widths;
}

}  // namespace

TEST(BlockingDialog, ShowsTheRequestTextsAndTableSortedTopMost) {
    BlockingRequest r;
    RunningDialog dialog(r.request);
    // An assertion, not an expectation: without a window the checks below have nothing to ask.
    ASSERT_NE(nullptr, dialog.window);

    EXPECT_EQ(L"Patch for Office", WindowText(dialog.window));
    ExpectTexts(dialog.window, {
         {IDC_BLOCKING_HEADCAPT, L"Close these programs"},
         {IDC_BLOCKING_HEADDESC, L"They hold files the patch replaces:"},
         {IDRETRY, L"&Try again"},
         {IDIGNORE, L"Go on"},
         {IDCANCEL, L"Stop"}});
    EXPECT_TRUE(DescribeWindow(dialog.window).exStyle & WS_EX_TOPMOST);

    const ControlInfo listInfo = Control(dialog.window, IDC_BLOCKING_LIST);
    EXPECT_EQ(L"SysListView32", listInfo.className);
    const LONG wanted = LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | LVS_SHAREIMAGELISTS | WS_TABSTOP;
    // Masked with the wanted bits, so further styles on the control do not fail the test.
    EXPECT_EQ(wanted, listInfo.style & wanted);
    // Wine's list view draws the template's border as a client edge.
    EXPECT_TRUE((listInfo.style & WS_BORDER) || (listInfo.exStyle & WS_EX_CLIENTEDGE)) << std::hex << listInfo.exStyle;
    // Compared as a whole, unlike the plain style above: one extended bit more or less fails.
    EXPECT_EQ(0x14422u, SendMessageW(listInfo.hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));

    RemoteListView list(listInfo.hwnd);
    EXPECT_EQ((Cells{L"Application", L"Pid", L"User"}),
              (Cells{list.ColumnText(0), list.ColumnText(1), list.ColumnText(2)}));
    // 410 pixels shared by three columns give 136.67, cut down to 136.
    EXPECT_EQ((std::vector<int>{136, 136, 136}), ColumnWidths(dialog.window));
    // Sorted by the first cell, case-insensitively; each row keeps its own sub-items.
    EXPECT_EQ((Rows{{L"alpha.exe", L"1", L"alice"}, {L"Beta.exe", L"2", L"bob"}, {L"Zeta.exe", L"3", L"carol"}}),
              list.Rows());

    PressButton(dialog.window, IDRETRY, PressWay::Click);
    // The exit code is the Windows id of the pressed button, here IDRETRY, which is 4.
    EXPECT_EQ(std::optional<DWORD>(4), dialog.ExitCode());
}

TEST(BlockingDialog, ColumnsShareFourHundredTenPixels) {
    // Pairs of column count and expected width, the whole part of 410 / count. Seven columns get
    // 58 each, 406 together; the remaining 4 pixels go to no column.
    const std::vector<std::pair<size_t, int>> cases = {{1, 410}, {2, 205}, {3, 136}, {4, 102}, {7, 58}};
    for (const auto& [nColumns, nWidth] : cases) {
        SCOPED_TRACE(nColumns);
        BlockingRequest r;
        // Replaces the headers alone. The rows keep their three cells, so the cases also run with
        // fewer columns than cells (1 and 2) and with more (4 and 7).
        r.request.SetMultiString(L"ZTRVK_PMBP_COLUMNHDR", Cells(nColumns, L"Column"));
        RunningDialog dialog(r.request);
        ASSERT_NE(nullptr, dialog.window);
        EXPECT_EQ(std::vector<int>(nColumns, nWidth), ColumnWidths(dialog.window));
        PressButton(dialog.window, IDCANCEL, PressWay::Click);
        EXPECT_EQ(std::optional<DWORD>(2), dialog.ExitCode());
    }
}

TEST(BlockingDialog, RowsFromTheCellsAsTheAgentCutsThem) {
    struct Case {
        const char* what;
        Cells cells;
        Rows rows;  // as the list shows them, two columns each
    };
    // The expected rows are in sorted order, not in that of the cells. In the second case "b" is
    // closed by the first end, the next end closes a row without cells, which is dropped, and "a"
    // is closed by the end of the list. A short row leaves its second cell empty, and cells beyond
    // the second column are lost.
    const std::vector<Case> cases = {
        {"two rows", {L"a", L"b", kEnd, L"c", L"d", kEnd}, {{L"a", L"b"}, {L"c", L"d"}}},
        {"an empty row is not shown", {L"b", kEnd, kEnd, L"a"}, {{L"a", L""}, {L"b", L""}}},
        {"a last row without its end", {L"b", L"1", kEnd, L"a", L"2"}, {{L"a", L"2"}, {L"b", L"1"}}},
        {"extra cells have no column", {L"a", L"1", L"x", L"y", kEnd}, {{L"a", L"1"}}},
        {"a row of one cell", {L"a", kEnd, L"b", L"2", kEnd}, {{L"a", L""}, {L"b", L"2"}}},
        {"empty list", {}, {}},
        {"ends only", {kEnd, kEnd}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockingRequest r;
        // Two headers for all cases, so a row of one cell is too short and one of four cells too
        // long.
        r.request.SetMultiString(L"ZTRVK_PMBP_COLUMNHDR", {L"Name", L"Pid"});
        r.request.SetMultiString(L"ZTRVK_PMBP_PROCBLOCK", c.cells);
        RunningDialog dialog(r.request);
        ASSERT_NE(nullptr, dialog.window);
        EXPECT_EQ(c.rows, RemoteListView(Control(dialog.window, IDC_BLOCKING_LIST).hwnd).Rows());
        PressButton(dialog.window, IDIGNORE, PressWay::Click);
        // IDIGNORE is 5. The press also shows that the dialog still answers when its list is
        // empty.
        EXPECT_EQ(std::optional<DWORD>(5), dialog.ExitCode());
    }
}

// Every text is set as the request has it, the empty ones too.
TEST(BlockingDialog, EmptyTextsReplaceTheTemplateTexts) {
    BlockingRequest r;
    // The values are written as REG_SZ with a size of 0, so there is not even a terminating null
    // to read. The agent has to take this as an empty text and not as a missing value, which would
    // end the run without a window.
    for (const wchar_t* name : {L"ZTRVK_PMBP_CAPTION", L"ZTRVK_PMBP_HEADCAPT", L"ZTRVK_PMBP_HEADDESC",
                                L"ZTRVK_PMBP_RETRYBTN", L"ZTRVK_PMBP_IGNOREBTN", L"ZTRVK_PMBP_CANCELBTN"})
        r.request.SetRaw(name, REG_SZ, "", 0);
    RunningDialog dialog(r.request);
    ASSERT_NE(nullptr, dialog.window);
    EXPECT_EQ(L"", WindowText(dialog.window));
    // A text that was skipped because it is empty would leave the template's own text here.
    for (int id : {IDC_BLOCKING_HEADCAPT, IDC_BLOCKING_HEADDESC, IDRETRY, IDIGNORE, IDCANCEL}) EXPECT_EQ(L"", Text(dialog.window, id)) << id;
    PressButton(dialog.window, IDCANCEL, PressWay::Click);
    EXPECT_EQ(std::optional<DWORD>(2), dialog.ExitCode());
}

// Without column headers the width has no value; the dialog still shows.
TEST(BlockingDialog, NoColumnHeadersStillShowsTheDialog) {
    BlockingRequest r;
    // The value stays in the request as an empty list. Deleting it is another case, which ends the
    // run without a window. The three process rows remain, though there is no column to show them
    // in.
    r.request.SetMultiString(L"ZTRVK_PMBP_COLUMNHDR", {});
    RunningDialog dialog(r.request);
    ASSERT_NE(nullptr, dialog.window);
    EXPECT_TRUE(ColumnWidths(dialog.window).empty());
    PressButton(dialog.window, IDRETRY, PressWay::Click);
    EXPECT_EQ(std::optional<DWORD>(4), dialog.ExitCode());
}

// A value missing or of the wrong type: nothing shows, the run ends with 0.
TEST(BlockingDialog, UnreadableRequestEndsWithoutAWindow) {
    struct Case {
        const char* what;
        std::wstring name;
        // False leaves the value missing; true puts it back with a type the agent does not expect.
        bool wrongType;
    };
    const std::vector<Case> cases = {
        {"PROCBLOCK missing", L"ZTRVK_PMBP_PROCBLOCK", false},
        {"PROCBLOCK a string", L"ZTRVK_PMBP_PROCBLOCK", true},
        {"COLUMNHDR missing", L"ZTRVK_PMBP_COLUMNHDR", false},
        {"CAPTION missing", L"ZTRVK_PMBP_CAPTION", false},
        {"CANCELBTN a list", L"ZTRVK_PMBP_CANCELBTN", true},
    };
    for (const Case& c : cases) {
        BlockingRequest r;
        // Deleted in either case; the wrong type is then written as a new value.
        r.request.DeleteValue(c.name);
        if (c.wrongType) {
            // The wrong type depends on the value: the process list becomes a string, other names
            // become a list. A case for the column headers with a wrong type would need the string
            // branch too, as a list is their right type.
            if (c.name == L"ZTRVK_PMBP_PROCBLOCK")
                r.request.SetString(c.name, L"a");
            else
                r.request.SetMultiString(c.name, {L"a"});
        }
        // Started directly and not through RunningDialog, since here no window may come. The GUIID
        // argument tells the child which request to read.
        ChildProcess child(OmbrelPath(), {.arguments = L"GUIID=" + r.request.Id()});
        EXPECT_TRUE(NoWindowWithin(child, kExitTimeoutMs)) << c.what;
        // No button gives 0 (they give 4, 5 and 2), so a run that showed nothing can be told from
        // an answer.
        EXPECT_EQ(std::optional<DWORD>(0), child.Wait(kExitTimeoutMs)) << c.what;
    }
}

namespace {

// A folder of its own as the child's temporary root, removed with its log.
class ScopedTempRoot {
public:
    ScopedTempRoot() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        m_root = testsupport::TempPath(L"ombrel-blocking-" + std::to_wstring(GetCurrentProcessId()));
        CreateDirectoryW(m_root.c_str(), nullptr);
        // A run that broke off may have left its log here, and its lines could satisfy a later
        // search.
        DeleteFileW(LogPath().c_str());
    }
    ~ScopedTempRoot() {
        DeleteFileW(LogPath().c_str());
        // Removes the folder only when it is empty. Whatever a test puts inside must be gone by
        // then, so a TranslatedCopy is declared after its root and thus destroyed before it.
        RemoveDirectoryW(m_root.c_str());
    }
    // A second object for the same folder would delete it while the first still uses it.
    ScopedTempRoot(const ScopedTempRoot&) = delete;
    ScopedTempRoot& operator=(const ScopedTempRoot&) = delete;
    const std::wstring& Root() const { return m_root; }
    std::wstring LogPath() const { return m_root + L"\\$ombrel.log"; }

    std::string ReadLog() const { return ReadFileBytes(LogPath()); }

private:
    std::wstring m_root;
};

}  // namespace

// An unreadable request leaves its trace: the caught error at level 5 with
// the reader's position, and the report through the global reporter.
TEST(BlockingDialog, UnreadableRequestIsTracedAndReported_Serial) {
    ScopedTempRoot temp;
    // The first line looked for below is traced at level 5, so a lower level would leave it out of
    // the log.
    testsupport::ScopedTraceLevel level(5);
    ASSERT_TRUE(level.IsSet());

    BlockingRequest r;
    r.request.DeleteValue(L"ZTRVK_PMBP_PROCBLOCK");
    // Windows looks at TMP before TEMP when it picks the temporary folder. Both point to the
    // test's folder, so a TMP inherited from the test run cannot win.
    ChildProcess child(OmbrelPath(), {.arguments = L"GUIID=" + r.request.Id(),
                                      .environment = {{L"TMP", temp.Root()}, {L"TEMP", temp.Root()}}});
    EXPECT_EQ(std::optional<DWORD>(0), child.Wait(kExitTimeoutMs));

    const std::string log = temp.ReadLog();
    // Stops here when there is no log, as the searches below would merely repeat the failure.
    ASSERT_FALSE(log.empty()) << "no $ombrel.log";
    EXPECT_NE(std::string::npos, log.find("L5 ombrel: #1, Error was caught in COmbrelApp::InitInstance")) << log;
    // The number after the @ is part of the searched text, so this line has to follow when the
    // reader reports another position.
    EXPECT_NE(std::string::npos, log.find("include\\common/vapm/vapm_procblock@248")) << log;
    EXPECT_NE(std::string::npos, log.find("L2 ombrel: Could not display blocking processes info. #")) << log;
}

namespace {

// A copy of the program in a folder of its own, with a string file beside it
// that translates the technical part of an error's description.
// How the string file beside the copy is stored.
enum class StringFileForm { Binary, CompactXml, NodeXml, NodeXmlWrongChecksum };

// The constructor does the whole preparation and notes whether the copy and the string file were
// written. It does not fail by itself, so tests ask IsReady before they start the copy; otherwise
// a missing file would look like a wrong translation.
class TranslatedCopy {
public:
    TranslatedCopy(const std::wstring& wstrFolder, StringFileForm form = StringFileForm::Binary)
        : m_folder(wstrFolder) {
        // Creates the last folder of the path alone, so the parent must exist already; the tests
        // pass a folder below a ScopedTempRoot.
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_copied = CopyFileW(OmbrelPath().c_str(), Exe().c_str(), FALSE) != FALSE;
        ZTPAR_Initialize();
        ZTSTD::CPointer<ZTPAR::Params> pParams;
        ZTPAR_CreateParams(&pParams);
        ZTSTD::CPointer<ZTPAR::StringValue> pText;
        // Uses the same five placeholders as the English text, so the program's values fit into
        // either.
        const wchar_t* szwText = L"Fehlerinformation: %1/%2 (%3), %4, %5";
        ZTPAR::CreateValue(szwText, &pText);
        // The entry is found by a key made from the English text. If the program's wording changes
        // and this line does not, the key no longer matches and the details stay in English.
        const std::string strKey = ZTSTD::LocalizationKey(L"Error information: %1/%2 (%3), %4, %5");
        pParams->AddValue(std::wstring(strKey.begin(), strKey.end()).c_str(), pText);
        std::vector<char> bytes;
        if (form == StringFileForm::Binary || form == StringFileForm::CompactXml) {
            ZTPAR::CMemoryWriteStream stream;
            // Both forms are compressed and differ in the binary flag alone; without it the
            // container is written as compact XML.
            const ZTPAR::SerFormat format{
                12, 1, (form == StringFileForm::Binary ? ZTPAR_SF_BINARY : 0u) | ZTPAR_SF_COMPRESS};
            ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
            bytes.resize(stream.GetLength());
            stream.CopyTo(bytes.data(), stream.GetLength());
        } else {
            // The node variant, with the checksum of the container's binary form.
            const ZTPAR::SerFormat binary{12, 1, ZTPAR_SF_BINARY};
            uint32_t nCrc = 0;
            // No stream is passed, as this pass is wanted for its checksum and not for its bytes.
            ZTPAR_SerializeToStream(nullptr, &binary, pParams, &nCrc);
            // Flips a single bit, so the value surely differs from the right one while the
            // document stays well formed.
            if (form == StringFileForm::NodeXmlWrongChecksum)
                nCrc ^= 0x10;
            const std::wstring wstrText(szwText);
            // The document is put together by hand, since the serializer is used here for the
            // other forms. The text is narrowed character by character, which gives valid UTF-8
            // because it is plain ASCII, and it holds no character that XML would need escaped.
            // The checksum is written as a signed number: 0xFFFFFFFF would appear as -1.
            const std::string strDocument =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root"
                " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:param=\"urn:translations\""
                " xsi:type=\"param:params\"><node><item><name>" + strKey +
                "</name><value><data xsi:type=\"xsd:wstring\">" + std::string(wstrText.begin(), wstrText.end()) +
                "</data></value></item></node><checksum>" + std::to_string(static_cast<int32_t>(nCrc)) +
                "</checksum></root>";
            bytes.assign(strDocument.begin(), strDocument.end());
        }
        // The container and its text are given back before the module is shut down. Left to their
        // destructors, they would be released at the end of the constructor, after
        // ZTPAR_Deinitialize.
        pText.Release();
        pParams.Release();
        ZTPAR_Deinitialize();
        // Opened without sharing, so the copy could not read the file while this handle is open.
        // The owner closes it at the end of the constructor, before a test can start the copy.
        const ZTSTD::UniqueFileHandle file(
            CreateFileW(StringFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD dwWritten = 0;
        // The handle is checked first, and the byte count last, so a file cut short does not count
        // as written.
        m_written = file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr) &&
                    dwWritten == bytes.size();
    }
    ~TranslatedCopy() {
        // The files go before the folder, which can be removed only when empty. A test may have
        // deleted the string file already; the failed call is then ignored.
        DeleteFileW(StringFile().c_str());
        DeleteFileW(Exe().c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    TranslatedCopy(const TranslatedCopy&) = delete;
    TranslatedCopy& operator=(const TranslatedCopy&) = delete;
    bool IsReady() const { return m_copied && m_written; }
    std::wstring Exe() const { return m_folder + L"\\ombrel.exe"; }
    std::wstring StringFile() const { return m_folder + L"\\de.pxloc"; }

private:
    std::wstring m_folder;
    bool m_copied = false;
    bool m_written = false;
};

std::string Utf8Marker() {
    // The log is searched as bytes, so the wide marker is narrowed character by character, which
    // is right as long as it is plain ASCII.
    const std::wstring wstrMarker = ZTSTD_REPORT_DATA_MARKER;
    return std::string(wstrMarker.begin(), wstrMarker.end());
}

}  // namespace

namespace {

// The start of the failure report's technical part that the copy traced for
// a blocking request without its list.
std::string FailureReportDetails(const TranslatedCopy& copy, ScopedTempRoot& temp) {
    // Tests call this repeatedly with the same root, and find takes the first match, so a report
    // from the run before would be read again.
    DeleteFileW(temp.LogPath().c_str());
    BlockingRequest r;
    r.request.DeleteValue(L"ZTRVK_PMBP_PROCBLOCK");
    ChildProcess child(copy.Exe(), {.arguments = L"GUIID=" + r.request.Id(),
                                    .environment = {{L"TMP", temp.Root()}, {L"TEMP", temp.Root()}}});
    EXPECT_EQ(std::optional<DWORD>(0), child.Wait(kExitTimeoutMs));
    const std::string log = temp.ReadLog();
    const size_t nReport = log.find("L2 ombrel: Could not display blocking processes info. #");
    // The search starts at the report, so a marker in an earlier line is not taken for this one.
    // Without a report, npos is passed on and handled as a missing marker.
    const size_t nMarker = nReport == std::string::npos ? nReport : log.find(Utf8Marker(), nReport);
    if (nMarker == std::string::npos) {
        ADD_FAILURE() << log;
        // The empty result fails the caller's comparison too, without a substr beyond the end of
        // the log.
        return {};
    }
    // 40 characters are enough, as both expected openings are 19 long; the rest shows up in a
    // failure message.
    return log.substr(nMarker + Utf8Marker().size(), 40);
}

}  // namespace

// The report's technical part comes after the data marker, translated by a
// string file beside the program, in English without one.
TEST(BlockingDialog, FailureReportTranslatesItsDetails_Serial) {
    ScopedTempRoot temp;
    testsupport::ScopedTraceLevel level(5);
    ASSERT_TRUE(level.IsSet());
    // Declared after temp so that its folder is gone when temp removes the root.
    TranslatedCopy copy(temp.Root() + L"\\copy");
    ASSERT_TRUE(copy.IsReady());

    // The translated run must come first: the second deletes the string file, and nothing in the
    // loop writes it again.
    for (const bool bTranslated : {true, false}) {
        SCOPED_TRACE(bTranslated ? "beside a string file" : "without one");
        if (!bTranslated) DeleteFileW(copy.StringFile().c_str());
        const std::string strDetails = FailureReportDetails(copy, temp);
        // Position 0 is demanded: the text has to follow the marker at once and not just occur
        // somewhere later.
        EXPECT_EQ(0u, strDetails.find(bTranslated ? "Fehlerinformation: " : "Error information: ")) << strDetails;
    }
}

// String files in the XML form translate as well; one whose checksum does
// not match is skipped, and the request runs as before.
TEST(BlockingDialog, StringFilesInTheXmlFormTranslate_Serial) {
    ScopedTempRoot temp;
    testsupport::ScopedTraceLevel level(5);
    ASSERT_TRUE(level.IsSet());
    const struct {
        StringFileForm form;
        const char* szName;
        const char* szExpected;
    } rows[] = {
        {StringFileForm::CompactXml, "compact, compressed", "Fehlerinformation: "},
        {StringFileForm::NodeXml, "node variant with its checksum", "Fehlerinformation: "},
        {StringFileForm::NodeXmlWrongChecksum, "node variant, wrong checksum", "Error information: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szName);
        // A new copy per row in the same folder. The previous one is destroyed at the end of its
        // turn, so no string file of another form is left to be read.
        TranslatedCopy copy(temp.Root() + L"\\copy", row.form);
        ASSERT_TRUE(copy.IsReady());
        const std::string strDetails = FailureReportDetails(copy, temp);
        EXPECT_EQ(0u, strDetails.find(row.szExpected)) << strDetails;
    }
}

namespace {

struct Press {
    int button;
    DWORD code;
};
// The codes are written as numbers and not taken from the ids, although they agree, because the
// exit code is what the caller of the program sees.
constexpr Press kPresses[] = {{IDRETRY, 4}, {IDIGNORE, 5}, {IDCANCEL, 2}};

// A press ends the dialog, so each call starts one of its own with a fresh request. The trace
// names the way and the button, as the loops that call this would otherwise not show which pair
// failed.
void ExpectPressGives(PressWay way, const Press& press) {
    SCOPED_TRACE(::testing::Message() << PressWayName(way) << " on " << press.button);
    BlockingRequest r;
    RunningDialog dialog(r.request);
    ASSERT_NE(nullptr, dialog.window);
    PressButton(dialog.window, press.button, way);
    EXPECT_EQ(std::optional<DWORD>(press.code), dialog.ExitCode());
}

// Takes a plain function pointer, which also accepts a lambda as long as it captures nothing. The
// function ends the dialog by its window alone.
void ExpectEndingGives(const char* what, void (*end)(HWND), DWORD code) {
    SCOPED_TRACE(what);
    BlockingRequest r;
    RunningDialog dialog(r.request);
    ASSERT_NE(nullptr, dialog.window);
    end(dialog.window);
    EXPECT_EQ(std::optional<DWORD>(code), dialog.ExitCode());
}

}  // namespace

TEST(BlockingDialog, EachButtonGivesItsCodeByClickCommandAndKeyboard) {
    // Four ways times three buttons make twelve dialogs. The real mouse is left to a serial test
    // of its own.
    for (PressWay way : {PressWay::Click, PressWay::Command, PressWay::Keyboard, PressWay::Enter})
        for (const Press& press : kPresses) ExpectPressGives(way, press);
}

TEST(BlockingDialog, EscapeAndCloseGiveCancel) {
    // The three ways to dismiss the window share code 2, that of IDCANCEL, so they cannot be told
    // from a press on the Cancel button.
    ExpectEndingGives("Esc", PressEscape, 2);
    ExpectEndingGives("WM_CLOSE", PostClose, 2);
    ExpectEndingGives("SC_CLOSE", PostCloseCommand, 2);
}

// The standard OK command keeps its meaning, the help command does nothing,
// and a withdrawn request does not end the dialog.
TEST(BlockingDialog, OkHelpAndWithdrawal) {
    // The command is posted directly, as none of the three buttons sends IDOK. Its id, 1, becomes
    // the exit code.
    ExpectEndingGives("IDOK", [](HWND window) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, 1);

    constexpr WPARAM kHelpCommand = 0xE146;
    BlockingRequest r;
    RunningDialog dialog(r.request);
    ASSERT_NE(nullptr, dialog.window);
    // Posted and not sent, so the dialog handles it in its own time; the wait below covers this
    // command as well as the withdrawal.
    PostMessageW(dialog.window, WM_COMMAND, kHelpCommand, 0);
    r.request.Withdraw();
    // The message dialog would have noticed the withdrawal by now.
    EXPECT_FALSE(WaitWindowGone(dialog.window, 3000));
    EXPECT_FALSE(dialog.child.HasExited());
    // The press shows that the dialog still works after both events and gives its usual code, not
    // just that its window is still there.
    PressButton(dialog.window, IDRETRY, PressWay::Click);
    EXPECT_EQ(std::optional<DWORD>(4), dialog.ExitCode());
}

TEST(BlockingDialog, EachButtonGivesItsCodeByRealMouse_Serial) {
    // Real mouse input goes to whatever window lies under the pointer, so another test's window
    // could catch the click; hence the serial run.
    for (const Press& press : kPresses) ExpectPressGives(PressWay::MouseInput, press);
    ExpectEndingGives("close box", ClickCloseBox, 2);
}

// What the user sees, for the README: build/screenshots/blocking.bmp.
TEST(BlockingDialog, Screenshot_Serial) {
    Request request;
    // Fills a plain Request with its own texts, since the picture should show realistic ones and
    // not those of BlockingRequest. The list will show excel.exe first, as it sorts the rows.
    WriteBlockingRequest(
        request,
        {L"Zemtrak Corvanta - patch installation",
         L"Patch installation is blocked by running applications. To continue, close them and press Retry.",
         L"The following applications are blocking the patch:", L"Retry", L"Ignore", L"Cancel",
         {L"Application", L"Process id", L"User"},
         {L"winword.exe", L"4120", L"alice", kEnd,  //
          L"excel.exe", L"3316", L"alice", kEnd,    //
          L"outlook.exe", L"2284", L"bob", kEnd}});
    RunningDialog dialog(request);
    ASSERT_NE(nullptr, dialog.window);
    EXPECT_TRUE(SaveWindowScreenshot(dialog.window, L"blocking"));
    // Pressed after the picture is saved, as it closes the window.
    PressButton(dialog.window, IDCANCEL, PressWay::Click);
    EXPECT_EQ(std::optional<DWORD>(2), dialog.ExitCode());
}
