/*
 * Keeps the suffix text of the process, which comes from an explicit setter or from a marker file
 * beside the module. ZTSTD_GetLlSuffix takes the explicit value when there is one and otherwise
 * the marker's. The marker result is kept once read, while the explicit value can be replaced at
 * any time, as AutoFocSuffix does for its lifetime. ZTSTD_GetSuffixFromCommandLine touches none of
 * this state and only returns what it finds.
 */
#include "std/hstd/ztllsuffix.h"

#include <cstdlib>
#include <cwchar>

#include "std/base/cpointer.h"
#include "std/base/globallocks.h"
#include "std/hstd/zttextfuncs.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

// All guarded by ZTSTD_GetGlobalCS1.
std::wstring g_wstrExplicitSuffix;
std::wstring g_wstrMarkerSuffix;
// Tells "read and empty" from "not read yet", so a missing marker file is not looked for at every
// call.
bool g_bMarkerSuffixRead = false;

ZTSTD::CPointer<ZTSTD::CriticalSection> SuffixLock() {
    return ZTSTD::GlobalCS1();
}

}  // namespace

std::wstring ZTSTD::GetExplicitLlSuffix() {
    const auto pCS = SuffixLock();
    ZTSTD::AutoCriticalSection guard(pCS);
    return g_wstrExplicitSuffix;
}

std::wstring ZTSTD::GetFileMarkerSuffix() {
    const auto pCS = SuffixLock();
    {
        ZTSTD::AutoCriticalSection guard(pCS);
        if (g_bMarkerSuffixRead)
            return g_wstrMarkerSuffix;
    }
    // Read outside the lock: concurrent first readers each read the file and
    // the last one stores its result.
    std::wstring wstrSuffix;
    {
        ZTDBG::CDbgTimeMeasurer3 tm(L"STPREFIX", "ZTSTD::GetFileMarkerSuffix", 1);
        // The directory text already ends in a separator, so the name is appended directly.
        wstrSuffix = ReadMarkerSuffixFile(ZTSTD_GetModuleDir() + L".stpsuffix");
    }
    ZTSTDTRC::Trace(1, L"STPREFIX", L"%hs: file marker suffix ='%ls'", "ZTSTD::GetFileMarkerSuffix",
                    wstrSuffix.c_str());
    ZTSTD::AutoCriticalSection guard(pCS);
    g_wstrMarkerSuffix = wstrSuffix;
    // Set for an absent or unreadable file too, so a marker created later goes unnoticed by this
    // process.
    g_bMarkerSuffixRead = true;
    return wstrSuffix;
}

std::wstring ZTSTD_GetLlSuffix() {
    std::wstring wstrSuffix = ZTSTD::GetExplicitLlSuffix();
    if (!wstrSuffix.empty())
        return wstrSuffix;
    return ZTSTD::GetFileMarkerSuffix();
}

std::wstring ZTSTD_GetLlSuffixForNames() {
    const std::wstring wstrSuffix = ZTSTD_GetLlSuffix();
    // "ab" becomes "_ab"; an empty suffix adds no separator, so plain names stay unchanged.
    return wstrSuffix.empty() ? std::wstring() : L"_" + wstrSuffix;
}

void ZTSTD::SetLlSuffix(const wchar_t* szwSuffix) {
    ZTDBG::CDbgTimeMeasurer3 tm(L"STPREFIX", "ZTSTD::SetLlSuffix", 1);
    // Null and empty text both clear the explicit value, which brings the marker suffix back into
    // force.
    const wchar_t* szwNewSuffix = szwSuffix ? szwSuffix : L"";
    ZTSTDTRC::Trace(1, L"STPREFIX", L"%hs: szwNewSuffix='%ls'", "ZTSTD::SetLlSuffix", szwNewSuffix);
    const auto pCS = SuffixLock();
    ZTSTD::AutoCriticalSection guard(pCS);
    g_wstrExplicitSuffix = szwNewSuffix;
}

// Stores into the same process-wide variable as SetLlSuffix; what it adds is the check, which
// raises before anything is changed.
void ZTSTD::SetLlSuffixForThread(const wchar_t* szwSuffix) {
    const wchar_t* szwNewSuffix = szwSuffix ? szwSuffix : L"";
    ZTSTDTRC::Trace(1, L"STPREFIX", L"%hs: szwNewSuffix='%ls'", "ZTSTD::SetLlSuffixForThread", szwNewSuffix);
    // The separator is added by the suffix for names.
    if (szwNewSuffix[0] == L'_')
        ZTSTD_THROW_BAD_PARAM("szwSuffix");
    SetLlSuffix(szwNewSuffix);
}

// The old value is saved before the body replaces it. Only the explicit suffix is saved, so an
// empty one comes back as empty and the marker applies again. Nested objects must end in reverse
// order.
ZTSTD::AutoFocSuffix::AutoFocSuffix() : m_wstrSaved(GetExplicitLlSuffix()) { SetLlSuffix(L"ztfoc"); }

ZTSTD::AutoFocSuffix::~AutoFocSuffix() {
    try {
        SetLlSuffix(m_wstrSaved.c_str());
    } catch (...) {
        // A destructor cannot raise; the trace of the set is all there is.
    }
}

std::wstring ZTSTD_GetSuffixFromCommandLine(int argc, const wchar_t* const* argv) {
    if (argv) {
        for (int i = 0; i < argc; ++i) {
            if (argv[i] && std::wcscmp(argv[i], L"--stp") == 0) {
                // The next argument is taken as it stands, even if it looks like another option.
                // When "--stp" comes last, the search ends and the environment is asked.
                if (i + 1 < argc && argv[i + 1])
                    return argv[i + 1];
                break;
            }
        }
    }
    const char* szEnv = std::getenv("ZTCSPX_ENV_SUFFIX");
    if (szEnv && *szEnv)
        return ZTSTD_WideFromAnsi(szEnv).Get();
    return std::wstring();
}
