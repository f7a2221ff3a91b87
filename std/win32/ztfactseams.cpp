/*
 * Answers fact lookups without consulting any source: the flag yields the caller's default, the
 * string lookup returns false and leaves wstrValue untouched.
 */
#include "std/win32/ztfactseams.h"

#include <windows.h>

int ZTSTD::FactSeams::ReadExternalIntFlag(bool /*bCoreFlags*/, const wchar_t* /*szwName*/, int nDefault)
{
    return nDefault;
}

bool ZTSTD::FactSeams::ReadFocString(const wchar_t* /*szwName*/, const wchar_t* /*szwDefault*/,
                                     std::wstring& /*wstrValue*/)
{
    return false;
}
