/*
 * Holds the process's timeout store and scheduler behind one mutex. The store is reference counted
 * and shared with callers, while the scheduler is owned here alone.
 */
#include "std/tmstg/zttimeoutstore.h"

#include <memory>
#include <mutex>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace {

std::mutex g_storeLock;
// Both empty unless the process provides them.
ZTSTD::CPointer<ZTTMSG::TimeoutStore> g_pStore;
std::unique_ptr<ZTSCH::Scheduler> g_pScheduler;

}  // namespace

void ZTTMSG_GetTimeoutStore(ZTTMSG::TimeoutStore** ppStore) {
    ZTSTD_CHECK_OUT_PARAM(ppStore);
    std::lock_guard<std::mutex> lock(g_storeLock);
    if (!g_pStore)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotInitialized, nullptr, L"ZTTMSG");
    // Copied under the lock, so a concurrent exchange cannot release the store before the caller
    // has its own reference.
    g_pStore.CopyTo(ppStore);
}

void ZTTMSG_SetTimeoutStore(ZTTMSG::TimeoutStore* pStore) {
    // Taken before the old reference is dropped, so setting the same store again cannot destroy
    // it.
    if (pStore)
        pStore->AddRef();
    ZTSTD::CPointer<ZTTMSG::TimeoutStore> pOld;  // released after the lock is left
    std::lock_guard<std::mutex> lock(g_storeLock);
    pOld.Attach(g_pStore.Detach());
    g_pStore.Attach(pStore);
}

void ZTTMSG_SetScheduler(ZTSCH::Scheduler* pScheduler) {
    std::unique_ptr<ZTSCH::Scheduler> pOld;  // deleted after the lock is left
    std::lock_guard<std::mutex> lock(g_storeLock);
    pOld = std::move(g_pScheduler);
    g_pScheduler.reset(pScheduler);
}
