#include "std/network/ztlazy.h"
#include "std/network/ztlazymodule.h"

// The HTTP library's global state. This program links no HTTP library and
// has no operation that makes the holder, so it is never started.
class ZTCV_LazyInit_CURL {};

namespace {
ZTSTD::LazyModule<ZTCV_LazyInit_CURL> g_curlModule("CURL", L"ZTCURL");
}  // namespace

void ZTSTD_CurlInitialize() { ZTSTD_LAZY_INITIALIZE(g_curlModule); }
void ZTSTD_CurlDeinitialize() { g_curlModule.Deinitialize(); }
long ZTSTD_GetCurlUserCount() { return g_curlModule.GetCount(); }
