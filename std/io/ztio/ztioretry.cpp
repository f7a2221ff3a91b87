/*
 * Repeats a Win32 file operation while it fails with errors that tend to pass, pausing between
 * attempts. RunRetrying sorts each error code into access denied, file busy or final, and hands
 * the attempt number to the plan's pause; RandomPause offers waits that grow with that number.
 * Success and final errors return at once. In unit test mode, running out of attempts is a fatal
 * stop instead of a returned code.
 */
#include "std/io/ztioretry.h"

#include <algorithm>

#include "std/base/fatal.h"
#include "std/base/ztmodes.h"
#include "std/base/ztwaitevent.h"
#include "std/time/zttickcount.h"
#include "std/trc/trace.h"
#include "std/win32/ztrandom.h"

namespace ZTSTD_IO {

namespace {

const wchar_t* NameForTrace(const RetryPlan& plan) {
    return (plan.wstrName1.empty() ? plan.wstrName2 : plan.wstrName1).c_str();
}

DWORD GiveUp(DWORD dwError) {
    // A test must not sit out minutes of retries: it stops loudly instead.
    if (ZTSTD_IsUnitTestMode())
        ZTSTD_FatalStopFlushTrace();
    return dwError;
}

}  // namespace

void GetPauseBounds(unsigned nAttempt, int& nMinMs, int& nMaxMs) {
    // Attempt 0 gives 50 to 100 ms, attempt 9 and later ones 500 to 1000 ms. The cap is applied
    // before the cast, so a huge attempt number cannot overflow.
    const int nStep = static_cast<int>(std::min(nAttempt, 9u)) + 1;
    nMinMs = 50 * nStep;
    nMaxMs = 100 * nStep;
}

void RandomPause(unsigned nAttempt) {
    int nMinMs = 0;
    int nMaxMs = 0;
    GetPauseBounds(nAttempt, nMinMs, nMaxMs);
    const int nPause = ZTSTD_RandomInRange(nMinMs, nMaxMs);
    if (nPause <= 10) {
        Sleep(static_cast<DWORD>(nPause));
        return;
    }
    // A pause of 120 ms becomes a plain 10 ms sleep and then a 110 ms wait on the event.
    Sleep(10);
    ZTSTD_WaitOnWaitEvent(static_cast<DWORD>(nPause - 10));
}

uint32_t TicksSince(uint32_t nStart) {
    const uint32_t nNow = ZTSTD_GetTickCount32();
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x10 is 0x20 ticks.
    // Taking the smaller difference keeps a start slightly ahead of now from looking like weeks.
    return std::min(nNow - nStart, nStart - nNow);
}

DWORD RunRetrying(const RetryPlan& plan) {
    unsigned nAttempt = 0;
    bool bProbed = false;
    for (;;) {
        DWORD dwError = plan.attempt();
        if (dwError == ERROR_SUCCESS)
            return ERROR_SUCCESS;
        if (plan.traceError)
            plan.traceError(dwError);
        // From here a sharing violation shares the probe and the limit of a denial, and the caller
        // receives ERROR_ACCESS_DENIED; only traceError saw the original code.
        if (plan.bSharingIsDenial && dwError == ERROR_SHARING_VIOLATION)
            dwError = ERROR_ACCESS_DENIED;

        if (dwError == ERROR_ACCESS_DENIED) {
            if (!bProbed) {
                bProbed = true;
                const auto& probe = plan.probe ? plan.probe : Win32_Fix_ERROR_ACCESS_DENIED;
                if (!plan.wstrName1.empty())
                    probe(plan.wstrName1, plan.bName1ReadOnly, plan.bName1AsFile);
                if (!plan.wstrName2.empty())
                    probe(plan.wstrName2, false, false);
            }
            // Counting starts at 0, so a limit of 3 permits four calls. Both kinds of error
            // advance the same counter.
            if (nAttempt >= kAccessDeniedAttempts)
                return GiveUp(dwError);
            ZTSTDTRC::Trace(1, L"ZTSTD", L"Error ERROR_ACCESS_DENIED (attempt %u from %u) for the file '%ls'",
                            nAttempt, kAccessDeniedAttempts, NameForTrace(plan));
        } else if (dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_USER_MAPPED_FILE) {
            if (nAttempt >= kBusyAttempts)
                return GiveUp(dwError);
            ZTSTDTRC::Trace(1, L"ZTSTD", L"Error %d (attempt %u from %u) for the file '%ls'",
                            static_cast<int>(dwError), nAttempt, kBusyAttempts, NameForTrace(plan));
        } else {
            return dwError;
        }
        plan.pause(nAttempt);
        ++nAttempt;
    }
}

}  // namespace ZTSTD_IO
