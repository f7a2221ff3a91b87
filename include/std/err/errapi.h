// Creating, raising and tracing framework errors.
#pragma once

#include <windows.h>

#include "std/base/ztraise.h"
#include "std/err/error.h"

// Creates, formats and raises (throws ZTERR::Error*). A null text means the
// text registered for (module, code); the variable arguments fill it.
[[noreturn]] void ZTERR_throwError(const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                                   const wchar_t* szwText, ...);
// The same creation without raising: the error goes to *ppError (when
// ppError is non-null) with one reference.
void ZTERR_CreateError(ZTERR::Error** ppError, const wchar_t* szwModule, int nCode, const char* szFile,
                       int nLine, const wchar_t* szwText, ...);
void ZTERR_CreateErrorLoc(const ZTERR::LocParams* pLoc, ZTERR::Error** ppError, const wchar_t* szwModule,
                          int nCode, const char* szFile, int nLine, const wchar_t* szwText, ...);
// Raises the given error again (the caller's reference passes on); nothing for null.
void ZTERR_RethrowError(ZTERR::Error* pError);

// One numbered line per error of the inner chain, at the given level
// (level 1 for programming errors); module null or empty means "ZTERR".
void ZTERR_TraceCaughtError(int nLevel, ZTERR::Error* pError, const wchar_t* szwModule, const char* szFile,
                            int nLine, const char* szFunction);
#define ZTERR_TRACE_CAUGHT(level, err, module, fn) ZTERR_TraceCaughtError(level, err, module, __FILE__, __LINE__, fn)

void ZTERR_SetErrorLoc(ZTERR::Error* pError, int nId, const wchar_t* szwModule, const wchar_t* szwArg1 = nullptr,
                       const wchar_t* szwArg2 = nullptr, const wchar_t* szwArg3 = nullptr,
                       const wchar_t* szwArg4 = nullptr);
bool ZTERR_IsErrorLocalized(ZTERR::Error* pError);

// "ZTSTD" 1187, 1188, 1198 and 1225: traced at level 1 when raised and caught.
bool ZTERR_IsProgrammingError(ZTERR::Error* pError);

// The pre-made out-of-memory error with a reference for the caller (null
// only when the error module cannot make it either).
ZTERR::Error* ZTERR_GetOutOfMemoryError();

// Raise functions of module "ZTSTD".
[[noreturn]] void ZTSTD_ThrowInitInProgress(const char* szFile, int nLine);
[[noreturn]] void ZTSTD_ThrowAlwaysLastErrorCode(DWORD dwCode, const char* szFile, int nLine, bool bMapToStdCode);
[[noreturn]] void ZTSTD_ThrowLastErrorCode(DWORD dwCode, const char* szFile, int nLine, bool bMapToStdCode);
[[noreturn]] void ZTSTD_ThrowLastErrorI(const char* szFile, int nLine, bool bMapToStdCode);
[[noreturn]] void ZTSTD_ThrowLastError(const char* szFile, int nLine);
[[noreturn]] void ZTSTD_ThrowErrnoError(int nErrno, int nLine);

// The raising macros: every raise names its own file and line through them.
// The _AT forms take a position given by the caller, for errors whose source
// is part of what the traces show.
#define ZTERR_THROW(module, code, ...) ZTERR_throwError((module), (code), __FILE__, __LINE__, __VA_ARGS__)
#define ZTERR_THROW_AT(file, line, module, code, ...) \
    ZTERR_throwError((module), (code), (file), (line), __VA_ARGS__)
#define ZTSTD_THROW_INIT_IN_PROGRESS() ZTSTD_ThrowInitInProgress(__FILE__, __LINE__)

// Win32 failures: the plain forms map the code to a framework code, the
// _UNMAPPED forms raise "ZTSTD" 1181 with the system code as subcode.
#define ZTSTD_THROW_LAST_ERROR() ZTSTD_ThrowLastErrorI(__FILE__, __LINE__, true)
#define ZTSTD_THROW_LAST_ERROR_UNMAPPED() ZTSTD_ThrowLastError(__FILE__, __LINE__)
#define ZTSTD_THROW_WIN32(code) ZTSTD_ThrowLastErrorCode((code), __FILE__, __LINE__, true)
#define ZTSTD_THROW_WIN32_UNMAPPED(code) ZTSTD_ThrowLastErrorCode((code), __FILE__, __LINE__, false)
#define ZTSTD_THROW_WIN32_AT(code, file, line) ZTSTD_ThrowLastErrorCode((code), (file), (line), true)
#define ZTSTD_THROW_LAST_ERROR_AT(file, line) ZTSTD_ThrowLastErrorI((file), (line), true)
#define ZTSTD_THROW_LAST_ERROR_UNMAPPED_AT(file, line) ZTSTD_ThrowLastError((file), (line))
