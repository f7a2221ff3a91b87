/*
 * Keeps reference-counted strings, each a header and its text in one heap block, and the
 * PooledString holders that share them. AddString makes a new block on each call and does not
 * merge equal texts. While a process pool exists, counts change under its lock; without one they
 * change by interlocked operations alone. Once the shared heap is gone, releasing a string does
 * nothing, since its block went with the heap.
 */
#include "std/strpool/ztstrpool.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "std/base/fatal.h"
#include "std/base/ztsharedslot.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztheap.h"
#include "std/trc/trace.h"

namespace ZTPAR_STRPOOL {

namespace {

// The process pool. A plain pointer (no destructor) so that holders released
// by the exit handlers after the pool's own clean-up still find "no pool".
SRWLOCK g_poolLock = SRWLOCK_INIT;
StringsPool* g_pProcessPool = nullptr;

// The caller receives the old pool together with its reference and must release it. That happens
// after the lock is left, so no pool clean-up runs under g_poolLock.
StringsPool* SwapProcessPool(StringsPool* pNew) {
    AcquireSRWLockExclusive(&g_poolLock);
    StringsPool* pOld = g_pProcessPool;
    g_pProcessPool = pNew;
    ReleaseSRWLockExclusive(&g_poolLock);
    return pOld;
}

struct ExitRelease {
    ~ExitRelease() {
        if (StringsPool* pOld = SwapProcessPool(nullptr))
            pOld->Release();
    }
} g_exitRelease;

[[noreturn]] void ThrowOutOfMemory(int nLine) {
    ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
}

void FreeBlock(CountedString* pString) noexcept { ZTSTD_HeapFree(pString); }

}  // namespace

StringsPool::StringsPool() : m_vecBuckets(kInitialBuckets, nullptr) {
    ZTSTD_CreateCriticalSection(&m_pLock);
}

CountedString* StringsPool::AddString(const wchar_t* szwText) {
    // Null text gets a bare header with length -1, which keeps it apart from empty text, whose
    // length is 0. "ab" needs the header plus three wide characters.
    size_t nBytes = sizeof(CountedString);
    size_t nLength = 0;
    if (szwText) {
        nLength = std::wcslen(szwText);
        // The first test keeps the length within int32_t, the second keeps the byte count from
        // wrapping.
        if (nLength > INT32_MAX - 1 || nLength + 1 > (SIZE_MAX - nBytes) / sizeof(wchar_t))
            ThrowOutOfMemory(__LINE__);
        nBytes += (nLength + 1) * sizeof(wchar_t);
    }
    auto* pString = static_cast<CountedString*>(ZTSTD_HeapAlloc(nBytes));
    if (!pString)
        ThrowOutOfMemory(__LINE__);
    // This first reference belongs to the caller.
    pString->nRefCount = 1;
    if (szwText) {
        pString->nLength = static_cast<int32_t>(nLength);
        std::memcpy(pString + 1, szwText, (nLength + 1) * sizeof(wchar_t));
    } else {
        pString->nLength = -1;
    }
    return pString;
}

void StringsPool::ReleaseString(CountedString* pString) {
    if (!pString || !ZTSTD_GetSharedHeap())
        return;
    bool bFree = false;
    {
        ZTSTD::AutoCriticalSection guard(m_pLock);
        // A count below zero means more releases than references, so the process is stopped before
        // the block could be freed twice.
        const LONG nCount = InterlockedDecrement(&pString->nRefCount);
        if (nCount < 0)
            ZTSTD_FatalStop();
        bFree = nCount == 0;
    }
    // At zero no holder is left, so the block can be freed outside the lock, which keeps the lock
    // short.
    if (bFree)
        FreeBlock(pString);
}

void StringsPool::ShareString(CountedString* pString) {
    if (!pString)
        return;
    ZTSTD::AutoCriticalSection guard(m_pLock);
    InterlockedIncrement(&pString->nRefCount);
}

void StringsPool::ResizeHashIfNeededNoCS(size_t nMaxSize) {
    m_nMaxSize = nMaxSize;
    // The two branches meet at 600000, where 600000 / 60 is 10000; a maximum of 1200000 gives
    // 20000. Only the limits are set and traced here, and the buckets keep their number.
    m_nThreshold = m_nMaxSize < 600000 ? 10000 : m_nMaxSize / 60;
    ZTSTDTRC::Trace(4, L"ZTPARSTR", L"%hs: Threshold=%u, MaxSize=%u bytes, bucket_count=%u",
                    "ZTPAR_STRPOOL::StringsPool::ResizeHashIfNeededNoCS", static_cast<unsigned>(m_nThreshold),
                    static_cast<unsigned>(m_nMaxSize), static_cast<unsigned>(m_vecBuckets.size()));
}

ZTSTD::CPointer<StringsPool> CreateStringsPool() {
    auto* pPool = new (std::nothrow) ZTSTD::RcClassImpl<StringsPool>();
    if (!pPool)
        ThrowOutOfMemory(__LINE__);
    // The holder takes over the pool before the remaining steps, so an exception there still
    // releases it.
    ZTSTD::CPointer<StringsPool> holder(pPool);
    {
        ZTSTD::AutoCriticalSection guard(holder->m_pLock);
        holder->ResizeHashIfNeededNoCS(StringsPool::kMaxSize);
    }
    return holder;
}

ZTSTD::CPointer<StringsPool> GetProcessPool() {
    return ZTSTD::TakeShared(g_poolLock, g_pProcessPool);
}

void ReleaseCountedString(CountedString* pString) noexcept {
    // The shared heap took the block with it: nothing may be touched.
    if (!pString || !ZTSTD_GetSharedHeap())
        return;
    ZTSTD::CPointer<StringsPool> pPool = GetProcessPool();
    if (pPool) {
        pPool->ReleaseString(pString);
        return;
    }
    // A holder outliving the pool (exit order) must not end the process and
    // replace its exit code: only count down.
    if (InterlockedDecrement(&pString->nRefCount) == 0)
        FreeBlock(pString);
}

void ShareCountedString(CountedString* pString) {
    if (!pString)
        return;
    ZTSTD::CPointer<StringsPool> pPool = GetProcessPool();
    if (pPool)
        pPool->ShareString(pString);
    else
        InterlockedIncrement(&pString->nRefCount);
}

PooledString PooledString::Make(const wchar_t* szwText) {
    PooledString holder;
    // Null becomes empty text, so the returned holder owns a block in either case.
    holder.m_pString = StringsPool::AddString(szwText ? szwText : L"");
    return holder;
}

PooledString& PooledString::operator=(PooledString&& other) noexcept {
    if (this != &other) {
        // The old string must go before the new one is taken over. On a self-move this would drop
        // the very string to be kept, hence the test above.
        Reset();
        m_pString = std::exchange(other.m_pString, nullptr);
        m_szwBorrowed = std::exchange(other.m_szwBorrowed, nullptr);
    }
    return *this;
}

void PooledString::Assign(const PooledString& source) {
    if (this == &source)
        return;
    CountedString* pNew = nullptr;
    // An owned block is shared, but borrowed text is copied, because its lifetime is not under
    // this holder's control. The new reference is taken before Reset, so two holders of one block
    // never let its count reach zero, and an allocation failure leaves the target unchanged.
    if (source.m_pString) {
        pNew = source.m_pString;
        ShareCountedString(pNew);
    } else {
        pNew = StringsPool::AddString(source.m_szwBorrowed ? source.m_szwBorrowed : L"");
    }
    Reset();
    m_pString = pNew;
}

void PooledString::Reset() noexcept {
    m_szwBorrowed = nullptr;
    // The member is cleared before the release, so the holder never points at a freed block.
    if (CountedString* pOld = std::exchange(m_pString, nullptr))
        ReleaseCountedString(pOld);
}

const wchar_t* PooledString::GetText() const noexcept {
    if (m_pString) {
        if (const wchar_t* szw = TextOf(m_pString))
            return szw;
    }
    // Callers never get null: a holder with neither block text nor borrowed text reads as empty.
    return m_szwBorrowed ? m_szwBorrowed : L"";
}

}  // namespace ZTPAR_STRPOOL

void ZTPAR_STRPOOL_CreateProcessPool() {
    ZTSTD::CPointer<ZTPAR_STRPOOL::StringsPool> pPool = ZTPAR_STRPOOL::CreateStringsPool();
    // The new pool is already in place when the old one is released.
    if (ZTPAR_STRPOOL::StringsPool* pOld = ZTPAR_STRPOOL::SwapProcessPool(pPool.Detach()))
        pOld->Release();
}

void ZTPAR_STRPOOL_DestroyProcessPool() {
    if (ZTPAR_STRPOOL::StringsPool* pOld = ZTPAR_STRPOOL::SwapProcessPool(nullptr))
        pOld->Release();
}
