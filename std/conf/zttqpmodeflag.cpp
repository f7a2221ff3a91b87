// The product mode's flag, read through the configuration flags.
#include "std/conf/ztconfigflags.h"
#include "std/hstd/ztenvmodes.h"
#include "std/hstd/zttqpmode.h"

namespace {
constexpr wchar_t kTqpModeFlag[] = L"696BFB77-0255-4569-803B-700A30575297";
}  // namespace

void ZTSTD_LoadTqpMode() {
    ZTSTD::LoadTqpModeFrom([](int nDefault) {
        ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags;
        // A failover-cluster node keeps the flag with the shared core flags.
        if (ZTSTD_GetClusterMode() == 2)
            pFlags = ZTSTD_CreateCoreConfigFlags(L"external");
        else
            ZTSTD_CreateExternalConfigFlags(&pFlags);
        return static_cast<int>(pFlags->LoadFlag(kTqpModeFlag, static_cast<long>(nDefault)));
    });
}
