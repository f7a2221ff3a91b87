// The driver checked against a stand-in child (drv_probe.exe), so that a
// fault in the driver is never mistaken for one in ombrel.exe.
#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/input.h"
#include "tests/driver/remote_list_view.h"
#include "tests/driver/request.h"
#include "tests/driver/value_spec.h"
#include "tests/driver/window_probe.h"
#include "ombrel_run.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace agentdrv;

namespace {

// Upper bound for one child to end. Every sleep or delay that a test lets run out is far shorter,
// so only a hung child reaches it.
constexpr DWORD kExitTimeoutMs = 20000;

std::wstring ProbePath() { return OwnModuleDir() + L"drv_probe.exe"; }

// Without an environment map the probe runs with the parent's variables. Entries in the map change
// single variables and leave the others, such as PATH, alone.
ChildProcess StartProbe(const std::wstring& arguments, std::map<std::wstring, std::wstring> env = {}) {
    StartOptions options;
    options.arguments = arguments;
    options.environment = std::move(env);
    return ChildProcess(ProbePath(), options);
}

// A time-out is reported as a failure but does not stop the test. The returned 0xDEADDEAD matches
// no code expected here, so the caller's comparison fails too instead of passing by chance.
DWORD ExitCodeOf(ChildProcess& child) {
    std::optional<DWORD> code = child.Wait(kExitTimeoutMs);
    if (!code) {
        ADD_FAILURE() << "child did not end within " << kExitTimeoutMs << " ms";
        return 0xDEADDEAD;
    }
    return *code;
}

struct RawRead {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Asks twice: the first query has no buffer and yields the size, the second fills a vector of that
// size. The registry returns the bytes as stored, so a missing terminator or an odd size stays
// visible. A value of no bytes gives an empty vector with its type still set.
RawRead ReadBack(const std::wstring& id, const std::wstring& name) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, RequestKeyPath(id).c_str(), 0, KEY_READ, &key));
    RawRead out;
    DWORD size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, &out.type, nullptr, &size));
    out.data.resize(size);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, &out.type, out.data.data(), &size));
    RegCloseKey(key);
    return out;
}

}  // namespace

// Linux sees only the low 8 bits of an exit code; the driver must see all 32.
TEST(DriverProcess, ReadsTheFull32BitExitCode) {
    // Most of these would change if cut to 8 bits: 291 (0x123) would read as 35, 564 (0x234) as
    // 52, and 256 as 0, which looks like success.
    for (DWORD code : {0ul, 291ul, 564ul, 256ul, 0xFFFFFFFFul, 0xC0000005ul}) {
        ChildProcess child = StartProbe(L"exit " + std::to_wstring(code));
        EXPECT_EQ(code, ExitCodeOf(child)) << "probe ended with " << code;
    }
}

TEST(DriverProcess, TimesOutAndKillsAChildThatRuns) {
    ChildProcess child = StartProbe(L"sleep 30000");
    // 200 ms is far below the probe's 30 s sleep, so the wait must give no value. It must also
    // leave the child running, which the next check confirms before the kill.
    EXPECT_FALSE(child.Wait(200).has_value());
    EXPECT_FALSE(child.HasExited());
    // The code given to the kill becomes the child's exit code. 1234 shows that the sleep did not
    // end by itself.
    child.Kill(1234);
    EXPECT_EQ(1234u, ExitCodeOf(child));
}

TEST(DriverProcess, MeasuresTheRunTime) {
    ChildProcess child = StartProbe(L"sleep 400");
    EXPECT_EQ(7u, ExitCodeOf(child));
    // Read after the child has ended, so the figure covers the whole 400 ms sleep. The lower bound
    // leaves 10 ms for coarse timers, the upper one allows for a slow start.
    EXPECT_GE(child.ElapsedMs(), 390u);
    EXPECT_LT(child.ElapsedMs(), 10000u);
}

TEST(DriverProcess, PassesTheEnvironmentBlock) {
    // The probe ends with 0 when the variable holds the given text and with 2 when it is not set.
    // The value has a space, so it is quoted on the command line but not in the environment map.
    ChildProcess set = StartProbe(L"env ZT_DRV_PROBE_VAR \"two words\"", {{L"ZT_DRV_PROBE_VAR", L"two words"}});
    EXPECT_EQ(0u, ExitCodeOf(set));
    ChildProcess unset = StartProbe(L"env ZT_DRV_PROBE_VAR x");
    EXPECT_EQ(2u, ExitCodeOf(unset));
    // An empty value removes a variable the parent has.
    ChildProcess removed = StartProbe(L"env PATH x", {{L"PATH", L""}});
    EXPECT_EQ(2u, ExitCodeOf(removed));
}

TEST(DriverProcess, PassesTheCommandLineAsWritten) {
    Request request;
    std::wstring exe = ProbePath();
    StartOptions options;
    // Spaces, an empty assignment, double quotes, a backslash and single quotes would show up any
    // re-quoting by the driver. The probe stores the line it received under the request's key, so
    // the request must live until the value is read back.
    options.fullCommandLine = QuoteArgument(exe) + L" cmdline " + request.Id() + L" GUIID= \"x\" \\'y'";
    ChildProcess child(exe, options);
    ASSERT_EQ(0u, ExitCodeOf(child));
    RawRead stored = ReadBack(request.Id(), L"CMDLINE");
    EXPECT_EQ(*options.fullCommandLine, std::wstring(reinterpret_cast<const wchar_t*>(stored.data.data())));
}

TEST(DriverRequest, WritesExactlyTheBytesAndTypeGiven) {
    Request request;
    struct Case {
        const wchar_t* spec;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    // The number after "raw." is the registry type: 1 is REG_SZ, 4 is REG_DWORD. "sz" adds a
    // two-byte terminator that "sz_nonul" leaves out, so "ab" takes 6 or 4 bytes. Numbers are
    // little-endian: 291 is 0x123, stored as 23 01 00 00, and -1 wraps to four FF bytes.
    const Case cases[] = {
        {L"A:sz:ab", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
        {L"B:sz_nonul:ab", REG_SZ, {'a', 0, 'b', 0}},
        {L"C:raw.1:610062", REG_SZ, {0x61, 0x00, 0x62}},  // odd size
        {L"D:multi_sz:a|b", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {L"E:dword:291", REG_DWORD, {0x23, 0x01, 0, 0}},
        {L"F:dword:-1", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {L"G:binary:00ff", REG_BINARY, {0x00, 0xFF}},
        {L"H:raw.4:", REG_DWORD, {}},  // a DWORD of no bytes
        {L"I:expand_sz:%x%", REG_EXPAND_SZ, {'%', 0, 'x', 0, '%', 0, 0, 0}},
        {L"J:qword:0x100000001", REG_QWORD, {1, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ValueSpec spec = ParseValueSpec(c.spec);
        request.Set(spec.value);
        RawRead read = ReadBack(request.Id(), spec.value.name);
        EXPECT_EQ(c.type, read.type) << c.spec;
        EXPECT_EQ(c.bytes, read.data) << c.spec;
    }
}

TEST(DriverRequest, WritesHugeStrings) {
    Request request;
    request.Set(ParseValueSpec(L"BIG:szrep.300000:ab").value);
    RawRead read = ReadBack(request.Id(), L"BIG");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), read.type);
    // "ab" repeated 300000 times is 600000 characters. With the terminator and two bytes each,
    // that makes 1200002 bytes.
    EXPECT_EQ((600000u + 1) * sizeof(wchar_t), read.data.size());
}

TEST(DriverRequest, DeletesValuesAndWithdraws) {
    std::wstring id;
    {
        Request request;
        id = request.Id();
        // Deleting a value that was never written must not throw, otherwise the chain would stop
        // the test here.
        request.SetDword(L"ZTRVK_MSG_MODE", 0).DeleteValue(L"ZTRVK_MSG_MODE").DeleteValue(L"never there");
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, request.KeyPath().c_str(), 0, KEY_READ, &key));
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, L"ZTRVK_MSG_MODE", nullptr, nullptr, nullptr, nullptr));
        RegCloseKey(key);
        EXPECT_TRUE(Request::Exists(id));
        request.Withdraw();
        EXPECT_FALSE(Request::Exists(id));
        request.Withdraw();  // twice is harmless
    }
    {
        // Takes the id of the withdrawn request, so the same key is made anew. This block does not
        // withdraw it itself, which leaves the removal to the end of the scope.
        Request again(id);
        again.SetString(L"x", L"y");
    }
    EXPECT_FALSE(Request::Exists(id)) << "the destructor withdraws";
    EXPECT_THROW(Request::Withdraw(L""), DriverError) << "the parent key is never deleted";
}

TEST(DriverRequest, RejectsMalformedSpecs) {
    // In order: empty, no separator, no name, unknown type, a letter after the digits, an odd
    // count of hex digits, no hex digits, and a raw type that is not a number. A failure prints
    // only the length of the spec.
    for (const wchar_t* spec : {L"", L"NAME", L":sz:x", L"N:nosuchtype:x", L"N:dword:12x", L"N:binary:abc",
                                L"N:binary:zz", L"N:raw.x:00"})
        EXPECT_THROW(ParseValueSpec(spec), DriverError) << std::wstring(spec).size();
}

TEST(DriverRequest, NewIdsAreUnique) {
    std::wstring a = NewRequestId(), b = NewRequestId();
    EXPECT_NE(a, b);
    // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(38u, a.size());
}

TEST(DriverWindow, ReadsControlsAndListRows) {
    ChildProcess child = StartProbe(L"dialog");
    HWND dialog = WaitForWindow(child, {.className = L"#32770"});
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Probe dialog", WindowText(dialog));

    ControlInfo head = Control(dialog, 1006);
    EXPECT_EQ(L"Static", head.className);
    EXPECT_EQ(L"Blocking applications:", head.text);
    EXPECT_TRUE(head.visible);
    ControlInfo hidden = Control(dialog, 1007);
    EXPECT_FALSE(hidden.visible);
    EXPECT_EQ(L"hidden text", hidden.text);
    ControlInfo off = Control(dialog, 6);
    EXPECT_TRUE(off.visible);
    EXPECT_FALSE(off.enabled);
    ControlInfo retry = Control(dialog, 4);
    // The low four bits of a button's style hold its kind. The other bits are flags such as
    // WS_VISIBLE and would spoil a plain comparison.
    EXPECT_EQ(BS_DEFPUSHBUTTON, retry.style & 0x0F);
    EXPECT_GT(retry.rect.right, retry.rect.left);
    // The ids are 2, 4, 5, 6, 1005, 1006 and 1007, so hidden and disabled controls count as well.
    EXPECT_EQ(7u, Controls(dialog).size());

    // The list lives in the child process, and Windows does not carry the text buffers of
    // list-view messages across processes. Reading correct texts here shows that the driver
    // bridges that gap.
    RemoteListView list(Control(dialog, 1005).hwnd);
    ASSERT_EQ(3, list.ColumnCount());
    EXPECT_EQ(L"Path", list.ColumnText(2));
    EXPECT_EQ(136, list.ColumnWidth(0));
    std::vector<std::vector<std::wstring>> expected = {{L"excel.exe", L"34", L"C:\\Office\\excel.exe"},
                                                       {L"word.exe", L"12", L"C:\\Office\\word.exe"}};
    EXPECT_EQ(expected, list.Rows());
    EXPECT_EQ(L"", list.ItemText(5, 0)) << "no such item";

    PressButton(dialog, 5, PressWay::Click);
    EXPECT_EQ(5u, ExitCodeOf(child));
}

// Every way of pressing reaches the dialog as the same command.
TEST(DriverWindow, EveryPressWayGivesTheButtonsId) {
    // Each press ends its dialog, so all fifteen pairs of way and button need a child of their
    // own. The probe ends with the id of the button it received.
    for (PressWay way : {PressWay::Click, PressWay::Command, PressWay::Keyboard, PressWay::Enter, PressWay::MouseInput}) {
        for (int id : {4, 5, 2}) {
            ChildProcess child = StartProbe(L"dialog");
            HWND dialog = WaitForWindow(child, {.className = L"#32770"});
            ASSERT_NE(nullptr, dialog) << PressWayName(way);
            PressButton(dialog, id, way);
            EXPECT_EQ(static_cast<DWORD>(id), ExitCodeOf(child)) << PressWayName(way);
        }
    }
}

TEST(DriverWindow, EscAndCloseReachTheDialogAsCancel) {
    using Closer = void (*)(HWND);
    // The four closers share one signature, which lets a table of function pointers drive them
    // through the same steps.
    const std::pair<const char*, Closer> closers[] = {
        {"esc", PressEscape}, {"WM_CLOSE", PostClose}, {"SC_CLOSE", PostCloseCommand}, {"close box", ClickCloseBox}};
    for (const auto& [name, close] : closers) {
        ChildProcess child = StartProbe(L"dialog");
        HWND dialog = WaitForWindow(child);
        ASSERT_NE(nullptr, dialog) << name;
        close(dialog);
        EXPECT_EQ(static_cast<DWORD>(IDCANCEL), ExitCodeOf(child)) << name;
    }
}

TEST(DriverWindow, WaitsForALateWindow) {
    ChildProcess child = StartProbe(L"dialog 700");
    // The probe delays its dialog by 700 ms, so the first 300 ms must be empty. The wait that
    // follows then starts before the window exists and has to pick it up later.
    EXPECT_TRUE(NoWindowWithin(child, 300));
    HWND dialog = WaitForWindow(child);
    ASSERT_NE(nullptr, dialog);
    EXPECT_GE(child.ElapsedMs(), 700u);
    PressButton(dialog, 4, PressWay::Command);
    EXPECT_EQ(4u, ExitCodeOf(child));
}

TEST(DriverWindow, HiddenWindowsAndEndedChildrenShowNothing) {
    ChildProcess hidden = StartProbe(L"hidden 600");
    // 400 ms is shorter than the probe's 600 ms life, so the window still exists when the next
    // line lists it. Passing false there includes windows that are not visible.
    EXPECT_TRUE(NoWindowWithin(hidden, 400));
    EXPECT_FALSE(TopLevelWindows(hidden.Pid(), false).empty()) << "the hidden window exists all the same";
    EXPECT_EQ(nullptr, WaitForWindow(hidden, {.timeoutMs = 3000}));
    EXPECT_EQ(8u, ExitCodeOf(hidden));

    ChildProcess quick = StartProbe(L"exit 0");
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(nullptr, WaitForWindow(quick, {.timeoutMs = 10000}));
    // The limit is half the wait's own time-out of 10 s. Staying below it proves that the child's
    // end, not the time-out, finished the wait.
    EXPECT_LT(GetTickCount64() - start, 5000u) << "an ended child is not waited for";
}

// The black-box tests' harness, on the stand-in: it sees the list dialog as
// the blocking-applications dialog and answers Retry.
TEST(DriverHarness, AnswersTheDialogItSees) {
    test::Outcome shown = test::RunAndAnswer(L"dialog", ProbePath());
    EXPECT_EQ(test::Shown::Blocking, shown.shown);
    // Retry has the id 4 and the probe returns the pressed id. Comparing optionals makes a
    // time-out, which has no value, fail the check rather than throw.
    EXPECT_EQ(std::optional<DWORD>(4), shown.exitCode);
    test::Outcome quiet = test::RunAndAnswer(L"exit 0", ProbePath());
    EXPECT_EQ(test::Shown::Nothing, quiet.shown);
    EXPECT_EQ(std::optional<DWORD>(0), quiet.exitCode);
}
