// agentdrv.exe: plays the management agent from the command line. Writes a
// request, starts ombrel.exe with it, optionally presses a button or
// withdraws the request, prints the full exit code and ends with it.
#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/input.h"
#include "tests/driver/remote_list_view.h"
#include "tests/driver/request.h"
#include "tests/driver/value_spec.h"
#include "tests/driver/window_probe.h"

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace agentdrv;

namespace {

// Exit codes of the driver itself, apart from every code ombrel.exe gives.
constexpr DWORD kExitDriverError = 250;
// Returned by Run in place of the child's code once it has killed the child.
constexpr DWORD kExitTimedOut = 251;

// The defaults quoted here repeat those in Options, and the button names and ids those in
// ButtonId, so change them together.
const char kHelp[] =
    "usage:\n"
    "  agentdrv run [options]        write a request, start ombrel.exe, wait for its exit code\n"
    "  agentdrv write [options]      only write the request (it stays until withdrawn)\n"
    "  agentdrv withdraw --id ID     delete the request key\n"
    "  agentdrv help\n"
    "\n"
    "request (run, write):\n"
    "  --id ID                 request id (default: a new GUID)\n"
    "  --mode N                ZTRVK_MSG_MODE as REG_DWORD\n"
    "  --caption T             ZTRVK_MSG_CAPTION as REG_SZ\n"
    "  --text T                ZTRVK_MSG_TEXT as REG_SZ\n"
    "  --value NAME:TYPE:DATA  any value, repeatable; TYPE is one of\n"
    "                          sz, expand_sz, sz_nonul, multi_sz (items split at |), dword, qword,\n"
    "                          binary (hex), raw.T (type number T, hex bytes as given),\n"
    "                          szrep.N (TEXT repeated N times), delete (NAME:delete)\n"
    "  --no-key                write no request key at all\n"
    "  --volatile              create the key volatile\n"
    "  --keep                  leave the key in place after the run (default: deleted)\n"
    "\n"
    "process (run):\n"
    "  --cmdline ARGS          arguments after the program path (default: GUIID={id});\n"
    "                          {id} is replaced by the request id\n"
    "  --exe PATH              program to start (default: ombrel.exe beside agentdrv.exe)\n"
    "  --env NAME=VALUE        set a variable in the child's environment (empty value removes it)\n"
    "  --timeout MS            wait at most MS for the exit, then kill it (default 180000; 0: no limit)\n"
    "\n"
    "driving the window (run):\n"
    "  --withdraw-after MS     delete the request key MS milliseconds after the start\n"
    "  --press BUTTON          once the window shows, press BUTTON: a control id or one of\n"
    "                          restart(6) postpone(2) ok(1004) retry(4) ignore(5) cancel(2),\n"
    "                          esc (Esc key), close (WM_CLOSE), sysclose (SC_CLOSE), closebox (mouse)\n"
    "  --press-way WAY         click (BM_CLICK, default), command (WM_COMMAND), key (focus + Space),\n"
    "                          enter (focus + Enter), mouse (SendInput click)\n"
    "  --press-after MS        wait MS more after the window settled before pressing (default 0)\n"
    "  --window-timeout MS     how long to wait for the window for --press/--dump (default 15000)\n"
    "  --dump                  print the window's controls (and list rows) when it shows\n"
    "\n"
    "output: one line per event, last \"exit code: N\" (the full 32-bit code, decimal).\n"
    "The driver ends with that code; 250 = driver error, 251 = time-out (child killed).\n";

// The parsed command line. cmdline and withdrawAfterMs are optional types because an empty
// argument string and 0 ms are settings of their own; for id, exe and press an empty string means
// not given.
struct Options {
    std::wstring command;
    std::wstring id;
    // Kept in command-line order and applied in that order, so a later entry for the same name
    // replaces or deletes the earlier one.
    std::vector<ValueSpec> values;
    bool noKey = false, isVolatile = false, keep = false, dump = false;
    std::optional<std::wstring> cmdline;
    std::wstring exe;
    std::map<std::wstring, std::wstring> env;
    DWORD timeoutMs = 180000;
    std::optional<DWORD> withdrawAfterMs;
    std::wstring press;
    PressWay pressWay = PressWay::Click;
    // Comes on top of the fixed 250 ms that Run adds once the window has been found.
    DWORD pressAfterMs = 0;
    DWORD windowTimeoutMs = 15000;
};

void Say(DWORD elapsedMs, const std::string& text) {
    std::printf("[%6lu ms] %s\n", static_cast<unsigned long>(elapsedMs), text.c_str());
    // Flushed per line, so a parent reading through a pipe sees each event when it happens and
    // loses none if the driver is killed.
    std::fflush(stdout);
}

// Takes the first argument as the command and reads the rest from left to right. All commands
// share one set of options: those a command has no use for are accepted and ignored, while an
// unknown one raises.
Options Parse(int argc, wchar_t** argv) {
    Options o;
    if (argc < 2) ThrowUsage("no command (try: agentdrv help)");
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::wstring flag = argv[i];
        // Moves the loop's own index on, so the value is not read as a flag afterwards. The next
        // argument is taken as it stands, even if it begins with two dashes.
        auto next = [&]() -> std::wstring {
            if (i + 1 >= argc) ThrowUsage(Narrow(flag) + " needs a value");
            return argv[++i];
        };
        if (flag == L"--id") o.id = next();
        else if (flag == L"--mode") o.values.push_back({RegValue::Dword(L"ZTRVK_MSG_MODE", ParseNumber(next()))});
        else if (flag == L"--caption") o.values.push_back({RegValue::String(L"ZTRVK_MSG_CAPTION", next())});
        else if (flag == L"--text") o.values.push_back({RegValue::String(L"ZTRVK_MSG_TEXT", next())});
        else if (flag == L"--value") o.values.push_back(ParseValueSpec(next()));
        else if (flag == L"--no-key") o.noKey = true;
        else if (flag == L"--volatile") o.isVolatile = true;
        else if (flag == L"--keep") o.keep = true;
        else if (flag == L"--cmdline") o.cmdline = next();
        else if (flag == L"--exe") o.exe = next();
        else if (flag == L"--env") {
            std::wstring pair = next();
            // Only the first equals sign splits: A=B=C sets A to "B=C". An empty name is refused,
            // an empty value is let through.
            size_t eq = pair.find(L'=');
            if (eq == std::wstring::npos || eq == 0) ThrowUsage("--env wants NAME=VALUE");
            o.env[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (flag == L"--timeout") o.timeoutMs = ParseNumber(next());
        else if (flag == L"--withdraw-after") o.withdrawAfterMs = ParseNumber(next());
        else if (flag == L"--press") o.press = next();
        else if (flag == L"--press-way") o.pressWay = ParsePressWay(Narrow(next()));
        else if (flag == L"--press-after") o.pressAfterMs = ParseNumber(next());
        else if (flag == L"--window-timeout") o.windowTimeoutMs = ParseNumber(next());
        else if (flag == L"--dump") o.dump = true;
        else ThrowUsage("unknown option " + Narrow(flag) + " (try: agentdrv help)");
    }
    if (o.id.empty()) o.id = NewRequestId();
    return o;
}

// Returns null for --no-key, so callers must test the pointer. The caller owns the result, and
// destroying it deletes the key unless Keep was called. If one of the values fails to be written,
// the half-filled key is deleted on the way out.
std::unique_ptr<Request> WriteRequest(const Options& o) {
    if (o.noKey) return nullptr;
    auto request = std::make_unique<Request>(o.id, o.isVolatile);
    for (const ValueSpec& spec : o.values) {
        if (spec.remove)
            request->DeleteValue(spec.value.name);
        else
            request->Set(spec.value);
    }
    return request;
}

void Replace(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    // The search goes on behind the inserted text, so an id that itself contains the placeholder
    // cannot make the loop endless. "GUIID={id}" with the id {12} becomes "GUIID={12}".
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void Dump(HWND window) {
    std::printf("%s", Narrow(DescribeDialog(window)).c_str());
    for (const ControlInfo& c : Controls(window)) {
        // Only list views need the extra work, since their columns and rows are not windows of
        // their own that DescribeDialog could be given.
        if (c.className != L"SysListView32") continue;
        RemoteListView list(c.hwnd);
        std::printf("  list %d: %d columns, %d items\n", c.id, list.ColumnCount(), list.ItemCount());
        for (int col = 0; col < list.ColumnCount(); ++col)
            std::printf("    column %d \"%s\" width %d\n", col, Narrow(list.ColumnText(col)).c_str(), list.ColumnWidth(col));
        for (const auto& row : list.Rows()) {
            std::string line = "    row";
            // Each cell brings its own separator, so a row of a and b prints as "row | a | b" and
            // empty cells stay visible.
            for (const auto& cell : row) line += " | " + Narrow(cell);
            std::printf("%s\n", line.c_str());
        }
    }
    std::fflush(stdout);
}

// Maps a button's name to its control id; postpone and cancel are both 2, because they name the
// same id in different dialogs. Other text goes to ParseNumber, so a plain id such as 1004 works
// as well.
int ButtonId(const std::wstring& name) {
    static const std::pair<const wchar_t*, int> kNames[] = {
        {L"restart", 6}, {L"postpone", 2}, {L"ok", 1004}, {L"retry", 4}, {L"ignore", 5}, {L"cancel", 2}};
    for (const auto& [text, id] : kNames)
        if (name == text) return id;
    return static_cast<int>(ParseNumber(name));
}

// The four special names act on the window as a whole and ignore pressWay; it counts only for
// buttons.
void Press(HWND window, const Options& o) {
    if (o.press == L"esc") PressEscape(window);
    else if (o.press == L"close") PostClose(window);
    else if (o.press == L"sysclose") PostCloseCommand(window);
    else if (o.press == L"closebox") ClickCloseBox(window);
    else PressButton(window, ButtonId(o.press), o.pressWay);
}

// Writes the request, starts the child and polls until the child exits or the time limit is
// reached. The request is declared before the child, so on return or on an exception the child
// object goes first and the key is deleted after it. The result is the child's exit code or
// kExitTimedOut.
DWORD Run(const Options& o) {
    std::unique_ptr<Request> request = WriteRequest(o);
    // Set before the child is started, so --keep holds even if the start fails.
    if (request && o.keep) request->Keep();
    if (request) Say(0, "request " + Narrow(RequestKeyPath(o.id)) + " written");

    StartOptions start;
    start.arguments = o.cmdline ? *o.cmdline : L"GUIID={id}";
    // Applied to a command line given by the user too, which lets a test place the generated id
    // anywhere in it.
    Replace(start.arguments, L"{id}", o.id);
    start.environment = o.env;
    ChildProcess child(o.exe.empty() ? OmbrelPath() : o.exe, start);
    Say(0, "started pid " + std::to_string(child.Pid()) + ": " + Narrow(child.CommandLine()));

    // Every step is polled, so a withdrawal falls due on time while the
    // driver waits to press.
    bool wantWindow = o.dump || !o.press.empty();
    bool withdrawn = false;
    HWND window = nullptr;
    // Has a meaning only once window is set.
    DWORD actAtMs = 0;
    for (;;) {
        // Asked first in each pass, so a child that ended during the last pause is reported with
        // its own code even if the time limit has passed meanwhile.
        if (std::optional<DWORD> code = child.Wait(0)) {
            std::printf("exit code: %lu (0x%08lX) after %lu ms\n", static_cast<unsigned long>(*code),
                        static_cast<unsigned long>(*code), static_cast<unsigned long>(child.ElapsedMs()));
            return *code;
        }
        // One reading serves all the deadlines of this pass. A press cannot fall in the pass that
        // finds the window, because actAtMs is set at least 250 ms later than this value.
        DWORD now = child.ElapsedMs();
        if (o.withdrawAfterMs && !withdrawn && now >= *o.withdrawAfterMs) {
            // Works by id, so it needs no Request object and runs with --no-key too. The Request's
            // destructor deletes again later, and a key that is already gone is no error there.
            Request::Withdraw(o.id);
            withdrawn = true;
            Say(now, "request withdrawn");
        }
        if (wantWindow && !window) {
            std::vector<HWND> windows = TopLevelWindows(child.Pid(), true);
            if (!windows.empty()) {
                window = windows.front();
                // The dialog's first idle is its first show; pressing earlier could be undone by it.
                WaitForInputIdle(child.Handle(), 5000);
                // Counted from the end of the idle wait, not from the first sight of the window:
                // idle at 800 ms with --press-after 500 gives 1550.
                actAtMs = child.ElapsedMs() + 250 + o.pressAfterMs;
                Say(child.ElapsedMs(), "window \"" + Narrow(WindowText(window)) + "\" shown");
                if (o.dump) Dump(window);
                // With nothing to press the search ends here; otherwise wantWindow stays set until
                // the press.
                if (o.press.empty()) wantWindow = false;
            } else if (now >= o.windowTimeoutMs) {
                // Only the dump and the press are given up. The loop still waits for the exit
                // code, and a pending withdrawal still happens.
                Say(now, "no window within " + std::to_string(o.windowTimeoutMs) + " ms");
                wantWindow = false;
            }
        }
        if (wantWindow && window && now >= actAtMs) {
            // The dialog may have closed during the wait, for instance after a withdrawal. Posting
            // to a dead handle would raise and end the run as a driver error, though the child's
            // exit code is still to come.
            if (IsWindow(window)) {
                Press(window, o);
                Say(child.ElapsedMs(), "pressed " + Narrow(o.press) + " (" + PressWayName(o.pressWay) + ")");
            } else {
                Say(now, "window gone before the press");
            }
            // Cleared in both cases, so there is at most one press in a run.
            wantWindow = false;
        }
        // A limit of 0 switches this off, and the loop then ends only with the child or an
        // exception.
        if (o.timeoutMs && now >= o.timeoutMs) {
            child.Kill();
            Say(now, "timed out; killed");
            return kExitTimedOut;
        }
        // Keeps the loop from using up a processor core; deadlines are met to within about this
        // pause plus the work of a pass.
        Sleep(10);
    }
}

// Parses before it looks at the command, so a bad option raises even with help.
DWORD Main(int argc, wchar_t** argv) {
    Options o = Parse(argc, argv);
    if (o.command == L"help" || o.command == L"--help" || o.command == L"-h") {
        std::printf("%s", kHelp);
        return 0;
    }
    if (o.command == L"run") return Run(o);
    if (o.command == L"write") {
        std::unique_ptr<Request> request = WriteRequest(o);
        // Without this the key would be deleted as soon as the pointer leaves this block.
        if (request) request->Keep();
        // The bare id on a line of its own, so a script can capture a generated one and pass it to
        // withdraw.
        std::printf("%s\n", Narrow(o.id).c_str());
        return 0;
    }
    if (o.command == L"withdraw") {
        Request::Withdraw(o.id);
        return 0;
    }
    ThrowUsage("unknown command " + Narrow(o.command) + " (try: agentdrv help)");
}

}  // namespace

int main() {
    int argc = 0;
    // The wide command line is split here because main's own arguments would be narrow. The array
    // is one block, released by a single LocalFree.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return static_cast<int>(kExitDriverError);
    // Stays in place when Main throws, so each caught exception ends the driver with 250.
    DWORD code = kExitDriverError;
    try {
        code = Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "agentdrv: %s\n", e.what());
    }
    LocalFree(argv);
    // Must come before ExitProcess, which does not go through the C runtime's normal exit and its
    // flushing.
    std::fflush(stdout);
    // The full 32-bit code, not main's int, so a parent reading it with
    // GetExitCodeProcess sees what ombrel.exe gave.
    ExitProcess(code);
}
