/*
 * Rejects object names with wildcard, quote or angle bracket characters, and brings paths to one
 * spelling so that they can be compared or hashed as text.
 */
#include "std/conv/zttextops.h"
#include "std/err/errapi.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"

namespace {
constexpr wchar_t kLongPathPrefix[] = L"\\\\?\\";
bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }
}  // namespace

bool ZTSTD::CheckFsObjectName(const std::wstring& wstrName) {
    // The long path prefix itself contains a question mark, so the search starts behind its four
    // characters.
    const size_t nStart = wstrName.rfind(kLongPathPrefix, 0) == 0 ? 4 : 0;
    if (wstrName.find_first_of(L"*?\"<>", nStart) == std::wstring::npos)
        return true;
    ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: invalid FS object name '%ls'", "ZTSTD::CheckFsObjectName",
                    wstrName.c_str() + nStart);
    return false;
}

std::wstring ZTSTD_IO::NormalizePath(const wchar_t* szwName) {
    if (!szwName || !*szwName)
        ZTSTD_THROW_BAD_PARAM("szwName");
    const std::wstring wstrUpper = ZTSTD_ToUpperCopy(szwName);
    std::wstring wstrResult;
    wstrResult.reserve(wstrUpper.size());
    for (wchar_t ch : wstrUpper) {
        if (IsSeparator(ch)) {
            // Runs of separators shrink to one backslash, and slashes count as separators: c:/a//b
            // becomes C:\A\B. Lock storage keys depend on this form.
            if (!wstrResult.empty() && wstrResult.back() == L'\\')
                continue;
            ch = L'\\';
        }
        wstrResult += ch;
    }
    ZTSTDTRC::Trace(5, L"ZTSTD", L"%hs('%ls') returns '%ls'", "ZTSTD_IO::NormalizePath", wstrUpper.c_str(),
                    wstrResult.c_str());
    return wstrResult;
}
