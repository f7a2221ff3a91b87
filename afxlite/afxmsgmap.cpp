/*
 * Finds the handler for a message in static tables and calls it. The search starts at the object's
 * own class, as GetMessageMap is virtual, and climbs to the base tables; the first match wins, so
 * a derived entry hides a base one.
 */
#include "afxlite/afxmsgmap.h"

namespace {

const AFX_MSGMAP_ENTRY* FindInTable(const AFX_MSGMAP_ENTRY* pEntry, UINT nMessage, UINT nCode, UINT nID)
{
    // Tables carry no length, so the end marker must come last. Both ends of the id range count as
    // inside.
    for (; pEntry->nSig != AfxSig_end; ++pEntry) {
        if (pEntry->nMessage == nMessage && pEntry->nCode == nCode && nID >= pEntry->nID && nID <= pEntry->nLastID)
            return pEntry;
    }
    return nullptr;
}

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of the chain: no entries, and a null base getter that ends the climb in
    // FindMessageEntry.
    static const AFX_MSGMAP_ENTRY s_entries[] = { { 0, 0, 0, 0, AfxSig_end, { nullptr } } };
    static const AFX_MSGMAP s_map = { nullptr, &s_entries[0] };
    return &s_map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        if (const AFX_MSGMAP_ENTRY* pEntry = FindInTable(pMap->lpEntries, nMessage, nCode, nID))
            return pEntry;
    }
    return nullptr;
}

bool CCmdTarget::DispatchEntry(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // nSig must match the union member that was set, since nothing else tells which one is valid.
    switch (entry.nSig) {
    case AfxSig_vv:
        (this->*entry.pfn.pfn_vv)();
        return true;
    case AfxSig_vw:
        (this->*entry.pfn.pfn_vw)(static_cast<UINT_PTR>(wParam));
        return true;
    case AfxSig_vNMHDRpl:
        (this->*entry.pfn.pfn_vNMHDRpl)(reinterpret_cast<NMHDR*>(lParam), pResult);
        return true;
    case AfxSig_end:
        break;
    }
    return false;
}

bool CCmdTarget::OnCmdMsg(UINT nID, UINT nCode)
{
    const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(WM_COMMAND, nCode, nID);
    return pEntry && DispatchEntry(*pEntry, 0, 0, nullptr);
}
