#include "std/base/ztwaitevent.h"

#include "std/base/fatal.h"
#include "std/base/ztinitorder.h"
#include "std/base/ztunique.h"

namespace {

// Made by a static initialiser so that no pause ever sees it missing; closed
// when the process ends.
class WaitEvent {
public:
    WaitEvent() : m_hEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!m_hEvent)
            ZTSTD_FatalStopFlushTrace();
    }

    HANDLE Get() const { return m_hEvent.Get(); }

private:
    ZTSTD::UniqueHandle m_hEvent;
};

WaitEvent g_waitEvent __attribute__((init_priority(ZTSTD_INIT_ORDER_WAIT_EVENT)));

}  // namespace

HANDLE ZTSTD_GetWaitEvent() { return g_waitEvent.Get(); }

void ZTSTD_WaitOnWaitEvent(DWORD nMs) {
    if (WaitForSingleObject(g_waitEvent.Get(), nMs) == WAIT_FAILED)
        ZTSTD_FatalStopFlushTrace();
}
