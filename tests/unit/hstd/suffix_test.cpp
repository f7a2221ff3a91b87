/*
 * Checks how the suffix is found, set and used: from a marker file beside the executable, from the
 * command line or environment, or through the setters. Most fixture tests set the suffix and then
 * read back the modes, registry root and component keys that follow from it. The marker cases for
 * a whole program run in a child, since the file must lie next to the executable being started.
 * The suffix is shared state in the process, so the order of setter calls within a test matters.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/ztenvmodes.h"
#include "unit/hstd/dataroots_fixture.h"
#include "support/trace_capture.h"
#include "support/child_run.h"
#include "support/error_check.h"

namespace {

using dataroots_test::FrameworkWithSuffix;
using dataroots_test::ScratchFolder;
using dataroots_test::WriteBytes;

// The marker file's first line, as the framework reads it.
TEST_F(FrameworkWithSuffix, MarkerFileFirstLine) {
    ScratchFolder folder(L"marker");
    // 300 characters overrun the limit of 255 that the expected value shows, so the tail is cut
    // off rather than the whole line being refused.
    const std::string strLong(300, 'a');
    const struct {
        std::string strBytes;
        std::wstring wstrExpected;
    } rows[] = {
        {"node2\r\n", L"node2"},
        {"node2", L"node2"},
        {"node2\r\nsecond\r\n", L"node2"},
        {" two words \t\v\f\r\n", L" two words "},  // blanks stay
        {"", L""},
        {"\r\nnode3", L""},
        {strLong + "\r\n", std::wstring(255, L'a')},
        {"\xEF\xBB\xBFn\xC3\xB6" "de\n", L"n\u00F6de"},   // UTF-8 with its mark
        {std::string("\xFF\xFEn\0x\0\r\0\n\0", 10), L"nx"},  // UTF-16
        {std::string("\xFE\xFF\0n\0\xF6\0\r\0\n\0y", 12), L"n\u00F6"},  // UTF-16BE
        {std::string(5000, 'b') + "\r\nsecond", std::wstring(255, L'b')},   // beyond any small read
        {"\xF6\r\n", L"\u00F6"},                                          // no mark: the code page
        {std::string("\xFF\xFE\0\0n\0\0\0", 8), L""},                  // UTF-32: refused, traced
    };
    // Each row goes through the same path, so the bytes are written afresh before every read. The
    // encoding follows the leading mark: FF FE reads as UTF-16, FE FF as its big-endian form, and
    // EF BB BF as UTF-8. The line ends at the first CR or LF, so "\r\nnode3" gives an empty
    // suffix, not "node3".
    for (const auto& row : rows) {
        const std::wstring wstrPath = folder.Path() + L".stpsuffix";
        WriteBytes(wstrPath, row.strBytes);
        EXPECT_EQ(row.wstrExpected, ZTSTD::ReadMarkerSuffixFile(wstrPath)) << row.strBytes;
    }
    // A missing file and a missing folder both count as no suffix; neither may raise an error.
    EXPECT_EQ(L"", ZTSTD::ReadMarkerSuffixFile(folder.Path() + L"missing"));
    EXPECT_EQ(L"", ZTSTD::ReadMarkerSuffixFile(folder.Path() + L"no\\such\\folder"));
}

// A copy of the child exe in a folder of its own, with or without a marker.
TEST(SuffixChild, MarkerBesideTheExecutable) {
    // The form for names puts an underscore before a non-empty suffix, and the registry root takes
    // that form: "node2" gives "34_node2". With no suffix neither gets an underscore. "ZTTST"
    // swaps the whole root instead of extending it.
    const struct {
        const char* szMarker;  // null: no file
        const wchar_t* szwSuffix;
        const wchar_t* szwForNames;
        const wchar_t* szwRegRoot;
        const wchar_t* szwClusterMode;
    } rows[] = {
        {nullptr, L"", L"", L"Software\\ZemtrakLab\\Components\\34", L"0"},
        {"node2\r\n", L"node2", L"_node2", L"Software\\ZemtrakLab\\Components\\34_node2", L"0"},
        {"ztfoc7\n", L"ztfoc7", L"_ztfoc7", L"Software\\ZemtrakLab\\Components\\34_ztfoc7", L"2"},
        {"ZTTST", L"ZTTST", L"_ZTTST", L"Software\\ztcvsecret\\", L"0"},
    };
    for (const auto& row : rows) {
        ScratchFolder folder(L"suffixexe");
        const std::wstring wstrExe = folder.Path() + L"suffix_report_child.exe";
        // The executable is copied into the row's own folder so that the marker written below is
        // the one beside it. The ASSERT ends the test here, as a failed copy would leave no child
        // to run.
        ASSERT_TRUE(CopyFileW((testsupport::OwnFolder() + L"suffix_report_child.exe").c_str(), wstrExe.c_str(), FALSE));
        if (row.szMarker)
            WriteBytes(folder.Path() + L".stpsuffix", row.szMarker);
        const auto result = testsupport::RunChild(wstrExe, L"suffix");
        EXPECT_EQ(0u, result.dwExitCode);
        // Six lines are compared in order. The fifth is the fixed text "explicit" whatever the
        // marker holds, and the sixth must show the marker's suffix again.
        const std::vector<std::wstring> expected = {row.szwSuffix,      row.szwForNames, row.szwRegRoot,
                                                    row.szwClusterMode, L"explicit",     row.szwSuffix};
        EXPECT_EQ(expected, result.vecLines) << (row.szMarker ? row.szMarker : "(none)");
        DeleteFileW(wstrExe.c_str());
    }
}

// The names are matched by case: "cluster" gives cluster mode 1, while "Cluster" gives 0. They
// also differ in how much may follow: "ztfoc1" still counts as "ztfoc", but "cluster2" is no
// cluster and "ZTTST1" gets an ordinary root. "hostedtqp0a" gives hosted mode 1, "hostedtqp1"
// gives 0.
TEST_F(FrameworkWithSuffix, SuffixDecidesModesAndRegistryRoot) {
    // The suffixes that give each set of modes, with the registry root of each.
    const struct {
        int nClusterMode;
        bool bFoc;
        int nHosted;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> vecSuffixRoots;
    } groups[] = {
        {0, false, 0,
         {{L"", L"Software\\ZemtrakLab\\Components\\34"},
          {L"Cluster", L"Software\\ZemtrakLab\\Components\\34_Cluster"},
          {L"Ztfoc1", L"Software\\ZemtrakLab\\Components\\34_Ztfoc1"},
          {L"cluster2", L"Software\\ZemtrakLab\\Components\\34_cluster2"},
          {L"ZTTST", L"Software\\ztcvsecret\\"},
          {L"ZTTST1", L"Software\\ZemtrakLab\\Components\\34_ZTTST1"},
          {L"hostedtqp1", L"Software\\ZemtrakLab\\Components\\34_hostedtqp1"}}},
        {2, true, 0,
         {{L"ztfoc", L"Software\\ZemtrakLab\\Components\\34_ztfoc"},
          {L"ztfoc1", L"Software\\ZemtrakLab\\Components\\34_ztfoc1"}}},
        {1, true, 0, {{L"cluster", L"Software\\ZemtrakLab\\Components\\34_cluster"}}},
        {0, false, 2, {{L"hostedinst3", L"Software\\ZemtrakLab\\Components\\34_hostedinst3"}}},
        {0, false, 1, {{L"hostedtqp0a", L"Software\\ZemtrakLab\\Components\\34_hostedtqp0a"}}},
    };
    for (const auto& modes : groups) {
        for (const auto& [szwSuffix, szwRoot] : modes.vecSuffixRoots) {
            // The suffix is set anew for each pair, and the getters are expected to follow it at
            // once, with no value kept from the previous pair.
            ZTSTD::SetLlSuffix(szwSuffix);
            EXPECT_EQ(modes.nClusterMode, ZTSTD_GetClusterMode()) << szwSuffix;
            EXPECT_EQ(modes.bFoc, ZTSTD_IsFocCluster()) << szwSuffix;
            EXPECT_EQ(modes.nHosted, ZTSTD_GetHostedMode()) << szwSuffix;
            EXPECT_EQ(szwRoot, ZTSTD_GetProductRegRoot()) << szwSuffix;
        }
    }
    // The ordinary root has no backslash at its end and the "ZTTST" root has one. Both keys must
    // come out with a single backslash at the join.
    ZTSTD::SetLlSuffix(L"node2");
    EXPECT_EQ(L"Software\\ZemtrakLab\\Components\\34_node2\\.core\\.independent",
              ZTSTD_GetComponentRegKey(L".core", L".independent"));
    ZTSTD::SetLlSuffix(L"ZTTST");
    EXPECT_EQ(L"Software\\ztcvsecret\\1103\\1.0.0.0", ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0"));
}

TEST_F(FrameworkWithSuffix, SettersTraceAndRefuseTheSeparator) {
    TraceCapture capture(1);
    // A leading underscore is refused because the form for names adds that separator itself. The
    // suffix in force must survive the refusal, here the empty one.
    const auto raised = testsupport::CatchError([] { ZTSTD::SetLlSuffixForThread(L"_node"); });
    EXPECT_EQ(1187, raised.nCode);
    EXPECT_EQ(L"Bad parameter \"szwSuffix\"", raised.wstrMessage);
    EXPECT_EQ(L"", ZTSTD_GetLlSuffix());

    ZTSTD::SetLlSuffixForThread(L"node");
    EXPECT_EQ(L"node", ZTSTD_GetLlSuffix());
    ZTSTD::SetLlSuffixForThread(nullptr);  // null counts as empty
    EXPECT_EQ(L"", ZTSTD_GetLlSuffix());

    const auto lines = capture.StartingWith(L"%hs: szwNewSuffix='%ls'");
    ASSERT_EQ(5u, lines.size());  // refused, then ForThread + SetLlSuffix twice
    EXPECT_EQ(L"STPREFIX", lines[0].wstrModule);
    EXPECT_EQ(1, lines[0].nLevel);
    EXPECT_EQ(L"ZTSTD::SetLlSuffixForThread", lines[0].vecTexts[0]);
    EXPECT_EQ(L"_node", lines[0].vecTexts[1]);
    EXPECT_EQ(L"ZTSTD::SetLlSuffix", lines[2].vecTexts[0]);
    EXPECT_EQ(L"node", lines[2].vecTexts[1]);
    EXPECT_EQ(L"", lines[4].vecTexts[1]);

    {
        // The inner block ends the life of foc, and its end must bring back "node". Without the
        // block the last check would still see "ztfoc".
        ZTSTD::SetLlSuffix(L"node");
        ZTSTD::AutoFocSuffix foc;
        EXPECT_EQ(L"ztfoc", ZTSTD_GetLlSuffix());
        EXPECT_EQ(2, ZTSTD_GetClusterMode());
    }
    EXPECT_EQ(L"node", ZTSTD_GetLlSuffix());
}

TEST(SuffixCommandLine, StpArgumentThenEnvironment) {
    // Takes the variable out of play for the whole test, so that a value inherited from the
    // machine cannot reach the rows that expect an empty suffix.
    dataroots_test::ScopedEnv env("ZTCSPX_ENV_SUFFIX", nullptr);
    const struct {
        std::vector<const wchar_t*> args;
        const char* szEnv;
        const wchar_t* szwExpected;
    } rows[] = {
        {{L"x.exe", L"--stp", L"node2"}, nullptr, L"node2"},
        {{L"x.exe", L"--stp", L"a", L"--stp", L"b"}, nullptr, L"a"},
        {{L"x.exe", L"--STP", L"node2"}, nullptr, L""},  // exact spelling only
        {{L"x.exe", L"--stp"}, "fromenv", L"fromenv"},   // value missing
        {{L"x.exe"}, "fromenv", L"fromenv"},
        {{L"x.exe"}, nullptr, L""},
    };
    for (const auto& row : rows) {
        // Lives for one pass of the loop, so "fromenv" from one row is gone before the next row
        // sets its own state.
        dataroots_test::ScopedEnv rowEnv("ZTCSPX_ENV_SUFFIX", row.szEnv);
        // The count comes from the row's vector. With {"x.exe", "--stp"} it is 2, so there is no
        // value after the switch and the environment decides.
        EXPECT_EQ(row.szwExpected, ZTSTD_GetSuffixFromCommandLine(static_cast<int>(row.args.size()), row.args.data()));
    }
}

}  // namespace
