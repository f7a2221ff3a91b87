/*
 * Answers interface queries by name and stops the process when a reference count is broken. A
 * successful query hands out a pointer with one reference added; an unknown or null name gives
 * null and false.
 */
#include "std/base/ztbase.h"

#include <cstring>

#include "std/base/fatal.h"
#include "std/base/ztraise.h"

namespace ZTSTD {

void ReportBrokenRefCount() {
    // A count below zero means the object was freed while still in use.
    ZTSTD_FatalStopFlushTrace();
}

bool QueryInterfaceTable(const char* szInterface, void** ppObject, ZTBaseQI* pFirst,
                         std::initializer_list<InterfaceEntry> entries) {
    // The target must be null on entry, so a pointer the caller still holds is not overwritten.
    if (!ppObject || *ppObject)
        ZTSTD_THROW_BAD_PARAM("ppObject");
    if (szInterface) {
        if (std::strcmp(szInterface, "ZTSTD::ZTBaseQI") == 0) {
            *ppObject = pFirst;
            pFirst->AddRef();
            return true;
        }
        for (const InterfaceEntry& entry : entries) {
            if (std::strcmp(szInterface, entry.m_szName) == 0) {
                *ppObject = entry.m_pInterface;
                entry.m_pBase->AddRef();
                return true;
            }
        }
    }
    *ppObject = nullptr;
    return false;
}

}  // namespace ZTSTD
