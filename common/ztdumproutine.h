// The dump routine: has the dump tool write a dump of this process, writes
// the crash event and, unless the code is diagnostic, ends the process with
// exit code 3. Nothing here allocates from a heap.
#pragma once

#include <windows.h>

#include <cstddef>

#include "std/base/ztnoncopyable.h"
#include "std/base/ztunique.h"

namespace ZTDUMPER {

// Serialises the dump preparation and each start of the dump tool; never
// deleted while the process runs.
class CUserDumpCS : ZTSTD::NonCopyable {
public:
    CUserDumpCS();
    void Enter();
    void Leave();

    class Hold : ZTSTD::NonCopyable {
    public:
        explicit Hold(CUserDumpCS& cs) : m_cs(cs) { m_cs.Enter(); }
        ~Hold() { m_cs.Leave(); }

    private:
        CUserDumpCS& m_cs;
    };

private:
    CRITICAL_SECTION m_cs;
};
CUserDumpCS& GetUserDumpCS();

// The thread's impersonation is dropped for the handling and put back when
// the scope ends (also when it is left by an exception).
class ProcessIdentity : ZTSTD::NonCopyable {
public:
    ProcessIdentity();
    ~ProcessIdentity();

private:
    ZTSTD::UniqueHandle m_token;
};

constexpr DWORD kFatalErrorCode = 0xEBADC0DE;
constexpr DWORD kBadAllocationCode = 0xEEEDF00D;
constexpr DWORD kDiagnosticCode = 0x22849FDF;
constexpr DWORD kSecondDiagnosticCode = 0x42849FD0;
constexpr DWORD kHeapCorruptionCode = 0xC0000374;

// 0x22849FDF and 0x42849FD0, except in unit-test mode with ZTPX_USE_GROUPS=1.
bool IsDiagnosticCode(DWORD dwCode);

// "abnormal", "nomemory", "diag", "tal", else "0x" and the code in hex.
void AppendReasonWord(DWORD dwCode, class FixedText& out);
// Dump folder, reason word, module name, ".dmp" (no reason without a record).
void BuildDumpFileName(const EXCEPTION_RECORD* pRecord, wchar_t* pBuffer, size_t nCapacity);
// The tool's command line; the suffix (when set and it fits) goes last as
// --stp "suffix". Every argument is quoted by the run time's rules.
void BuildToolCommandLine(const wchar_t* szwToolPath, DWORD dwThreadId, const void* pExceptionInfo,
                          const wchar_t* szwDumpFile, bool bMessageBox, const wchar_t* szwSuffix,
                          wchar_t* pBuffer, size_t nCapacity);

// How long the worker waits for the tool before it goes on (default three
// minutes: a hung tool must not hang the program and its caller).
void SetToolWaitLimit(DWORD dwMilliseconds);

// The filter value: 0 continue search, -1 continue execution.
LONG DumpRoutine(EXCEPTION_POINTERS* pInfo);

}  // namespace ZTDUMPER
