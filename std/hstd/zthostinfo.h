// The computer's name and its Windows domain or workgroup.
#pragma once

#include <windows.h>
#include <ntsecapi.h>

#include <string>

// The primary-domain information of the local policy; *ppInfo must be null.
// The caller frees the result with LsaFreeMemory. isWorkgroup: no domain SID.
void ZTSTD_GetDomainNameAndSID(POLICY_PRIMARY_DOMAIN_INFO** ppInfo, bool& isWorkgroup);

// The domain or workgroup name and which of the two it is.
void GetDomainNameAndType(std::wstring& wstrDomain, bool& isWorkgroup);

// The NetBIOS computer name (upper case) and, when asked for, the domain or
// workgroup name (upper case) and the workgroup flag. Computed at each call.
void ZTSTD_GetComputerAndDomain(std::wstring& wstrComputer, std::wstring* pwstrDomain, bool* pbIsWorkgroup);

// The same facts, computed on the first call and kept for the process.
void ZTSTD_GetCurrentHostInfo(std::wstring& wstrComputer, std::wstring* pwstrDomain, bool* pbIsWorkgroup);

namespace ZTSTD
{
    typedef BOOL(WINAPI* ComputerNameQuery)(COMPUTER_NAME_FORMAT, LPWSTR, LPDWORD);

    // The name in the given form through query (GetComputerNameExW in the
    // product): a 15-character buffer first, then the size the system asks for.
    std::wstring ReadComputerName(COMPUTER_NAME_FORMAT format, ComputerNameQuery query);
}
