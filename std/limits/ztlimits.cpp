#include "std/limits/ztlimits.h"

#include <windows.h>

#include <map>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/ztcountedstart.h"
#include "std/conf/ztconfigflags.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/hstd/zttqpmode.h"
#include "ztlimitrows.h"

namespace {

// Changed only under the initialisation lock. The maps are written only by
// the first build and the last de-initialisation; readers take no lock.
volatile LONG g_nUses = 0;
std::map<int, ZTLIM::LimitRow> g_mapLimits;
std::map<std::wstring, std::set<int>> g_mapListNames;

constexpr int LP_SoftwareInventory = 5;
constexpr int LP_AppControl = 27;

void FillListNames() {
    g_mapListNames[L"szInventoryNlstNetworkListName"].insert(LP_SoftwareInventory);
    g_mapListNames[L"InvAppCtrlLinkList"].insert(LP_SoftwareInventory);
    g_mapListNames[L"InvAppCtrlLinkList"].insert(LP_AppControl);
    g_mapListNames[L"AppControl"].insert(LP_AppControl);
}

void BuildTable() {
    // The storage opened below follows the product mode in its flag; the
    // process keeps the mode it had.
    const int nSavedMode = ZTSTD_GetTqpMode();
    ZTSTD_LoadTqpMode();
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags;
    ZTSTD_CreateConfigFlags(L".core", L".independent", L"ZTLIM", &pFlags, 0);
    for (size_t i = 0; i < ZTLIM::g_nBuiltInRows; ++i) {
        const ZTLIM::BuiltInRow& row = ZTLIM::g_aBuiltInRows[i];
        ZTLIM::ReadLimit(pFlags, row.szName, row.nId, row.values[0], row.values[1], row.values[2], row.values[3],
                         row.values[4]);
    }
    FillListNames();
    ZTSTD_SetTqpMode(nSavedMode);
}

}  // namespace

void ZTLIM_Initialize() {
    ZTSTD::CountedStart(g_nUses, [] {
        // A framework without its limits is not usable: a failed build ends the process.
        try {
            BuildTable();
        } catch (ZTERR::Error* pRaw) {
            ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
            ZTERR_TRACE_CAUGHT(1, pError, L"ZTSTD", "ZTLIM_Initialize");
            ZTSTD_FatalStopFlushTrace();
        } catch (...) {
            ZTSTD_FatalStopFlushTrace();
        }
    });
}

void ZTLIM::DeinitLimits() {
    ZTSTD::CountedStop(g_nUses, [] {
        g_mapListNames.clear();
        // The rows go too: a new build in this process reads the flags again
        // instead of keeping what the first one found.
        g_mapLimits.clear();
    });
}

void ZTLIM::ReadLimit(ZTSTD::ConfigFlags* pStorage, const char* szName, int nId, int n1, int n2, int n3, int n4,
                      int n5) {
    ZTSTD_CHECK_PARAM(pStorage);
    ZTSTD_CHECK_PARAM(szName);
    const ZTSTD_WideFromAnsi wszName(szName);
    const long nFlag = pStorage->LoadFlag(wszName.Get(), -1L);
    LimitRow row;
    row.nId = nId;
    row.values = {n1, n2, n3, n4, n5};
    if (nFlag != -1)
        row.values.fill(static_cast<int>(nFlag));
    row.strName = szName;
    g_mapLimits.emplace(nId, std::move(row));
}

bool ZTLIM::GetLimit(int nId, LimitRow& row) {
    const auto it = g_mapLimits.find(nId);
    if (it == g_mapLimits.end())
        return false;
    row = it->second;
    return true;
}

std::set<int> ZTLIM::GetListLimitIds(const wchar_t* szwListName) {
    if (!szwListName)
        return {};
    const auto it = g_mapListNames.find(szwListName);
    return it == g_mapListNames.end() ? std::set<int>() : it->second;
}
