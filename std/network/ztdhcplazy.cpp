#include "std/network/ztlazy.h"
#include "std/network/ztlazymodule.h"

// The DHCP client interface. Nothing here makes the holder, so the interface
// is never started and needs no clean-up.
class ZTCV_LazyInit_DHCP_HLP {};

namespace {
ZTSTD::LazyModule<ZTCV_LazyInit_DHCP_HLP> g_dhcpModule("DHCP_HLP", L"ZTDHCP_HLP");
}  // namespace

void ZTSTD_DhcpInitialize() { ZTSTD_LAZY_INITIALIZE(g_dhcpModule); }
long ZTSTD_GetDhcpUserCount() { return g_dhcpModule.GetCount(); }
