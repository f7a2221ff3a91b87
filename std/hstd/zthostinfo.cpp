/*
 * Finds the computer name, the domain or workgroup name and which of the two it is, and keeps them
 * for the life of the process. ZTSTD_GetCurrentHostInfo is the cached way in; on its first call it
 * runs ZTSTD_GetComputerAndDomain, which asks the system for the name and the local security
 * policy for the domain. In cluster mode 2 neither is asked and a configured address serves as the
 * name.
 */
#include "std/hstd/zthostinfo.h"

#include <memory>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/base/ztunique.h"
#include "std/conv/zttextops.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztguardbuf.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztfocflags.h"
#include "std/hstd/zttextfuncs.h"
#include "std/hstd/ztenvmodes.h"

namespace
{
    struct LsaHandleTraits : ZTSTD::NullInvalid<LSA_HANDLE>
    {
        // LSA calls report success as 0, so the result is turned into a bool.
        static bool Close(LSA_HANDLE h) { return LsaClose(h) == 0; }
    };
    struct LsaMemoryTraits : ZTSTD::NullInvalid<void*>
    {
        static bool Close(void* p) { return LsaFreeMemory(p) == 0; }
    };

    [[noreturn]] void ThrowNtStatus(NTSTATUS status, int nLine)
    {
        ZTSTD_THROW_WIN32_AT(LsaNtStatusToWinError(status), __FILE__, nLine);
    }

    struct HostInfo
    {
        std::wstring wstrComputer;
        std::wstring wstrDomain;
        bool bIsWorkgroup = false;
    };

    // Filled once under the first global lock, copied out under it.
    std::unique_ptr<HostInfo> g_pHostInfo;
}

void ZTSTD_GetDomainNameAndSID(POLICY_PRIMARY_DOMAIN_INFO** ppInfo, bool& isWorkgroup)
{
    // *ppInfo must come in null, so that a buffer the caller already holds is not overwritten and
    // lost. On success the caller owns the result and frees it with LsaFreeMemory.
    if (!ppInfo || *ppInfo)
        ZTSTD_THROW_BAD_PARAM("pPolicyPrimaryDomainInfo");
    try
    {
        LSA_OBJECT_ATTRIBUTES attributes;
        ZeroMemory(&attributes, sizeof(attributes));
        LSA_HANDLE hPolicy = nullptr;
        NTSTATUS status = LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &hPolicy);
        if (status != 0)
            ThrowNtStatus(status, __LINE__);
        const ZTSTD::Unique<LsaHandleTraits> pPolicy(hPolicy);

        void* pBuffer = nullptr;
        status = LsaQueryInformationPolicy(hPolicy, PolicyPrimaryDomainInformation, &pBuffer);
        if (status != 0)
            ThrowNtStatus(status, __LINE__);
        // Owns the buffer until Release below, so a throw in between still frees it.
        ZTSTD::Unique<LsaMemoryTraits> pOwned(pBuffer);

        auto* pInfo = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(pBuffer);
        ZTSTD_ASSERT(pInfo->Name.Buffer && pInfo->Name.Length > 0);
        // The policy has a SID only for a machine joined to a domain; otherwise Name is the
        // workgroup.
        isWorkgroup = pInfo->Sid == nullptr;
        *ppInfo = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(pOwned.Release());
    }
    ZTSTD_CATCH_TRACE_TWICE_RETHROW(1, L"ZTSTD", "ZTSTD_GetDomainNameAndSID")
}

void GetDomainNameAndType(std::wstring& wstrDomain, bool& isWorkgroup)
{
    try
    {
        POLICY_PRIMARY_DOMAIN_INFO* pRaw = nullptr;
        ZTSTD_GetDomainNameAndSID(&pRaw, isWorkgroup);
        // Takes ownership before the copy, since assign can throw.
        const ZTSTD::Unique<LsaMemoryTraits> pInfo(pRaw);
        // The LSA name is counted in bytes and need not be terminated.
        wstrDomain.assign(pRaw->Name.Buffer, pRaw->Name.Length / sizeof(wchar_t));
    }
    ZTSTD_CATCH_TRACE_TWICE_RETHROW(1, L"ZTSTD", "GetDomainNameAndType")
}

std::wstring ZTSTD::ReadComputerName(COMPUTER_NAME_FORMAT format, ComputerNameQuery query)
{
    ZTSTD_CHECK_PARAM(query);
    ZTSTD::WideBuffer oComputerName;
    // A first guess, terminator included: a 14-character name fits, a 15-character one needs 16
    // and takes the second query.
    DWORD nSize = 15;
    if (!oComputerName.Allocate(nSize))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    oComputerName.Get()[0] = L'\0';
    if (!query(format, oComputerName.Get(), &nSize))
    {
        const DWORD dwError = GetLastError();
        if (dwError != ERROR_MORE_DATA)
            ZTSTD_THROW_WIN32_UNMAPPED(dwError);
        // nSize now holds the room needed, terminator included.
        if (!oComputerName.Allocate(nSize))
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
        oComputerName.Get()[0] = L'\0';
        // There is no third try; if the name has grown again in between, the call fails.
        if (!query(format, oComputerName.Get(), &nSize))
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    }
    ZTSTD_ASSERT(oComputerName.IfZeroTerminated());
    return std::wstring(oComputerName.Get());
}

void ZTSTD_GetComputerAndDomain(std::wstring& wstrComputer, std::wstring* pwstrDomain, bool* pbIsWorkgroup)
{
    if (ZTSTD_GetClusterMode() == 2)
    {
        // A failover-cluster node answers with the cluster's address.
        wstrComputer = ZTSTD::LoadFocStringFlag(L"ztfoc_server_address", L"loopback");
        if (pwstrDomain)
            pwstrDomain->clear();
        return;
    }

    // Mode 1 takes the name that may be a cluster's virtual one; outside a cluster the physical
    // machine's name is read.
    const COMPUTER_NAME_FORMAT format =
        ZTSTD_IsFocCluster() ? ComputerNameNetBIOS : ComputerNamePhysicalNetBIOS;
    const std::wstring wstrName = ZTSTD::ReadComputerName(format, &GetComputerNameExW);
    std::wstring wstrDomain;
    bool bIsWorkgroup = false;
    // The domain lookup is skipped when only the computer name is wanted.
    if (pwstrDomain || pbIsWorkgroup)
        GetDomainNameAndType(wstrDomain, bIsWorkgroup);

    wstrComputer = ZTSTD_ToUpperCopy(wstrName);
    if (pwstrDomain)
        *pwstrDomain = ZTSTD_ToUpperCopy(wstrDomain);
    if (pbIsWorkgroup)
        *pbIsWorkgroup = bIsWorkgroup;
}

void ZTSTD_GetCurrentHostInfo(std::wstring& wstrComputer, std::wstring* pwstrDomain, bool* pbIsWorkgroup)
{
    ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
    ZTSTD_GetGlobalCS1(&pLock);
    ZTSTD::AutoCriticalSection acs(pLock);
    if (!g_pHostInfo)
    {
        // Filled aside and moved in only when complete: if a query throws, the cache stays empty
        // and the next call tries again. Both optional values are asked for here, since a later
        // caller may want them.
        auto pInfo = std::make_unique<HostInfo>();
        ZTSTD_GetComputerAndDomain(pInfo->wstrComputer, &pInfo->wstrDomain, &pInfo->bIsWorkgroup);
        g_pHostInfo = std::move(pInfo);
    }
    wstrComputer = g_pHostInfo->wstrComputer;
    if (pwstrDomain)
        *pwstrDomain = g_pHostInfo->wstrDomain;
    if (pbIsWorkgroup)
        *pbIsWorkgroup = g_pHostInfo->bIsWorkgroup;
}
