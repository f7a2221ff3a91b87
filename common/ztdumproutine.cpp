/*
 * Takes a failure through dump, event and process end. DumpRoutine checks the switches, puts every
 * buffer into one CrashContext and runs DumpWorker guarded, on the failing thread or, after a
 * stack overflow, on a new one. The worker builds its names from the DumpSetup made at start-up,
 * runs the tool under the dump lock and leaves in nResult the filter value that DumpRoutine
 * returns. Without SetDumperReady(true) beforehand the worker is skipped and the search for a
 * handler continues.
 */
#include "common/ztdumproutine.h"

#include <atomic>
#include <new>

#include "common/ztcrashevent.h"
#include "common/ztcrashstate.h"
#include "common/ztdumpsetup.h"
#include "common/ztfixedtext.h"
#include "common/ztsehguard.h"
#include "std/base/fatal.h"

namespace ZTDUMPER {

CUserDumpCS::CUserDumpCS() { InitializeCriticalSection(&m_cs); }
// The owning thread may enter again without blocking, but each Enter needs its own Leave.
void CUserDumpCS::Enter() { EnterCriticalSection(&m_cs); }
void CUserDumpCS::Leave() { LeaveCriticalSection(&m_cs); }

// TRUE has the right to open the token checked against the process, since the impersonated user
// may lack it. The thread reverts only once the token is held, or the destructor could not restore
// it.
ProcessIdentity::ProcessIdentity() {
    // No impersonation token: the thread already runs as the process.
    if (OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, TRUE, m_token.Out()))
        RevertToSelf();
}

ProcessIdentity::~ProcessIdentity() {
    if (m_token)
        SetThreadToken(nullptr, m_token.Get());
}

CUserDumpCS& GetUserDumpCS() {
    // Never destroyed: a crash during the exit handlers still takes it.
    alignas(CUserDumpCS) static unsigned char s_storage[sizeof(CUserDumpCS)];
    // Constructed once, even when several threads arrive together; placement new registers no
    // destructor and takes no heap.
    static CUserDumpCS* s_pCS = new (s_storage) CUserDumpCS();
    return *s_pCS;
}

namespace {

std::atomic<DWORD> g_dwToolWaitLimit{3 * 60 * 1000};

// Taken from the system's virtual memory, never from a heap.
struct CrashContext {
    // May be null: the tool is then given 0 and the worker works without a record.
    EXCEPTION_POINTERS* pInfo;
    // Taken before the worker starts, because after a stack overflow the worker runs on a
    // different thread.
    DWORD dwThreadId;
    wchar_t szwDumpFile[c_nPathChars];
    // Must stay writable, as CreateProcessW may modify the command line it is given.
    wchar_t szwCommandLine[521];
    wchar_t szwEventText[c_nEventTextChars];
    STARTUPINFOW startupInfo;
    PROCESS_INFORMATION processInfo;
    LONG nResult;
};

// The call returns 0 for a missing variable and the needed size for one that does not fit: an
// eight-character value gives 9, which is not below 8, so the unfilled buffer is never compared.
bool EnvironmentEquals(const char* szName, const char* szValue) {
    char szBuffer[8];
    const DWORD n = GetEnvironmentVariableA(szName, szBuffer, sizeof(szBuffer));
    return n > 0 && n < sizeof(szBuffer) && lstrcmpA(szBuffer, szValue) == 0;
}

void StartTool(CrashContext& context) {
    GetStartupInfoW(&context.startupInfo);
    context.startupInfo.dwFlags = 0;
    context.startupInfo.lpDesktop = nullptr;
    // With no application name given, the program is the first argument of the command line, so
    // the tool path must be quoted in case it holds spaces.
    if (!CreateProcessW(nullptr, context.szwCommandLine, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &context.startupInfo, &context.processInfo)) {
        // No tool is no error: the handling goes on with the event.
        context.processInfo = PROCESS_INFORMATION();
        return;
    }
    // The guards take over both handles and the context is cleared after that, so DumpRoutine does
    // not close them a second time.
    ZTSTD::UniqueHandle process(context.processInfo.hProcess);
    ZTSTD::UniqueHandle thread(context.processInfo.hThread);
    context.processInfo = PROCESS_INFORMATION();
    // A tool that does not end in time is left running; the handling goes on.
    WaitForSingleObject(process.Get(), g_dwToolWaitLimit.load());
}

void DumpWorker(CrashContext& context) {
    const EXCEPTION_RECORD* pRecord = context.pInfo ? context.pInfo->ExceptionRecord : nullptr;
    const DWORD dwCode = pRecord ? pRecord->ExceptionCode : 0;
    const DumpSetup& setup = GetDumpSetup();
    {
        // Held through the tool's start and the wait for it, so threads that crash together dump
        // one after another. It is released before the event is written.
        CUserDumpCS::Hold hold(GetUserDumpCS());
        BuildDumpFileName(pRecord, context.szwDumpFile, c_nPathChars);
        if (setup.szwToolPath[0]) {
            BuildToolCommandLine(setup.szwToolPath, context.dwThreadId, context.pInfo, context.szwDumpFile,
                                 IsDumpMessageBox(), setup.szwSuffix, context.szwCommandLine,
                                 sizeof(context.szwCommandLine) / sizeof(wchar_t));
            StartTool(context);
        }
    }
    // Under a debugger the handling ends after the dump: no event is written and the process is
    // not ended.
    if (IsDebuggerPresent()) {
        context.nResult = EXCEPTION_CONTINUE_EXECUTION;
        return;
    }
    FormatCrashEventText(pRecord, context.dwThreadId, GetCurrentProcessId(), setup.szwModuleName,
                         context.szwEventText, c_nEventTextChars);
    const bool bDiagnostic = pRecord && IsDiagnosticCode(dwCode);
    ReportCrashEvent(context.szwEventText, bDiagnostic);
    // A diagnostic code gets its dump and its event, then the program carries on where it was.
    if (bDiagnostic) {
        context.nResult = EXCEPTION_CONTINUE_EXECUTION;
        return;
    }
    TerminateProcess(GetCurrentProcess(), 3);
}

void WorkerCall(void* pContext) { DumpWorker(*static_cast<CrashContext*>(pContext)); }

// An exception inside the worker ends the process at once.
void WorkerFault(EXCEPTION_POINTERS* /*pInfo*/, void* /*pContext*/) {
    if (IsDebuggerPresent())
        ZTSTD_FatalStop();
    TerminateProcess(GetCurrentProcess(), 3);
    // Keeps this thread from returning into the failed worker should the call above come back.
    for (;;)
        Sleep(INFINITE);
}

void RunWorkerGuarded(CrashContext& context) { RunGuarded(WorkerCall, &context, WorkerFault, &context); }

DWORD WINAPI StackOverflowWorker(void* pContext) {
    RunWorkerGuarded(*static_cast<CrashContext*>(pContext));
    return 0;
}

}  // namespace

void SetToolWaitLimit(DWORD dwMilliseconds) { g_dwToolWaitLimit.store(dwMilliseconds); }

bool IsDiagnosticCode(DWORD dwCode) {
    if (dwCode != c_dwDiagnosticCode && dwCode != c_dwSecondDiagnosticCode)
        return false;
    // With both variables set to 1 the two codes lose their special treatment, and DumpWorker ends
    // the process as for any other failure.
    return !(EnvironmentEquals("ZTCS_UNIT_TEST", "1") && EnvironmentEquals("ZTPX_USE_GROUPS", "1"));
}

void AppendReasonWord(DWORD dwCode, FixedText& out) {
    switch (dwCode) {
    case c_dwFatalErrorCode:
        out.Append(L"abnormal");
        break;
    case c_dwBadAllocationCode:
        out.Append(L"nomemory");
        break;
    case c_dwDiagnosticCode:
        out.Append(L"diag");
        break;
    case c_dwSecondDiagnosticCode:
        out.Append(L"tal");
        break;
    default:
        out.Append(L"0x").AppendHex(dwCode);
    }
}

// Nothing separates the parts: folder C:\app\~dumps\, code 0xC0000005 and module srv give
// C:\app\~dumps\0xC0000005srv.dmp. The same reason in the same module gives the same path again.
void BuildDumpFileName(const EXCEPTION_RECORD* pRecord, wchar_t* pBuffer, size_t nCapacity) {
    const DumpSetup& setup = GetDumpSetup();
    FixedText name(pBuffer, nCapacity);
    name.Append(setup.szwDumpFolder);
    if (pRecord)
        AppendReasonWord(pRecord->ExceptionCode, name);
    name.Append(setup.szwModuleName).Append(L".dmp");
}

void BuildToolCommandLine(const wchar_t* szwToolPath, DWORD dwThreadId, const void* pExceptionInfo,
                          const wchar_t* szwDumpFile, bool bMessageBox, const wchar_t* szwSuffix,
                          wchar_t* pBuffer, size_t nCapacity) {
    FixedText line(pBuffer, nCapacity);
    line.AppendQuoted(szwToolPath).Append(L' ');
    // Thread 12 with its exception data at 0x1000 becomes 12*4096. The number is an address in
    // this process, so it means something only while this process lives.
    line.AppendDecimal(dwThreadId).Append(L'*').AppendDecimal(reinterpret_cast<uintptr_t>(pExceptionInfo));
    line.Append(L' ').AppendQuoted(szwDumpFile).Append(L' ');
    if (bMessageBox)
        line.Append(L"--messagebox");
    line.Append(L" -proj ").AppendQuoted(L"TQP");
    // The 7 counts the characters of the option with its two spaces, and the strict comparison
    // leaves room for the terminator. With capacity 521, suffix ab needs 7 + 4, so it goes in up
    // to length 509. It is added whole or not at all, since a cut would lose the closing quote.
    if (szwSuffix && *szwSuffix && !line.IsCut() &&
        line.Length() + 7 + FixedText::QuotedLength(szwSuffix) < nCapacity)
        line.Append(L" --stp ").AppendQuoted(szwSuffix);
}

LONG DumpRoutine(EXCEPTION_POINTERS* pInfo) {
    if (!IsDumpingEnabled())
        return EXCEPTION_CONTINUE_SEARCH;
    ProcessIdentity identity;
    // The pages arrive zeroed, so the process handles are null and the texts empty until the
    // worker fills them.
    auto* pContext = static_cast<CrashContext*>(
        VirtualAlloc(nullptr, sizeof(CrashContext), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!pContext)
        return EXCEPTION_CONTINUE_SEARCH;
    pContext->pInfo = pInfo;
    pContext->dwThreadId = GetCurrentThreadId();
    pContext->nResult = EXCEPTION_CONTINUE_SEARCH;
    if (IsDumperReady()) {
        const bool bStackOverflow =
            pInfo && pInfo->ExceptionRecord && pInfo->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW;
        if (bStackOverflow) {
            // The faulting thread has no stack left for the worker.
            ZTSTD::UniqueHandle thread(CreateThread(nullptr, 0, StackOverflowWorker, pContext, 0, nullptr));
            // If no thread could be created, nResult keeps its continue-search value.
            if (thread)
                WaitForSingleObject(thread.Get(), INFINITE);
        } else {
            RunWorkerGuarded(*pContext);
        }
    }
    // Left open only when the worker was cut short between start and wait.
    ZTSTD::UniqueHandle(pContext->processInfo.hThread).Reset();
    ZTSTD::UniqueHandle(pContext->processInfo.hProcess).Reset();
    // Read before the context is released.
    const LONG nResult = pContext->nResult;
    VirtualFree(pContext, 0, MEM_RELEASE);
    return nResult;
}

}  // namespace ZTDUMPER
