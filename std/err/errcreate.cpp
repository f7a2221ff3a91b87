/*
 * Creates and throws error objects. The public functions collect their variable arguments and pass
 * them to CreateErrorV, which picks the text, builds the object, adds localisation and formats the
 * message. Errors are thrown as raw pointers, and the one reference each carries passes to whoever
 * catches it. When memory runs out during creation, the pre-made out-of-memory error takes the new
 * one's place. The remaining functions classify an existing error or reach its localisation
 * through QueryInterface.
 */
#include "std/err/errcreate.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "std/base/fatal.h"
#include "std/err/cerror.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/trc/trace.h"

namespace ZTERR {

namespace {
// An empty text means the one registered for module and code. Null comes back only when the object
// itself cannot be allocated; a failing string copy throws and is caught in CreateErrorV.
CError* NewError(const wchar_t* szwModule, int nCode, const char* szFile, int nLine, const wchar_t* szwText) {
    std::wstring wstrTemplate;
    if (!szwText || !*szwText)
        ZTERR_LookupText(TextKind::Message, szwModule, nCode, wstrTemplate);
    else
        wstrTemplate = szwText;
    return new (std::nothrow) CError(szwModule, nCode, szFile, nLine, wstrTemplate.c_str());
}

void TraceCreated(const wchar_t* szwModule, int nCode, const char* szFile, int nLine) {
    ZTSTDTRC::Trace(5, szwModule ? szwModule : L"", L"Error %u/0x%X occured in %hs@%d\n",
                    static_cast<unsigned>(nCode), 0u, szFile ? szFile : "", nLine);
}

// Must not return: the last handler of CreateErrorV has no return value after it.
[[noreturn]] void StopOnException(const std::exception& e, int nLine) {
    ZTSTDTRC::Trace(1, L"ZTERR", L"\nUnexpected exception %hs, %hs@%d\n\n", e.what(), __FILE__, nLine);
    ZTSTD_FatalStop();
}
}  // namespace

Error* OutOfMemoryInstead() {
    Error* pError = ZTERR_GetOutOfMemoryError();
    if (!pError)
        std::abort();
    return pError;
}

Error* CreateErrorV(const LocParams* pLoc, const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                    const wchar_t* szwText, va_list args, bool bFormat) {
    try {
        CError* pError = NewError(szwModule, nCode, szFile, nLine, szwText);
        if (!pError)
            return OutOfMemoryInstead();
        // Traced before localisation and formatting, so the place is on record even if one of them
        // fails.
        TraceCreated(szwModule, nCode, szFile, nLine);
        // Owns the error while the next steps may throw; Detach then hands the reference to the
        // caller.
        ZTSTD::CPointer<CError> pHolder(pError);
        if (pLoc)
            pError->LocSetInfo(*pLoc);
        // Without formatting the message stays as the constructor set it, so a text such as "100%
        // full" is not read as a format.
        if (bFormat)
            pError->FormatMessageV(args, false);
        return static_cast<Error*>(pHolder.Detach());
    } catch (const std::bad_alloc&) {
        return OutOfMemoryInstead();
    } catch (const std::exception& e) {
        StopOnException(e, __LINE__);
    }
}

namespace {
// The ellipsis is here only to obtain a valid va_list for CreateErrorV. With bFormat false the
// list is never read.
Error* CreateVerbatimImpl(const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                          const wchar_t* szwText, ...) {
    va_list args;
    va_start(args, szwText);
    Error* pError = CreateErrorV(nullptr, szwModule, nCode, szFile, nLine, szwText, args, false);
    va_end(args);
    return pError;
}
}  // namespace

Error* CreateErrorVerbatim(const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                           const wchar_t* szwText) {
    return CreateVerbatimImpl(szwModule, nCode, szFile, nLine, szwText);
}

void Throw(Error* pError) {
    // Programming errors are traced at the raise, at level 1, so they show even if a catch site
    // drops them.
    if (ZTERR_IsProgrammingError(pError))
        ZTERR_TraceCaughtError(1, pError, nullptr, pError->GetFileName(), pError->GetLine(), "ZTERR_throwError");
    throw pError;
}

}  // namespace ZTERR

void ZTERR_throwError(const wchar_t* szwModule, int nCode, const char* szFile, int nLine, const wchar_t* szwText,
                      ...) {
    va_list args;
    va_start(args, szwText);
    ZTERR::Error* pError = ZTERR::CreateErrorV(nullptr, szwModule, nCode, szFile, nLine, szwText, args);
    // Has to run before Throw, which does not come back.
    va_end(args);
    ZTERR::Throw(pError);
}

namespace {
// The create functions' one body: the new error goes to *ppError, or is
// dropped when nobody asked for it.
void CreateInto(const ZTERR::LocParams* pLoc, ZTERR::Error** ppError, const wchar_t* szwModule, int nCode,
                const char* szFile, int nLine, const wchar_t* szwText, va_list args) {
    ZTERR::Error* pError = ZTERR::CreateErrorV(pLoc, szwModule, nCode, szFile, nLine, szwText, args);
    if (ppError)
        *ppError = pError;
    else
        pError->Release();
}
}  // namespace

void ZTERR_CreateError(ZTERR::Error** ppError, const wchar_t* szwModule, int nCode, const char* szFile, int nLine,
                       const wchar_t* szwText, ...) {
    va_list args;
    va_start(args, szwText);
    CreateInto(nullptr, ppError, szwModule, nCode, szFile, nLine, szwText, args);
    va_end(args);
}

// Works like ZTERR_CreateError, but the error already has its localisation record when the caller
// gets it. A null pLoc makes the two the same.
void ZTERR_CreateErrorLoc(const ZTERR::LocParams* pLoc, ZTERR::Error** ppError, const wchar_t* szwModule,
                          int nCode, const char* szFile, int nLine, const wchar_t* szwText, ...) {
    va_list args;
    va_start(args, szwText);
    CreateInto(pLoc, ppError, szwModule, nCode, szFile, nLine, szwText, args);
    va_end(args);
}

// Null returns normally, so a stored result can be passed without a test. Unlike Throw, it does
// not trace again.
void ZTERR_RethrowError(ZTERR::Error* pError) {
    if (pError)
        throw pError;
}

bool ZTERR_IsProgrammingError(ZTERR::Error* pError) {
    // Codes count only within their module, so an equal number from another module is not a match.
    if (!pError || std::wcscmp(pError->GetModule(), L"ZTSTD") != 0)
        return false;
    const int nCode = pError->GetId();
    return nCode == ZTSTD_ERR::BadParameter || nCode == ZTSTD_ERR::OutOfRange ||
           nCode == ZTSTD_ERR::AssertionFailed || nCode == ZTSTD_ERR::UnexpectedFault;
}

void ZTERR_SetErrorLoc(ZTERR::Error* pError, int nId, const wchar_t* szwModule, const wchar_t* szwArg1,
                       const wchar_t* szwArg2, const wchar_t* szwArg3, const wchar_t* szwArg4) {
    // Id 0 is refused because its empty record would become the newest and hide one that is set.
    if (!pError || nId == 0)
        return;
    ZTSTD::CPointer<ZTERR::ErrorLocalization2> pLoc;
    if (!pError->GetError2()->QueryInterface("ZTERR::ErrorLocalization2", reinterpret_cast<void**>(&pLoc)))
        return;
    ZTERR::LocParams params;
    params.nId = nId;
    params.szwModule = szwModule;
    params.szwArg1 = szwArg1;
    params.szwArg2 = szwArg2;
    params.szwArg3 = szwArg3;
    params.szwArg4 = szwArg4;
    // With the empty default, an unregistered id gives a record without format; it still counts as
    // set through its id.
    pLoc->LocSetInfo2(params, L"");
}

bool ZTERR_IsErrorLocalized(ZTERR::Error* pError) {
    if (!pError)
        return false;
    ZTSTD::CPointer<ZTERR::ErrorLocalization> pLoc;
    if (!pError->GetError2()->QueryInterface("ZTERR::ErrorLocalization", reinterpret_cast<void**>(&pLoc)))
        return false;
    return pLoc->LocIsSet();
}
