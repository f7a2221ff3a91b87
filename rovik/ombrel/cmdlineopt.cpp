/*
 * Finds an option by searching the raw command line, without splitting it into arguments, so a
 * space ends a value even inside quotes: GUIID="ab c" yields ab.
 */
#include "rovik/ombrel/cmdlineopt.h"

#include <cwchar>
#include <cwctype>

namespace {

bool IsValueDelimiter(wchar_t ch)
{
    return ch == L'"' || ch == L' ' || ch == L'\\' || ch == L'\'';
}

}  // namespace

bool GetCommandLineOption(const wchar_t* szwCmdLine, const wchar_t* szwName, CStringW& strValue)
{
    strValue.Empty();
    if (!szwCmdLine || !szwName || !*szwName) return false;
    const wchar_t* pFound = ::wcsstr(szwCmdLine, szwName);
    if (!pFound) return false;
    const wchar_t* p = pFound + ::wcslen(szwName);
    if (*p != L'=') return false;
    ++p;
    while (*p && (std::iswspace(*p) || IsValueDelimiter(*p))) ++p;
    const wchar_t* pEnd = p;
    while (*pEnd && !IsValueDelimiter(*pEnd)) ++pEnd;
    // With nothing after the "=", the value is empty and the option still counts as found.
    strValue = CStringW(p, static_cast<int>(pEnd - p));
    return true;
}
