#include "std/base/ztwaitevent.h"

#include "std/base/fatal.h"
#include "std/base/ztinitorder.h"

namespace {

// Made by a static initialiser so that no pause ever sees it missing; closed
// when the process ends.
class WaitEvent {
public:
    WaitEvent() : m_hEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!m_hEvent)
            ZTSTD_FatalStopFlushTrace();
    }
    WaitEvent(const WaitEvent&) = delete;
    WaitEvent& operator=(const WaitEvent&) = delete;
    ~WaitEvent() {
        const DWORD dwLastError = GetLastError();
        CloseHandle(m_hEvent);
        SetLastError(dwLastError);
    }

    HANDLE Get() const { return m_hEvent; }

private:
    HANDLE m_hEvent;
};

WaitEvent g_waitEvent __attribute__((init_priority(ZTSTD_INIT_ORDER_WAIT_EVENT)));

}  // namespace

HANDLE ZTSTD_GetWaitEvent() { return g_waitEvent.Get(); }

void ZTSTD_WaitOnWaitEvent(DWORD nMs) {
    if (WaitForSingleObject(g_waitEvent.Get(), nMs) == WAIT_FAILED)
        ZTSTD_FatalStopFlushTrace();
}
