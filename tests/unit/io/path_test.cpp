/*
 * Checks the text side of path handling, which is splitting, normalizing, name checks, the walk
 * for creating folders and MD5 digests, and then the listing of files and folders. Most tests run
 * a table of inputs through one function. The listing filters are first fed crafted find entries,
 * which allows names that no real folder could hold, and then the whole listing runs on a
 * temporary folder. Trace captures show which names were refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "std/io/ztio/ztcreatepath.h"
#include "std/io/ztlisting.h"
#include "std/io/ztmd5.h"
#include "std/io/ztpath.h"
#include "support/case_table.h"
#include "support/trace_capture.h"
#include "unit/io/io_fixture.h"

using PathTest = io_test::TempFolderTest;

namespace {
// The folder, name and extension of a path.
std::tuple<std::wstring, std::wstring, std::wstring> SplitParts(const wchar_t* szwPath) {
    // The three values differ from any expected part, so a part that the function leaves unwritten
    // shows up instead of passing as empty.
    std::wstring wstrFolder = L"x", wstrName = L"y", wstrExtension = L"z";
    ZTSTD_SplitPath(szwPath, wstrFolder, wstrName, wstrExtension);
    return {wstrFolder, wstrName, wstrExtension};
}
}  // namespace

// The folder keeps its last separator and the extension its dot, so the three parts put together
// give the path again. Only the last dot counts: a.tar.gz splits into a.tar and .gz, while
// .profile is all extension with an empty name.
TEST(SplitPath, Table) {
    using Parts = std::tuple<const wchar_t*, const wchar_t*, const wchar_t*>;
    testsupport::ExpectEachMapsTo<const wchar_t*, Parts>(SplitParts, {
        {L"C:\\dir\\a.tar.gz", {L"C:\\dir\\", L"a.tar", L".gz"}},
        {L"name", {L"", L"name", L""}},
        {L"name.txt", {L"", L"name", L".txt"}},
        {L"\\\\srv\\share\\f.x", {L"\\\\srv\\share\\", L"f", L".x"}},
        {L"C:\\home\\.profile", {L"C:\\home\\", L"", L".profile"}},
        {L"C:/mixed\\sep/file", {L"C:/mixed\\sep/", L"file", L""}},
    });
    // A bare server, a path ending in a separator or in dots, and the empty
    // path are all folder.
    for (const wchar_t* szwPath : {L"\\", L"\\\\srv", L"//srv", L"dir\\..", L"dir/.", L"C:\\dir\\", L""})
        EXPECT_EQ(std::make_tuple(std::wstring(szwPath), std::wstring(), std::wstring()), SplitParts(szwPath))
            << szwPath;
}

// Every run of separators becomes one backslash, also at the start, so a server path loses one of
// its two and the result serves for comparing, not for opening. A separator at the end stays, and
// letters outside ASCII are raised too.
TEST(NormalizePath, UpperCaseSingleBackslashes) {
    testsupport::ExpectEachMapsTo(ZTSTD_IO::NormalizePath, {
        {L"c:/Dir\\\\sub//File.txt", L"C:\\DIR\\SUB\\FILE.TXT"},
        {L"\\\\server\\share", L"\\SERVER\\SHARE"},
        {L"a\\/\\b\\", L"A\\B\\"},
        {L"\u00e4bc", L"\u00c4BC"},
    });
    // A null and an empty path raise the same error; neither normalizes to an empty text.
    EXPECT_EQ(1187, io_test::Catch([] { ZTSTD_IO::NormalizePath(nullptr); }).nCode);
    EXPECT_EQ(1187, io_test::Catch([] { ZTSTD_IO::NormalizePath(L""); }).nCode);
}

// The question mark of the long path prefix is accepted only at the very start; the same
// characters after an "x" make the name invalid.
TEST(CheckFsObjectName, InvalidCharactersAfterTheLongPathPrefix) {
    testsupport::ExpectEachMapsTo<const wchar_t*, bool>(ZTSTD::CheckFsObjectName, {
        {L"file.txt", true},        {L"\\\\?\\C:\\dir\\file", true}, {L"\\\\?\\C:\\a?b", false},
        {L"a*b", false},            {L"q?", false},                  {L"say\"hi\"", false},
        {L"<tag>", false},          {L"a>b", false},                 {L"C:\\dir\\sub", true},
        {L"x\\\\?\\y", false},
    });
    TraceCapture capture(1);
    ZTSTD::CheckFsObjectName(L"\\\\?\\C:\\bad*");
    const auto lines = capture.StartingWith(L"%hs: invalid FS object name '%ls'");
    ASSERT_EQ(1u, lines.size());
    // The trace shows the name without its prefix, which was cut off before the check.
    EXPECT_EQ(L"C:\\bad*", lines[0].vecTexts[1]);
}

TEST(CreatePathWalk, PrefixesToTestAndCreate) {
    const auto prefixes = [](const wchar_t* szwPath) {
        std::vector<std::wstring> vecGot;
        const std::wstring wstrPath = szwPath;
        // The walk gives end positions, not texts: for C:\a\b they are 4 and 6. A doubled
        // separator gives no extra stop, and a trailing one is not part of the last prefix.
        for (size_t nEnd : ZTSTD_IO::CreatePathPrefixes(wstrPath))
            vecGot.push_back(wstrPath.substr(0, nEnd));
        return vecGot;
    };
    testsupport::ExpectEachMapsTo<const wchar_t*, std::vector<std::wstring>>(prefixes, {
        {L"C:\\a\\b\\c", {L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\c"}},
        {L"C:\\a\\\\b", {L"C:\\a", L"C:\\a\\\\b"}},
        {L"C:\\a\\b\\", {L"C:\\a", L"C:\\a\\b"}},
        {L"C:/a/b", {L"C:/a", L"C:/a/b"}},
        {L"\\a\\b", {L"\\a", L"\\a\\b"}},
        {L"rel\\dir", {L"rel", L"rel\\dir"}},
        {L"\\\\srv\\share\\dir", {L"\\\\srv\\share\\dir"}},
        {L"\\\\srv\\share\\dir\\sub", {L"\\\\srv\\share\\dir", L"\\\\srv\\share\\dir\\sub"}},
        {L"\\\\srv\\\\share\\dir", {L"\\\\srv\\\\share\\dir"}},
        {L"\\\\srv\\share", {}},
        {L"\\\\srv", {}},
        {L"\\\\?\\C:\\a\\b", {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a\\b"}},
        {L"C:\\", {}},
    });
}

// Digests come out as upper-case hex. Each one starts from its own fresh state, as an update adds
// to what the state has taken in so far.
TEST(Md5Text, KnownDigests) {
    const auto hexDigest = [](const char* szText) {
        ZTSTD::MD5State state;
        ZTSTD_MD5UpdateText(state, szText);
        std::wstring wstrHex;
        return ZTSTD_MD5FinalHex(state, wstrHex);
    };
    testsupport::ExpectEachMapsTo<const char*>(hexDigest, {
        {"", L"D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", L"900150983CD24FB0D6963F7D28E17F72"},
    });
    ZTSTD::MD5State state;
    ZTSTD_MD5UpdateText(state, "a");
    // A null text adds nothing, so the three updates amount to "abc" and must give the digest from
    // the table.
    ZTSTD_MD5UpdateText(state, nullptr);
    ZTSTD_MD5UpdateText(state, "bc");
    std::wstring wstrHex;
    EXPECT_EQ(L"900150983CD24FB0D6963F7D28E17F72", ZTSTD_MD5FinalHex(state, wstrHex));
}

namespace {
WIN32_FIND_DATAW Entry(const wchar_t* szwName, DWORD dwAttributes) {
    WIN32_FIND_DATAW data = {};
    data.dwFileAttributes = dwAttributes;
    wcscpy(data.cFileName, szwName);
    return data;
}
}  // namespace

// Names are checked before the kind of entry is looked at: the file filter also reports the odd
// folder and the folder filter the odd file, hence two trace lines in every row. The dot entries
// are dropped without a line.
TEST(ListingFunctors, CraftedEntries) {
    const WIN32_FIND_DATAW entries[] = {
        Entry(L".", FILE_ATTRIBUTE_DIRECTORY),
        Entry(L"..", FILE_ATTRIBUTE_DIRECTORY),
        Entry(L"plain.txt", FILE_ATTRIBUTE_NORMAL),
        Entry(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN),
        Entry(L"what?.txt", FILE_ATTRIBUTE_NORMAL),
        Entry(L"sub", FILE_ATTRIBUTE_DIRECTORY),
        Entry(L"hiddensub", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN),
        Entry(L"odd*dir", FILE_ATTRIBUTE_DIRECTORY),
    };
    const struct {
        bool bFiles;
        unsigned nFlags;
        std::vector<std::wstring> vecExpected;
        const wchar_t* szwStrangeLine;
    } rows[] = {
        {true, 0, {L"plain.txt", L"hidden.txt"}, L"%hs: Ignoring strange file name '%ls' of parent '%ls'"},
        {true, ZTSTD::kSkipHidden, {L"plain.txt"}, L"%hs: Ignoring strange file name '%ls' of parent '%ls'"},
        {false, 0, {L"sub", L"hiddensub"}, L"%hs: Ignoring strange subdir name '%ls' of parent '%ls'"},
        {false, ZTSTD::kSkipHidden, {L"sub"}, L"%hs: Ignoring strange subdir name '%ls' of parent '%ls'"},
    };
    for (const auto& row : rows) {
        std::vector<std::wstring> vecResult;
        TraceCapture capture(1);
        for (const WIN32_FIND_DATAW& data : entries) {
            // A new filter is made for each entry; the results gather in vecResult, which it is
            // given along with the flags.
            if (row.bFiles)
                ZTSTD::GfmProcess{vecResult, row.nFlags}(L"C:\\parent\\", data);
            else
                ZTSTD::GdmProcess{vecResult, row.nFlags}(L"C:\\parent\\", data);
        }
        EXPECT_EQ(row.vecExpected, vecResult);
        const auto strange = capture.StartingWith(row.szwStrangeLine);
        ASSERT_EQ(2u, strange.size());
        EXPECT_EQ(row.bFiles ? L"ZTSTD::GfmProcess::operator ()" : L"ZTSTD::GdmProcess::operator ()",
                  strange[0].vecTexts[0]);
        EXPECT_EQ(L"what?.txt", strange[0].vecTexts[1]);
        EXPECT_EQ(L"C:\\parent\\", strange[0].vecTexts[2]);
    }
}

TEST_F(PathTest, ListsFilesAndFoldersByMask) {
    io_test::WriteBytes(Path(L"a.txt"), "a");
    io_test::WriteBytes(Path(L"b.log"), "b");
    CreateDirectoryW(Path(L"d1").c_str(), nullptr);
    CreateDirectoryW(Path(L"d2").c_str(), nullptr);
    // The old name must be gone afterwards: each listing replaces the vector's content, which lets
    // the calls below reuse it.
    std::vector<std::wstring> vecNames = {L"stale"};
    ZTSTD_GetFilesByMask(Path(L"*"), vecNames);
    // The order of a folder search depends on the file system, so names are sorted before they are
    // compared.
    std::sort(vecNames.begin(), vecNames.end());
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.log"}), vecNames);
    // Two names alone would not need this much room; the listing reserves space for at least 100.
    EXPECT_GE(vecNames.capacity(), 100u);
    ZTSTD_GetFilesByMask(Path(L"*.txt"), vecNames);
    EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, vecNames);
    ZTSTD_GetDirsByMask(Path(L"*"), vecNames);
    std::sort(vecNames.begin(), vecNames.end());
    EXPECT_EQ((std::vector<std::wstring>{L"d1", L"d2"}), vecNames);
    // No match is an empty listing, a missing folder an error.
    ZTSTD_GetFilesByMask(Path(L"*.none"), vecNames);
    EXPECT_TRUE(vecNames.empty());
    // The error names the whole path with its mask as the third parameter, not just the missing
    // folder.
    const io_test::Raised r = io_test::Catch([&] { ZTSTD_GetFilesByMask(Path(L"missing\\*"), vecNames); });
    EXPECT_EQ(1205, r.nCode);
    EXPECT_EQ(3, r.nNewestTemplate);
    EXPECT_EQ(Path(L"missing\\*"), r.wstrLocPar3);
}
