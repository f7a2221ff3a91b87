/*
 * Takes and gives back a lock in two stages, with an entry of the global storage carrying both.
 * Enter fetches the entry with Put, passes the semaphore, then locks the file, and keeps the entry
 * in m_oLock for as long as the lock is held. Leave undoes the stages in reverse order. Each Put
 * is matched by one Del, on the failing paths too.
 */
#include <utility>

#include "std/base/fatal.h"
#include "std/base/ztmodes.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/err/errloc.h"
#include "std/io/ztfilelockimpl.h"
#include "std/io/ztioretry.h"

namespace {

constexpr wchar_t kModule[] = L"ZTNFSLOCK";

[[noreturn]] void ThrowWaitTimeout(const std::wstring& wstrPath) {
    const wchar_t* args[] = {wstrPath.c_str()};
    std::wstring wstrText;
    ZTSTD_FormatInsertsText(L"Wait timeout error while locking the file '%1'", args, 1, wstrText);
    ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::Timeout, L"%ls", wstrText.c_str());
}

}  // namespace

ZTSTD::GlobalLockImpl::GlobalLockImpl(const wchar_t* szwFileName) : m_wstrName(szwFileName) {
    ZTSTD_ASSERT_TEXT(!ZTK8S::ForceMirrorNfsLocks(), "!ZTK8S::ForceMirrorNfsLocks()");
    ZTSTD_CreateCriticalSection(&m_pCs);
}

void ZTSTD::GlobalLockImpl::Enter(long lTimeout) {
    ZTSTD_ASSERT_TEXT(!m_oLock.m_pLock && !m_oLock.m_pSem, "!m_oLock.m_pLock && !m_oLock.m_pSem");
    GlobalLockStorage& storage = GetGlobalLockStorage();
    global_lock_t entry = storage.Put(m_wstrName);
    // A timed-out wait has not taken the semaphore, so only the Put is undone here. A Post would
    // let in a second holder.
    if (!entry.m_pSem->Wait(lTimeout)) {
        storage.Del(m_wstrName);
        ThrowWaitTimeout(m_wstrName);
    }
    try {
        // The full lTimeout is passed again, without deducting what the semaphore wait has used,
        // so the two waits can add up.
        entry.m_pLock->Lock(true, lTimeout);
    } catch (...) {
        ZTERR::Error* pError = ZTSTD_TRACE_CAUGHT_TWICE(1, kModule, "ZTSTD::GlobalLockImpl::Enter");
        entry.m_pSem->Post();
        storage.Del(m_wstrName);
        ZTSTD_SetIoErrorLocalization(pError, 2, m_wstrName.c_str());
        ZTERR_RethrowError(pError);
        throw;
    }
    ZTSTD::AutoCriticalSection acs(m_pCs);
    m_oLock = std::move(entry);
}

void ZTSTD::GlobalLockImpl::Leave() {
    ZTSTD_ASSERT_TEXT(m_oLock.m_pLock && m_oLock.m_pSem, "m_oLock.m_pLock && m_oLock.m_pSem");
    global_lock_t entry;
    {
        ZTSTD::AutoCriticalSection acs(m_pCs);
        // Emptied before the semaphore is posted, because the next Enter on this object asserts
        // that m_oLock is empty.
        entry = std::move(m_oLock);  // leaves both fields null
    }
    // The lock file stays on disk.
    entry.m_pLock->Unlock();
    // Posted after the file is unlocked: a thread woken by this goes straight on to lock the same
    // file.
    entry.m_pSem->Post();
    GetGlobalLockStorage().Del(m_wstrName);
}
