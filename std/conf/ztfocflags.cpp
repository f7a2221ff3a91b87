/*
 * Reads one text flag of the core section "ztfoc" through a storage created for each call and
 * dropped on return.
 */
#include "std/hstd/ztfocflags.h"

#include "std/base/fatal.h"
#include "std/conf/ztconfigflags.h"

std::wstring ZTSTD::LoadFocStringFlag(const wchar_t* szwName, const wchar_t* szwDefault) {
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pSettings;
    ZTSTD_CreateConfigFlags(L".core", L".independent", L"ztfoc", &pSettings, 2);
    ZTSTD_ASSERT_TEXT(pSettings, "!!pSettings");
    return pSettings->LoadFlag(szwName, szwDefault);
}
