/*
 * Joins two path parts, adding a backslash only where the first part needs one.
 */
#include "std/io/ztpath.h"

namespace
{
    bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }
}

bool ZTSTD_PathAppend(const std::wstring& wstrFirst, const std::wstring& wstrSecond,
                      std::wstring& wstrResult)
{
    // Built aside so that the result may be one of the inputs.
    std::wstring wstrJoined;
    wstrJoined.reserve(wstrFirst.size() + 1 + wstrSecond.size());
    wstrJoined = wstrFirst;
    // C:\a and b give C:\a\b, while C:/a/ and b give C:/a/b. An empty first part leaves the second
    // as it is, so a relative name does not become rooted.
    if (!wstrJoined.empty() && !IsSeparator(wstrJoined.back()))
        wstrJoined += L'\\';
    wstrJoined += wstrSecond;
    wstrResult.swap(wstrJoined);
    return true;
}

std::wstring ZTSTD_PathJoin(const std::wstring& wstrFirst, const std::wstring& wstrSecond)
{
    std::wstring wstrResult;
    ZTSTD_PathAppend(wstrFirst, wstrSecond, wstrResult);
    return wstrResult;
}
