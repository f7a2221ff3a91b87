/*
 * Wraps a Win32 semaphore in a reference-counted object. Wait tells a signal from a time-out by
 * its result, while an unexpected failure in Wait or Post stops the process. Creation failures are
 * raised as errors instead.
 */
#include "std/thr/ztsemaphore.h"

#include <windows.h>

#include "std/base/fatal.h"
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/time/ztdbgtime.h"

namespace ZTSTD {

class SemaphoreImp : public Semaphore {
public:
    explicit SemaphoreImp(HANDLE hSemaphore) : m_hSemaphore(hSemaphore) {}
    SemaphoreImp(const SemaphoreImp&) = delete;
    SemaphoreImp& operator=(const SemaphoreImp&) = delete;

    bool Wait(long nTimeoutMs) override {
        // A negative time-out waits without limit, and 0 tests the semaphore and returns at once.
        const DWORD dwResult = WaitForSingleObject(m_hSemaphore.Get(), nTimeoutMs < 0 ? INFINITE : static_cast<DWORD>(nTimeoutMs));
        if (dwResult == WAIT_OBJECT_0)
            return true;
        if (dwResult == WAIT_TIMEOUT)
            return false;
        ZTSTD_FatalStopFlushTrace();
    }

    void Post() override {
        if (!ReleaseSemaphore(m_hSemaphore.Get(), 1, nullptr))
            ZTSTD_FatalStopFlushTrace();
    }

private:
    UniqueHandle m_hSemaphore;
    bool m_bCancellable = false;  // no waits of this system are cancelled
};

}  // namespace ZTSTD

bool ZTSTD_CreateSemaphore(ZTSTD::Semaphore** ppSem, long nInitialCount) {
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD_CreateSemaphore", 5);
    if (!ppSem || *ppSem)
        ZTSTD_THROW_BAD_PARAM("ppSem");
    // The count may rise to the largest 32-bit signed value; a negative initial count makes the
    // call fail.
    ZTSTD::UniqueHandle hSemaphore(CreateSemaphoreW(nullptr, nInitialCount, 0x7FFFFFFF, nullptr));
    if (!hSemaphore)
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    *ppSem = new ZTSTD::RcClassImpl<ZTSTD::SemaphoreImp>(hSemaphore.Get());
    // Ownership is given up only once the object exists, so if new throws, the local holder still
    // closes the handle.
    hSemaphore.Release();
    return true;
}
