/*
 * Checks how paths are sorted into cloud and disk by two lists of patterns, and the environment
 * switch that turns the sorting on. The masks are filled by hand and matched in this process, each
 * outcome being told by its return value, its second answer and its trace. The switch is tested in
 * children, each started with an environment block made for one row.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "io_fixture.h"
#include "std/err/errcodes.h"
#include "std/io/ztcloudpath.h"
#include "support/child_run.h"
#include "support/framework_up.h"
#include "support/trace_capture.h"
#include "tests/driver/child_process.h"

namespace {

// Keeps the pattern's text beside the compiled expression, since the traces quote the pattern.
ZTSTD_IO::FctMaskStorage::Mask MaskOf(const wchar_t* szwPattern) { return {szwPattern, std::wregex(szwPattern)}; }

class CloudMasks : public FrameworkUp {};

// Whole-path matches of the normalised path; a disk pattern wins over a cloud
// pattern and says so, the second answer tells a cloud folder was matched.
TEST_F(CloudMasks, DiskPatternWinsAndEachOutcomeHasItsTrace) {
    ZTSTD_IO::FctMaskStorage masks;
    // Four backslashes in the source are two in the expression, which match one in the path. Paths
    // are brought to upper case before matching, so the patterns are written in upper case.
    masks.m_vecCloud.push_back(MaskOf(L"C:\\\\CLOUD\\\\.*"));
    masks.m_vecDisk.push_back(MaskOf(L"C:\\\\CLOUD\\\\LOCAL\\\\.*"));
    masks.m_vecDisk.push_back(MaskOf(L"D:\\\\.*"));
    struct Row {
        const wchar_t* szwPath;
        bool bCloud;
        bool bMatchedCloud;
        const wchar_t* szwTrace;
        int nLevel;
    } rows[] = {
        {L"c:/cloud//a.txt", true, true, L"%hs: Path '%ls' matches cloud pattern '%ls'", 4},
        {L"C:\\Cloud\\Local\\b", false, true, L"%hs: Path '%ls' is a disk path located in cloud dir, pattern='%ls'", 4},
        {L"d:\\x", false, false, L"%hs: Path '%ls' matches disk pattern '%ls'", 4},
        {L"E:\\elsewhere", false, false, L"%hs: Unmatched path '%ls' !", 1},
        {L"C:\\CLOUDY", false, false, L"%hs: Unmatched path '%ls' !", 1},
    };
    // "c:/cloud//a.txt" matches as C:\CLOUD\A.TXT: slashes turned, the doubled one merged, letters
    // raised. "C:\CLOUDY" stays unmatched because the pattern asks for a backslash right after
    // CLOUD.
    for (const Row& row : rows) {
        TraceCapture capture(5);
        // Starts as the opposite of the expected answer, so a Match that left it unwritten would
        // fail.
        bool bMatchedCloud = !row.bMatchedCloud;
        EXPECT_EQ(row.bCloud, masks.Match(row.szwPath, &bMatchedCloud)) << row.szwPath;
        EXPECT_EQ(row.bMatchedCloud, bMatchedCloud) << row.szwPath;
        const auto traces = capture.StartingWith(row.szwTrace);
        ASSERT_EQ(1u, traces.size()) << row.szwPath;
        EXPECT_EQ(row.nLevel, traces[0].nLevel);
        EXPECT_EQ(L"ZTSTD_IO::FctMaskStorage::Match", traces[0].vecTexts[0]);
        // The trace carries the path as the caller gave it, not the normalised form used for
        // matching.
        EXPECT_EQ(row.szwPath, traces[0].vecTexts[1]);
    }
    EXPECT_EQ(ZTSTD_ERR::BadParameter, io_test::Catch([&] { masks.Match(L"", nullptr); }).nCode);
}

struct SwitchRow {
    const wchar_t* szwValue;  // null: unset
    const wchar_t* szwFirstLine;
    const wchar_t* szwAfter;
};

// The switch is read once per process: a child per setting.
TEST(CloudStorageSwitch, OnlyANonEmptyValueClassifiesAndItIsReadOnce) {
    // The value's content does not matter, so "0" switches the sorting on just as "yes" does.
    const SwitchRow rows[] = {
        {nullptr, L"switch=0 cloud=0 unmatched=0", L"after=0"},
        {L"", L"switch=0 cloud=0 unmatched=0", L"after=0"},
        {L"yes", L"switch=1 cloud=0 unmatched=2", L"after=1"},
        {L"0", L"switch=1 cloud=0 unmatched=2", L"after=1"},
    };
    for (const SwitchRow& row : rows) {
        std::map<std::wstring, std::wstring> env{{L"ZTSTD_CLOUD_STORAGE_TEST", L""}};
        std::wstring wstrBlock = agentdrv::EnvironmentBlock(env);
        if (row.szwValue) {
            // An empty value must reach the child as set-but-empty.
            wstrBlock.pop_back();
            // A block is a run of zero-ended entries closed by one more zero. The closing zero was
            // taken off above, the entry goes in its place, and the two zeros below end the entry
            // and then the block.
            wstrBlock += std::wstring(L"ZTSTD_CLOUD_STORAGE_TEST=") + row.szwValue;
            wstrBlock.push_back(L'\0');
            wstrBlock.push_back(L'\0');
        }
        const testsupport::ChildResult result =
            testsupport::RunChild(testsupport::OwnFolder() + L"cloudpath_child.exe", L"", wstrBlock.c_str());
        ASSERT_EQ(0u, result.dwExitCode);
        ASSERT_EQ(2u, result.vecLines.size());
        EXPECT_EQ(row.szwFirstLine, result.vecLines[0]) << (row.szwValue ? row.szwValue : L"(unset)");
        EXPECT_EQ(row.szwAfter, result.vecLines[1]);
    }
}

}  // namespace
