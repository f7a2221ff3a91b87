// Stopping the process on a broken invariant, and the assertion check.
#pragma once

// Set by the process start-up to the crash handler's terminate handler;
// called by ZTSTD_FatalStopFlushTrace before the stop.
typedef void (*ZTSTD_FatalHook)();
void ZTSTD_SetFatalHook(ZTSTD_FatalHook pHook);
ZTSTD_FatalHook ZTSTD_GetFatalHook();

// The process start-up sets this once its unhandled-exception filter is in
// place (and clears it when the filter is removed). Without it, and without a
// debugger, a breakpoint would end the process with 0x80000003 instead of 1.
void ZTSTD_SetCrashHandlingInstalled(bool bInstalled);
bool ZTSTD_IsCrashHandlingInstalled();

// The tracer registers its flush here (the fatal stop cannot include it, the
// tracer sits above); null clears it. ZTSTD_FlushTraceForStop calls it when set.
typedef void (*ZTSTD_TraceFlushHook)();
void ZTSTD_SetTraceFlushHook(ZTSTD_TraceFlushHook pHook);
void ZTSTD_FlushTraceForStop();

// Breakpoint (only where a debugger or the crash handler takes it), then
// exit code 1. Never returns.
[[noreturn]] void ZTSTD_FatalStop();
// Flushes the trace, calls the fatal hook when set, then ZTSTD_FatalStop.
[[noreturn]] void ZTSTD_FatalStopFlushTrace();

// Flushes the trace and raises "ZTSTD" 1198 with the expression text.
[[noreturn]] void ZTSTD_ThrowAssertionFailed(const char* szFile, int nLine, const char* szExpression);
void ZTSTD_Assert(bool bCondition, const char* szExpression, const char* szFile, int nLine);

#define ZTSTD_ASSERT(expr) ZTSTD_Assert(static_cast<bool>(expr), #expr, __FILE__, __LINE__)
// The same with the expression's text given by the caller.
#define ZTSTD_ASSERT_TEXT(expr, text) ZTSTD_Assert(static_cast<bool>(expr), (text), __FILE__, __LINE__)
#define ZTSTD_ASSERT_AT(expr, text, file, line) ZTSTD_Assert(static_cast<bool>(expr), (text), (file), (line))
#define ZTSTD_THROW_ASSERTION(text) ZTSTD_ThrowAssertionFailed(__FILE__, __LINE__, (text))
