/*
 * Checks that constructing a ZTSTD_AppToken installs the process-wide failure handlers and that
 * ZTSTD_AppDeinitialize puts back what was there before. The main test first installs marker
 * handlers of its own, takes a snapshot of the hooks while the token is active and another after
 * the shutdown, and compares both by address. Hooks are shared by the whole process, so the test
 * ends by restoring the ones it found. Smaller tests cover a null token, the default exception
 * flags and runtime hooks that may be absent.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <exception>
#include <new>

#include "common/ztappinit.h"
#include "common/ztcrashhandlers.h"
#include "common/ztcrashstate.h"
#include "common/ztcrthooks.h"
#include "common/ztinitmain.h"
#include "std/base/fatal.h"
#include "std/hstd/ztinit.h"
#include "std/thr/ztcmdline.h"
#include "std/win32/ztprocargs.h"

namespace {

// The main start-up needs the process arguments, which a process sets once.
void EnsureProcessArgs() {
    // The three values only receive results; what counts is whether arguments are already set,
    // since then they must not be set again.
    int argc = 0;
    wchar_t** argvW = nullptr;
    char** argvA = nullptr;
    if (ZTSTD_GetProcessArgs(argc, argvW, argvA))
        return;
    // Static storage keeps the program name and the array valid after this function returns. The
    // array ends in a null pointer, as argv does, which the count of 1 leaves out.
    static wchar_t szwProgram[] = L"unit_startup.exe";
    static wchar_t* argv[] = {szwProgram, nullptr};
    ZTSTD_SetProcessArgs(1, argv);
}

// These four serve as markers: the tests compare their addresses and do not trigger them.
LONG WINAPI TestFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }
int __cdecl TestNewHandler(size_t) { return 0; }
void __cdecl TestPurecall() {}
void __cdecl TestInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, uintptr_t) {}

// The current value of a hook, read by setting it to itself.
template <class Fn, class Set>
Fn Current(Set set) {
    // Setting a hook returns the old one, so reading takes two calls, and between them the hook is
    // null. A failure in that gap, or another thread setting the same hook, would upset the
    // result.
    Fn p = set(nullptr);
    set(p);
    return p;
}

// One snapshot of the hooks, so that the states during and after the token can be compared field
// by field.
struct HookState {
    LPTOP_LEVEL_EXCEPTION_FILTER pFilter;
    ZTCRT::NewHandler pNewHandler;
    int nNewMode;
    ZTCRT::PurecallHandler pPurecall;
    ZTCRT::PurecallHandler pPureVirtual;
    ZTCRT::InvalidParameterHandler pInvalidParameter;
};

HookState ReadHooks() {
    HookState state{};
    state.pFilter = Current<LPTOP_LEVEL_EXCEPTION_FILTER>([](LPTOP_LEVEL_EXCEPTION_FILTER p) {
        return SetUnhandledExceptionFilter(p);
    });
    state.pNewHandler = Current<ZTCRT::NewHandler>([](ZTCRT::NewHandler p) { return ZTCRT::SetNewHandler(p); });
    // The mode is a number and not a pointer, so Current does not fit; the same trick is done by
    // hand with 0 as the passing value.
    state.nNewMode = ZTCRT::SetNewMode(0);
    ZTCRT::SetNewMode(state.nNewMode);
    state.pPurecall = Current<ZTCRT::PurecallHandler>([](ZTCRT::PurecallHandler p) {
        return ZTCRT::SetPurecallHandler(p);
    });
    state.pPureVirtual = Current<ZTCRT::PurecallHandler>([](ZTCRT::PurecallHandler p) {
        return ZTCRT::SetPureVirtualHook(p);
    });
    state.pInvalidParameter = Current<ZTCRT::InvalidParameterHandler>([](ZTCRT::InvalidParameterHandler p) {
        return ZTCRT::SetInvalidParameterHandler(p);
    });
    return state;
}

TEST(AppStartup, TokenInstallsTheFailureHandlersAndTheShutdownPutsBackWhatTheyReplaced) {
    EnsureProcessArgs();
    // Each flag records whether the runtime offers that hook. Where it does not, the checks for it
    // are skipped below.
    bool bHasNewHandler = false, bHasPurecall = false, bHasInvalidParameter = false;
    const LPTOP_LEVEL_EXCEPTION_FILTER pOriginalFilter = SetUnhandledExceptionFilter(TestFilter);
    const ZTCRT::NewHandler pOriginalNew = ZTCRT::SetNewHandler(TestNewHandler, &bHasNewHandler);
    // Starting from mode 0 makes the change to 1 visible, and the return to 0 after the shutdown
    // as well.
    const int nOriginalMode = ZTCRT::SetNewMode(0);
    const ZTCRT::PurecallHandler pOriginalPurecall = ZTCRT::SetPurecallHandler(TestPurecall, &bHasPurecall);
    const ZTCRT::PurecallHandler pOriginalPureVirtual = ZTCRT::SetPureVirtualHook(TestPurecall);
    const ZTCRT::InvalidParameterHandler pOriginalIph =
        ZTCRT::SetInvalidParameterHandler(TestInvalidParameter, &bHasInvalidParameter);

    auto* pToken = new ZTSTD_AppToken;
    const HookState during = ReadHooks();
    EXPECT_EQ(ZTDUMPER::CrashFilter, during.pFilter);
    EXPECT_EQ(ZTDUMPER::PurecallHook, during.pPureVirtual);
    if (bHasNewHandler) {
        EXPECT_EQ(ZTDUMPER::AllocationFailureHandler, during.pNewHandler);
        EXPECT_EQ(1, during.nNewMode);
    }
    if (bHasPurecall) {
        EXPECT_EQ(ZTDUMPER::PurecallHook, during.pPurecall);
    }
    if (bHasInvalidParameter) {
        EXPECT_EQ(ZTDUMPER::InvalidParameterHook, during.pInvalidParameter);
    }
    EXPECT_EQ(ZTDUMPER::TerminateHandler, ZTSTD_GetFatalHook());
    EXPECT_EQ(ZTDUMPER::TerminateHandler, std::get_terminate());
    // SetErrorMode returns the previous mode, so this check also clears it, and the next statement
    // sets the three bits again. They are 0x0001, 0x0002 and 0x8000, together 0x8003; the mask
    // ignores other bits the process may carry.
    EXPECT_EQ(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX,
              SetErrorMode(0) & 0x8003u);
    SetErrorMode(0x8003);
    EXPECT_TRUE(ZTDUMPER::IsDumperReady());
    EXPECT_STREQ(L"ztcorvanta", ZTDUMPER::GetProductName());
    EXPECT_EQ(3u, ZTDUMPER::GetCrashEventId());
    // The parameter module counts itself as a framework user too.
    EXPECT_GE(ZTSTD_GetInitCount(), 1);
    EXPECT_EQ(1, ZTSTD_OTRC_GetInitCount());
    // A fatal stop's breakpoint now reaches the crash filter.
    EXPECT_TRUE(ZTSTD_IsCrashHandlingInstalled());

    ZTSTD_AppDeinitialize(pToken);
    // The markers must be back, which shows that the shutdown restores the replaced handlers and
    // does not just clear them.
    const HookState after = ReadHooks();
    EXPECT_EQ(TestFilter, after.pFilter);
    EXPECT_EQ(TestPurecall, after.pPureVirtual);
    if (bHasNewHandler) {
        EXPECT_EQ(TestNewHandler, after.pNewHandler);
        EXPECT_EQ(0, after.nNewMode);
    }
    if (bHasPurecall) {
        EXPECT_EQ(TestPurecall, after.pPurecall);
    }
    if (bHasInvalidParameter) {
        EXPECT_EQ(TestInvalidParameter, after.pInvalidParameter);
    }
    EXPECT_FALSE(ZTDUMPER::IsDumperReady());
    EXPECT_FALSE(ZTDUMPER::IsDumpingEnabled());
    EXPECT_FALSE(ZTSTD_IsCrashHandlingInstalled());
    EXPECT_EQ(nullptr, ZTSTD_GetFatalHook());
    // While the token was active the count was only known to be at least 1; now each user must
    // have released its share.
    EXPECT_EQ(0, ZTSTD_GetInitCount());
    EXPECT_EQ(0, ZTSTD_OTRC_GetInitCount());

    // The markers are replaced by the handlers found at the start, so later tests in this process
    // do not inherit them.
    ZTCRT::SetInvalidParameterHandler(pOriginalIph);
    ZTCRT::SetPureVirtualHook(pOriginalPureVirtual);
    ZTCRT::SetPurecallHandler(pOriginalPurecall);
    ZTCRT::SetNewMode(nOriginalMode);
    ZTCRT::SetNewHandler(pOriginalNew);
    SetUnhandledExceptionFilter(pOriginalFilter);
    // The shutdown switched dumping off, as checked above, and it is switched on again for the
    // tests that follow.
    ZTDUMPER::SetDumpingEnabled(true);
}

TEST(AppStartup, NullTokenShutdownDoesNothing) {
    ZTSTD_AppDeinitialize(nullptr);
    // The count is process-wide, so 0 also relies on earlier tests having balanced their own
    // start-ups.
    EXPECT_EQ(0, ZTSTD_GetInitCount());
}

TEST(AppStartup, ExceptionFlagsDefaultByWindowsMajorVersion) {
    const struct {
        unsigned int nMajor;
        // Major versions up to 4 give 4 and later ones give 5; the rows 4 and 5 sit on either side
        // of the step.
        uint32_t nFlags;
    } rows[] = {{3, 4}, {4, 4}, {5, 5}, {6, 5}, {10, 5}};
    for (const auto& row : rows)
        EXPECT_EQ(row.nFlags, ZTINITMAIN::DefaultExceptionFlags(row.nMajor)) << row.nMajor;
}

TEST(AppStartup, CrtHooksMissingFromWinesRuntimeAreLookedUpNotRequired) {
    // The decorated new-handler pair exists in every msvcrt.dll, Wine's too.
    bool bPresent = false;
    // Setting null gives back the current handler and fills bPresent. The old handler is put back
    // before the check, so a failed check does not leave the process without one.
    ZTCRT::NewHandler pOld = ZTCRT::SetNewHandler(nullptr, &bPresent);
    ZTCRT::SetNewHandler(pOld);
    EXPECT_TRUE(bPresent);
    // The others may be absent: calling them is still safe.
    ZTCRT::SetAbortBehavior(0, 1);
    ZTCRT::ConfigThreadLocale(0);
}

}  // namespace
