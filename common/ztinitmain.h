// Parts of the main start-up that other code and tests look at.
#pragma once

#include <cstdint>
#include <string>

namespace ZTINITMAIN {

// The event source of the reporters: "ztcorvanta" and the instance suffix for
// names; empty before InitMain_Init.
std::wstring GetEventSource();

// The exception flags that apply without the "df" switch and the setting.
uint32_t DefaultExceptionFlags(unsigned int nWindowsMajorVersion);

}  // namespace ZTINITMAIN

// The counted OTRC module: its first user creates its lock, its last releases it.
void ZTSTD_OTRC_Initialize();
void ZTSTD_OTRC_Deinitialize();
// Users not yet matched by ZTSTD_OTRC_Deinitialize.
long ZTSTD_OTRC_GetInitCount();
