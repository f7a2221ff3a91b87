// Code tables of the error modules, and the mapping of system codes.
#pragma once

#include <windows.h>

#include <string>

namespace ZTERR {

// One row of a module's message or template table. The registry keeps the
// pointer: the table must outlive its registration.
struct ErrorTableEntry {
    int nCode;
    const wchar_t* szwText;
};

enum class TextKind { Message, Template };

}  // namespace ZTERR

void ZTERR_RegisterModuleErrorTexts(const wchar_t* szwModule, const ZTERR::ErrorTableEntry* pTable, int nCount);
void ZTERR_UnregisterModuleErrorTexts(const wchar_t* szwModule);
void ZTERR_RegisterModuleLocTemplates(const wchar_t* szwModule, const ZTERR::ErrorTableEntry* pTable, int nCount);
void ZTERR_UnregisterModuleLocTemplates(const wchar_t* szwModule);
// The registered text for (module, code) of either table; false when none.
bool ZTERR_LookupText(ZTERR::TextKind kind, const wchar_t* szwModule, int nCode, std::wstring& wstrText);

// Tables of the core framework (registered by ZTERR_ModuleInitialize).
const ZTERR::ErrorTableEntry* ZTERR_GetStdMessageTable(int& nCount);
const ZTERR::ErrorTableEntry* ZTERR_GetStdTemplateTable(int& nCount);
const ZTERR::ErrorTableEntry* ZTERR_GetDbMessageTable(int& nCount);
const ZTERR::ErrorTableEntry* ZTERR_GetConfMessageTable(int& nCount);

// Framework code ("ZTSTD") for a Win32 code; NTSTATUS errors are translated first.
int Win32ErrorToStdCode(DWORD dwCode);
// Win32 code for an NTSTATUS value, 0x80004005 when it has none.
DWORD NtStatusToWin32Error(DWORD dwStatus);
// The system's text for a code; false when the fallback text was produced.
bool ZTSTD_GetSystemErrorText(DWORD dwCode, std::wstring& wstrText);

// Codes of module "ZTSTD" that the framework raises by number.
namespace ZTSTD_ERR {
enum : int {
    NoError = 1180,
    SystemError = 1181,
    Unspecified = 1182,
    OutOfMemory = 1183,
    AccessDenied = 1184,
    NotInitialized = 1185,
    NotFound = 1186,
    BadParameter = 1187,
    OutOfRange = 1188,
    InvalidHandle = 1189,
    BufferTooSmall = 1190,
    TooLarge = 1191,
    CorruptData = 1192,
    NotPermitted = 1193,
    NotImplemented = 1194,
    Unavailable = 1195,
    CriticalFault = 1196,
    Timeout = 1197,
    AssertionFailed = 1198,
    Canceled = 1199,
    PathNotFound = 1205,
    ThreadParamExists = 1222,
    ThreadParamMissing = 1223,
    UnexpectedFault = 1225,
};
}  // namespace ZTSTD_ERR
