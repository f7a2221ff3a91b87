#include "bench/dialog_start/timed_run.h"
#include "bench/common/bench_clock.h"

#include "tests/driver/child_process.h"
#include "tests/driver/driver_error.h"
#include "tests/driver/input.h"
#include "tests/driver/window_probe.h"

#include <algorithm>

namespace bench {

namespace {

constexpr DWORD kDialogTimeoutMs = 10000;
constexpr DWORD kAnswerTimeoutMs = 3000;

using bench_common::NowMs;

// What the hook callback fills in; a WinEvent callback has no context
// argument, and the watch is one per thread.
struct Watched {
    DWORD pid = 0;
    HWND dialog = nullptr;
    DWORD createdTick = 0;  // the event's own time
    double createdAt = 0;   // when it reached this thread
    double shownAt = 0;
};
thread_local Watched* t_watched = nullptr;

bool IsChildDialog(HWND hwnd, DWORD pid) {
    DWORD owner = 0;
    if (!GetWindowThreadProcessId(hwnd, &owner) || owner != pid) return false;
    if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) return false;
    wchar_t name[16];
    return GetClassNameW(hwnd, name, 16) && wcscmp(name, L"#32770") == 0;
}

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD eventTime) {
    const double now = NowMs();
    Watched* w = t_watched;
    if (!w || !hwnd || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    if (event == EVENT_OBJECT_CREATE && !w->dialog && IsChildDialog(hwnd, w->pid)) {
        w->dialog = hwnd;
        w->createdTick = eventTime;
        w->createdAt = now;
    } else if (event == EVENT_OBJECT_SHOW && hwnd == w->dialog && w->shownAt == 0) {
        w->shownAt = now;
    }
}

// Runs the thread's message queue (which delivers the hook's events) until
// the condition holds, the process ends or the time runs out.
template <class Condition>
void PumpUntil(HANDLE process, DWORD timeoutMs, Condition done, DWORD pollMs = INFINITE) {
    const double deadline = NowMs() + timeoutMs;
    while (!done()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return;
        const double left = deadline - NowMs();
        if (left <= 0) return;
        DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, std::min<DWORD>(pollMs, static_cast<DWORD>(left) + 1), QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            return;
        }
        if (r == WAIT_FAILED) agentdrv::ThrowLastError("MsgWaitForMultipleObjects");
    }
}

bool Exited(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

}  // namespace

DialogWatch::DialogWatch() {
    m_hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, OnWinEvent, 0, 0,
                             WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!m_hook) agentdrv::ThrowLastError("SetWinEventHook");
}

DialogWatch::~DialogWatch() { UnhookWinEvent(m_hook); }

RunTimes DialogWatch::Run(const std::wstring& exe, const std::wstring& arguments, int answerId) {
    Watched watched;
    t_watched = &watched;
    struct Reset {
        ~Reset() { t_watched = nullptr; }
    } reset;

    RunTimes times;
    // The events carry the system tick of the moment they happened, which
    // reaches this thread later when the machine is busy. Under Wine the tick
    // is brought up to date by every request to the server, so it is read
    // right after one.
    WaitForSingleObject(GetCurrentProcess(), 0);
    const DWORD startTick = GetTickCount();
    const double start = NowMs();
    agentdrv::ChildProcess child(exe, {.arguments = arguments});
    // Events are only delivered while this thread pumps, so none is missed here.
    watched.pid = child.Pid();
    HANDLE process = child.Handle();

    // Wine sends no EVENT_OBJECT_SHOW: the first show is also polled for.
    PumpUntil(process, kDialogTimeoutMs, [&] {
        if (watched.shownAt == 0 && watched.dialog && IsWindowVisible(watched.dialog)) watched.shownAt = NowMs();
        return watched.shownAt != 0;
    }, 1);
    if (watched.shownAt == 0)
        throw agentdrv::DriverError("no dialog shown by " + agentdrv::Narrow(child.CommandLine()), ERROR_TIMEOUT);
    // Idle after the first show: a press now cannot be undone by it.
    WaitForInputIdle(process, kDialogTimeoutMs);
    times.idleMs = NowMs() - start;
    agentdrv::PressButton(watched.dialog, answerId, agentdrv::PressWay::Click);

    PumpUntil(process, kAnswerTimeoutMs, [&] { return Exited(process); });
    if (!Exited(process)) {
        times.pressedTwice = true;
        agentdrv::PressButton(watched.dialog, answerId, agentdrv::PressWay::Click);
        PumpUntil(process, kDialogTimeoutMs, [&] { return Exited(process); });
    }
    times.exitMs = NowMs() - start;
    times.createdMs = static_cast<double>(watched.createdTick - startTick);
    times.createdLateMs = watched.createdAt - start - times.createdMs;
    times.shownMs = watched.shownAt - start;
    times.exitCode = child.Wait(0);
    return times;
}

}  // namespace bench
