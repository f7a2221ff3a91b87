/*
 * Keeps an error's text, its link to an inner error and its localisation records. The constructor
 * takes the template as the first message, and FormatMessageV later replaces that message from the
 * same template. Links, records and message changes go through one lock shared by all error
 * objects, and some methods take it again while they hold it. A localisation record is complete
 * before it is linked in, so the getters fetch the newest one under the lock and read it after
 * leaving.
 */
#include "std/err/cerror.h"

#include <new>

#include "std/err/errapi.h"
#include "std/err/errloc.h"
#include "std/err/errstate.h"
#include "std/err/wformat.h"

namespace ZTERR {

namespace {
// Matches szwArg1 to szwArg9 as listed in LocSetInfo2; both must change together.
constexpr int kMaxLocArgs = 9;
constexpr int kMaxLocPar = 1024;

// Holds the shared error lock for one scope. Clone and WouldCloseCycle call locking methods of
// other errors while they hold it, so the same thread must be able to enter it again.
class ErrorLockScope {
public:
    ErrorLockScope() : m_pCS(GetErrorLock()), m_guard(m_pCS) {}

private:
    // Must be declared before m_guard: the guard is built from this pointer and destroyed first,
    // so the lock object outlives its use even if the module swaps it out meanwhile.
    ZTSTD::CPointer<ZTSTD::CriticalSection> m_pCS;
    ZTSTD::AutoCriticalSection m_guard;
};
}  // namespace

// Copies this record and, by recursion, every older one in the same order. The caller takes over
// the new object's reference through Attach, without another AddRef.
CError::LocInfo* CError::LocInfo::CloneChain() const {
    auto* pCopy = new LocInfo;
    pCopy->m_nId = m_nId;
    pCopy->m_wstrFormat = m_wstrFormat;
    pCopy->m_wstrModule = m_wstrModule;
    pCopy->m_vecParams = m_vecParams;
    if (m_pNext)
        pCopy->m_pNext.Attach(m_pNext->CloneChain());
    return pCopy;
}

// Null strings become empty. The message starts as the unformatted template, which is all a
// verbatim error needs.
CError::CError(const wchar_t* szwModule, int nCode, const char* szFile, int nLine, const wchar_t* szwTemplate)
    : m_nId(nCode),
      m_wstrTemplate(szwTemplate ? szwTemplate : L""),
      m_wstrMessage(m_wstrTemplate),
      m_wstrModule(szwModule ? szwModule : L""),
      m_strFile(szFile ? szFile : ""),
      m_nLine(nLine) {}

// Formats from the template each time, so a second call replaces the earlier message instead of
// extending it.
void CError::FormatMessageV(va_list args, bool bLargestOnly) {
    ErrorLockScope lock;
    // Without a template the present message stays, such as the one SetMessageText gave the
    // pre-made out-of-memory error.
    if (m_wstrTemplate.empty())
        return;
    constexpr size_t kLargest = 8192;
    std::wstring wstrBuffer;
    for (size_t n = bLargestOnly ? kLargest : 128; n <= kLargest; n *= 2) {
        wstrBuffer.assign(n, L'\0');
        // Formatting uses up a va_list, so each try needs its own copy.
        va_list copy;
        va_copy(copy, args);
        const int nWritten = CrtVsnwprintf(wstrBuffer.data(), n, m_wstrTemplate.c_str(), copy);
        va_end(copy);
        // The terminator needs a place too: 127 characters fit the first buffer of 128, while 128
        // characters go on to the buffer of 256.
        if (nWritten >= 0 && static_cast<size_t>(nWritten) < n) {
            wstrBuffer.resize(static_cast<size_t>(nWritten));
            m_wstrMessage = std::move(wstrBuffer);
            return;
        }
        if (n == kLargest) {
            // What does not fit is cut at the last character before the terminator.
            wstrBuffer[kLargest - 1] = L'\0';
            wstrBuffer.resize(wcslen(wstrBuffer.c_str()));
            m_wstrMessage = std::move(wstrBuffer);
            return;
        }
    }
}

// Changes the message only. The template stays, and a later SetMessage with a non-empty template
// overwrites this text.
void CError::SetMessageText(const wchar_t* szwText) {
    ErrorLockScope lock;
    m_wstrMessage = szwText ? szwText : L"";
}

// True when this error is pError or one of its inner errors: the link would
// close a ring, and every walk down the chain (the catch-site trace, Clone)
// would never end. Under the error lock, so no other link changes meanwhile.
// Every link is checked here, so the chain walked has no ring and ends.
bool CError::WouldCloseCycle(Error* pError) {
    // With A linked to B, B.SetPrevError(A) visits A, then finds B, which is this object, and
    // returns true. Linking an error to itself is found in the first round, and null skips the
    // loop, so clearing a link is always allowed.
    while (pError) {
        if (pError == static_cast<Error*>(this))
            return true;
        // Must be null in each round, as GetPrevError leaves a pointer that is already set
        // untouched.
        Error* pInner = nullptr;
        pError->GetError2()->GetPrevError(&pInner);
        if (pInner)
            pInner->Release();  // the chain holds it while the lock is held
        pError = pInner;
    }
    return false;
}

void CError::SetPrevError(Error* pError) {
    {
        // The inner block leaves the lock before the raise below, which has to build another
        // error.
        ErrorLockScope lock;
        if (!WouldCloseCycle(pError)) {
            if (pError)
                pError->AddRef();
            // The reference is added before Attach lets go of the old link, so setting the error
            // that is already linked does not free it on the way.
            m_pPrevError.Attach(pError);
            return;
        }
    }
    ZTSTD_THROW_BAD_PARAM("pError");
}

void CError::SetPrevError2(Error2* pError) { SetPrevError(pError ? pError->GetError() : nullptr); }

// The output must be null on entry; otherwise nothing is written. The caller gets a reference of
// its own and must release it.
void CError::GetPrevError(Error** ppError) {
    if (!ppError || *ppError)
        return;
    ErrorLockScope lock;
    if (m_pPrevError)
        m_pPrevError.CopyTo(ppError);
}

void CError::GetPrevError2(Error2** ppError) {
    if (!ppError || *ppError)
        return;
    ErrorLockScope lock;
    // GetError2 adds no reference, so one is added here for the caller.
    if (m_pPrevError) {
        *ppError = m_pPrevError->GetError2();
        (*ppError)->AddRef();
    }
}

// Makes a deep copy: the inner errors and all localisation records are copied too, so later links
// or records on either error do not show in the other.
bool CError::Clone(Error2** ppError) {
    ErrorLockScope lock;
    ZTSTD::CPointer<CError> pCopy(new (std::nothrow) CError(m_wstrModule.c_str(), m_nId, m_strFile.c_str(),
                                                              m_nLine, m_wstrTemplate.c_str()));
    if (!pCopy)
        return false;
    pCopy->m_nSubcode = m_nSubcode;
    // The constructor only set the template as message. The arguments are gone by now, so the
    // formatted text is copied.
    pCopy->m_wstrMessage = m_wstrMessage;
    if (m_pPrevError) {
        Error2* pInnerCopy = nullptr;
        // If the inner copy fails, pCopy releases the half-made outer one.
        if (!m_pPrevError->GetError2()->Clone(&pInnerCopy))
            return false;
        // Clone gave one reference and GetError adds none, so Attach takes over exactly that one.
        pCopy->m_pPrevError.Attach(pInnerCopy->GetError());
    }
    if (m_pLocInfo)
        pCopy->m_pLocInfo.Attach(m_pLocInfo->CloneChain());
    // With a null ppError the copy is dropped on return and only the result is reported.
    if (ppError)
        *ppError = static_cast<Error2*>(pCopy.Detach());
    return true;
}

bool CError::QueryInterface(const char* szInterface, void** ppObject) {
    // The result leaves as void*, so each entry must be the exact base the caller reads it as.
    // ErrorLocalization is answered with an ErrorLocalization2 pointer, which therefore has to be
    // usable as both.
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, static_cast<Error2*>(this),
                                      {{"ZTERR::Error2", static_cast<Error2*>(this)},
                                       {"ZTERR::Error", static_cast<Error*>(this)},
                                       {"ZTERR::ErrorLocalization", static_cast<ErrorLocalization2*>(this)},
                                       {"ZTERR::ErrorLocalization2", static_cast<ErrorLocalization2*>(this)}});
}

// The returned reference keeps the record alive after the lock is left, even when LocSetInfo2 puts
// a newer one in front.
ZTSTD::CPointer<CError::LocInfo> CError::NewestRecord() {
    ErrorLockScope lock;
    return m_pLocInfo;
}

// The getters below hand out texts of the newest record; records are never
// changed once made, and the error keeps them alive.
int CError::LocGetFormatId() {
    ZTSTD::CPointer<LocInfo> p = NewestRecord();
    return p ? p->m_nId : 0;
}

const wchar_t* CError::LocGetFormatString() {
    ZTSTD::CPointer<LocInfo> p = NewestRecord();
    return p ? p->m_wstrFormat.c_str() : L"";
}

const wchar_t* CError::LocGetPar(int i) {
    ZTSTD::CPointer<LocInfo> p = NewestRecord();
    // Numbers start at 1: with two parameters, 1 and 2 give texts while 0 and 3 give an empty one.
    // The test i < 1 also keeps the index i - 1 from wrapping.
    if (!p || i < 1 || i > kMaxLocPar || static_cast<size_t>(i) > p->m_vecParams.size())
        return L"";
    return p->m_vecParams[static_cast<size_t>(i) - 1].c_str();
}

int CError::LocGetParCount() {
    ZTSTD::CPointer<LocInfo> p = NewestRecord();
    return p ? static_cast<int>(p->m_vecParams.size()) : 0;
}

bool CError::LocIsSet() {
    ZTSTD::CPointer<LocInfo> p = NewestRecord();
    // A record made with id 0 and no format only names a module and does not count as set.
    return p && (p->m_nId != 0 || !p->m_wstrFormat.empty());
}

const wchar_t* CError::LocGetModule() {
    ZTSTD::CPointer<LocInfo> p = NewestRecord();
    return p ? p->m_wstrModule.c_str() : m_wstrModule.c_str();
}

// Adds a record in front of the older ones. It is filled before the lock is taken, so no reader
// sees it half made.
void CError::LocSetInfo2(const LocParams& params, const wchar_t* szwDefaultTemplate) {
    ZTSTD::CPointer<LocInfo> pRecord(new LocInfo);
    if (params.nId != 0) {
        const wchar_t* args[kMaxLocArgs] = {params.szwArg1, params.szwArg2, params.szwArg3,
                                            params.szwArg4, params.szwArg5, params.szwArg6,
                                            params.szwArg7, params.szwArg8, params.szwArg9};
        // Stops at the first null, so "a", null, "c" stores only "a"; skipping the gap would make
        // "c" the second parameter.
        for (const wchar_t* szwArg : args) {
            if (!szwArg)
                break;
            pRecord->m_vecParams.emplace_back(szwArg);
        }
    }
    // Must come before the template lookup, which searches under this module. An empty name means
    // the error's own module.
    pRecord->m_wstrModule = (params.szwModule && *params.szwModule) ? params.szwModule : m_wstrModule;
    if (params.nId != 0) {
        ZTERR_GetLocTemplate(pRecord->m_wstrModule.c_str(), params.nId, pRecord->m_wstrFormat,
                             szwDefaultTemplate ? szwDefaultTemplate : L"");
        pRecord->m_nId = params.nId;
    }
    ErrorLockScope lock;
    // The old chain moves under the new record first; replacing the head before that would release
    // it.
    pRecord->m_pNext = std::move(m_pLocInfo);
    m_pLocInfo = std::move(pRecord);
}

}  // namespace ZTERR
