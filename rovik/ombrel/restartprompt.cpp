#include "rovik/ombrel/restartprompt.h"

#include <richedit.h>

#include <ctime>
#include <optional>

#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/request.h"
#include "rovik/ombrel/restartrequest.h"
#include "rovik/ombrel/restartprompt_clock.h"
#include "rovik/ombrel/restartprompt_res.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"

namespace {

// The answers the agent acts on: the only ways the prompt itself ends.
enum RestartAnswer : int { kAnswerRestart = 291, kAnswerCountdownOver = 564 };
// The quit code of a withdrawn request; the answer stays 0.
constexpr int kQuitWithdrawn = 2;

constexpr UINT_PTR kTickTimerId = 1;
constexpr UINT kTickMs = 500;

struct RestartPromptParams {
    HINSTANCE hInstance;
    RestartRequest request;
    // What the prompt ended with; ShowRestartPrompt hands it back.
    int nAnswer;
};

// Set only while the prompt runs.
RestartPromptParams* g_pRestartParams = nullptr;

UINT_PTR g_nTimerId = 0;

int64_t Now()
{
    return ::_time64(nullptr);
}

// Worked out at the procedure's first call and kept for the process.
RestartPromptClock& Clock()
{
    static RestartPromptClock clock = [] {
        const RestartRequest& params = g_pRestartParams->request;
        return RestartPromptClock(
            ComputeForcedTime(params.bForce, params.nForceTime, params.bImmediately, params.llStartTime),
            ComputeEffectiveAskPeriod(params.bAsk, params.nAskPeriod), Now());
    }();
    return clock;
}

HBRUSH InfoBackgroundBrush()
{
    static const HBRUSH hBrush = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
    return hBrush;
}

void SetTextIfGiven(HWND hWnd, int nId, const CStringW& strText)
{
    if (!strText.IsEmpty()) ::SetDlgItemTextW(hWnd, nId, strText);
}

void ShowItem(HWND hWnd, int nId, bool bShow)
{
    ::ShowWindow(::GetDlgItem(hWnd, nId), bShow ? SW_SHOW : SW_HIDE);
}

void EndWithAnswer(HWND hWnd, RestartAnswer nAnswer)
{
    ::ShowWindow(hWnd, SW_HIDE);
    g_pRestartParams->nAnswer = nAnswer;
    ::PostQuitMessage(nAnswer);
    ::EndDialog(hWnd, IDC_RESTART_BTN_RESTART);
}

void OnInitDialog(HWND hWnd)
{
    SetTextIfGiven(hWnd, IDC_RESTART_QUESTION, g_strRestartQuestion);
    SetTextIfGiven(hWnd, IDC_RESTART_QUESTION_STATIC, g_strRestartQuestionStatic);
    if (!g_strRestartCaption.IsEmpty()) ::SetWindowTextW(hWnd, g_strRestartCaption);
    SetTextIfGiven(hWnd, IDC_RESTART_BTN_RESTART, g_strRestartBtnRestart);
    SetTextIfGiven(hWnd, IDC_RESTART_BTN_POSTPONE, g_strRestartBtnPostpone);
    SetTextIfGiven(hWnd, IDC_RESTART_TIME_LEFT_MSG, g_strRestartTimeLeft);

    ShowItem(hWnd, IDC_RESTART_TIME_LEFT_MSG, false);
    ShowItem(hWnd, IDC_RESTART_SECONDS_LEFT, false);
    if (!Clock().CanPostpone()) ::EnableWindow(::GetDlgItem(hWnd, IDC_RESTART_BTN_POSTPONE), FALSE);

    // Without the tick the prompt would miss the withdrawal and the countdown.
    g_nTimerId = ::SetTimer(hWnd, kTickTimerId, kTickMs, nullptr);
    if (g_nTimerId == 0) ZTSTD_THROW_LAST_ERROR();
    ::SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_hProgramIcon));
    const HWND hQuestion = ::GetDlgItem(hWnd, IDC_RESTART_QUESTION);
    ::SendMessageW(hQuestion, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(::GetSysColor(COLOR_INFOBK)));
    // Posted: the dialog manager selects the whole text after this message.
    ::PostMessageW(hQuestion, EM_SETSEL, 0, 0);

    ShowCentredTopmost(hWnd);
}

void OnTick(HWND hWnd)
{
    if (IsRequestWithdrawn()) {
        ::PostQuitMessage(kQuitWithdrawn);
        return;
    }
    const RestartTickResult tick = Clock().Tick(Now());
    switch (tick.action) {
    case RestartTick::StartCountdown:
        ShowItem(hWnd, IDC_RESTART_QUESTION_STATIC, false);
        ShowItem(hWnd, IDC_RESTART_TIME_LEFT_MSG, true);
        ShowItem(hWnd, IDC_RESTART_SECONDS_LEFT, true);
        ::EnableWindow(::GetDlgItem(hWnd, IDC_RESTART_BTN_POSTPONE), FALSE);
        ShowCentredTopmost(hWnd);
        break;
    case RestartTick::ShowSeconds:
        ::SetDlgItemInt(hWnd, IDC_RESTART_SECONDS_LEFT, tick.nSecondsLeft, FALSE);
        break;
    case RestartTick::CountdownOver:
        ::SetDlgItemInt(hWnd, IDC_RESTART_SECONDS_LEFT, tick.nSecondsLeft, FALSE);
        EndWithAnswer(hWnd, kAnswerCountdownOver);
        break;
    case RestartTick::Reshow:
        ShowCentredTopmost(hWnd);
        break;
    case RestartTick::None:
        break;
    }
}

void OnCommand(HWND hWnd, int nId)
{
    switch (nId) {
    case IDC_RESTART_BTN_RESTART:
        EndWithAnswer(hWnd, kAnswerRestart);
        break;
    case IDC_RESTART_BTN_POSTPONE:  // Esc and the close box send it too
        // A disabled Postpone cannot be clicked: the command then came from
        // Esc or the close box, which Windows' dialog manager drops while
        // the IDCANCEL button is disabled and Wine's still sends.
        if (!::IsWindowEnabled(::GetDlgItem(hWnd, IDC_RESTART_BTN_POSTPONE))) break;
        // An enabled one postpones as IDNO does.
        [[fallthrough]];
    case IDNO:
        if (!Clock().CountdownRunning()) ::ShowWindow(hWnd, SW_HIDE);
        break;
    default:
        OnTick(hWnd);
        break;
    }
}

INT_PTR HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInitDialog(hWnd);
        return TRUE;
    case WM_CLOSE:
        // The close box postpones only while Postpone itself can be pressed,
        // as the dialog manager of Windows decides; Wine's would always
        // turn it into the Postpone command.
        return ::IsWindowEnabled(::GetDlgItem(hWnd, IDC_RESTART_BTN_POSTPONE)) ? FALSE : TRUE;
    case WM_COMMAND:
        OnCommand(hWnd, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        OnTick(hWnd);
        return 0;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) != ::GetDlgItem(hWnd, IDC_RESTART_QUESTION)) return 0;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_INFOBK));
        return reinterpret_cast<INT_PTR>(InfoBackgroundBrush());
    case WM_DESTROY:
        if (g_nTimerId != 0) {
            ::KillTimer(hWnd, g_nTimerId);
            g_nTimerId = 0;
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace

INT_PTR CALLBACK RestartPromptDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (g_pRestartParams == nullptr) return 0;
    // Nothing may leave a window procedure: the run would end in terminate.
    try {
        Clock();  // the one-time values are taken at the first call
        return HandleMessage(hWnd, uMsg, wParam, lParam);
    }
    ZTERR_CATCH_TRACE(1, L"ombrel", "RestartPromptDlgProc")
    // A prompt that could not be set up ends as if it had never shown.
    if (uMsg == WM_INITDIALOG) ::EndDialog(hWnd, -1);
    return 0;
}

void ShowCentredTopmost(HWND hWnd)
{
    ::ShowWindow(hWnd, SW_RESTORE);
    RECT rect{};
    ::GetWindowRect(hWnd, &rect);
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    const int nX = (::GetSystemMetrics(SM_CXSCREEN) - nWidth) / 2;
    const int nY = (::GetSystemMetrics(SM_CYSCREEN) - nHeight) / 2;
    ::SetWindowPos(hWnd, HWND_TOPMOST, nX, nY, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

int ShowRestartPrompt(bool bAsk, int32_t nAskPeriod, bool bForce, int32_t nForceTime, bool bImmediately,
                      int64_t llStartTime)
{
    RestartPromptParams params{};
    params.hInstance = ::GetModuleHandleW(nullptr);
    params.request = {bImmediately, bForce, nForceTime, bAsk, nAskPeriod, llStartTime};

    g_pRestartParams = &params;
    // The answer is what the prompt ended with, not the dialog box's result: a
    // withdrawal ends the loop through the quit message and leaves it 0.
    ::DialogBoxParamW(params.hInstance, MAKEINTRESOURCEW(IDD_RESTART_PROMPT), nullptr, RestartPromptDlgProc, 0);
    g_pRestartParams = nullptr;
    return params.nAnswer;
}
