/*
 * Keeps a block of bytes in one of two forms: a caller's buffer adopted together with its free
 * callback, or a private copy in a memory chunk. A non-null share count marks the adopted form,
 * and clones of it hold the same count. Both setters drop the old content before they check their
 * arguments, so a rejected call leaves the value empty.
 */
#include <cstring>
#include <new>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparobjects.h"
#include "std/par/ztvalues.h"

namespace ZTPAR {

namespace {
constexpr const char kSizeRule[] = "(value && bytes > 0) || (bytes == 0)";
}  // namespace

void CBinaryValue::Drop() noexcept {
    if (m_pShareCount) {
        // The last value sharing the buffer runs the callback, exactly once; the others only let
        // go.
        if (InterlockedDecrement(m_pShareCount) == 0) {
            delete m_pShareCount;
            m_pCallback(m_pData, m_pContext);
        }
    }
    m_pChunk.Release();
    m_pData = nullptr;
    m_nSize = 0;
    m_pCallback = nullptr;
    m_pContext = nullptr;
    m_pShareCount = nullptr;
}

void CBinaryValue::SetValue(void* pData, size_t nSize, FreeBufferCallback pCallback, void* pContext) {
    Drop();
    if (!pCallback)
        ZTSTD_THROW_BAD_PARAM("callback");
    if (!pData && nSize > 0)
        ZTSTD_THROW_ASSERTION(kSizeRule);
    // Until the fields below are set the buffer still belongs to the caller: a throw up to here
    // never runs the callback.
    m_pShareCount = new (std::nothrow) LONG(1);
    if (!m_pShareCount)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    m_pData = pData;
    m_nSize = static_cast<uint32_t>(nSize);
    m_pCallback = pCallback;
    m_pContext = pContext;
}

void CBinaryValue::SetValue(const void* pData, size_t nSize) {
    Drop();
    if (!pData && nSize > 0)
        ZTSTD_THROW_ASSERTION(kSizeRule);
    // No chunk is made for zero bytes; GetValue then gives null and GetSize 0.
    if (!pData || nSize == 0)
        return;
    ZTSTD::CPointer<ZTSTD::MemoryChunk> pChunk;
    ZTSTD_AllocMemoryChunk(nSize, &pChunk);
    std::memcpy(pChunk->GetDataPtr(), pData, nSize);
    m_pChunk = std::move(pChunk);
}

const void* CBinaryValue::GetValue() { return m_pChunk ? m_pChunk->GetDataPtr() : m_pData; }

size_t CBinaryValue::GetSize() { return m_pChunk ? m_pChunk->GetDataSize() : m_nSize; }

void CBinaryValue::Clone(Value** ppValue) {
    ZTSTD_CHECK_OUT_PARAM(ppValue);
    ZTSTD::CPointer<CBinaryValue> pClone(NewPooledObject<CBinaryValue>());
    // With neither form present the clone simply stays empty.
    if (m_pShareCount) {
        // Adopted buffers are shared, never copied.
        InterlockedIncrement(m_pShareCount);
        pClone->m_pData = m_pData;
        pClone->m_nSize = m_nSize;
        pClone->m_pCallback = m_pCallback;
        pClone->m_pContext = m_pContext;
        pClone->m_pShareCount = m_pShareCount;
    } else if (m_pChunk) {
        pClone->SetValue(static_cast<const void*>(m_pChunk->GetDataPtr()), m_pChunk->GetDataSize());
    }
    *ppValue = pClone.Detach();
}

int32_t CBinaryValue::Compare(Value* pValue) {
    if (const int32_t nDiff = ZTPAR_COMPARE_TYPES(this, pValue))
        return nDiff;
    auto* pOther = static_cast<BinaryValue*>(pValue);
    const size_t nSize = GetSize();
    const size_t nOtherSize = pOther->GetSize();
    // The shorter block sorts first whatever its bytes: {FF} comes before {00, 00}.
    if (nSize != nOtherSize)
        return nSize < nOtherSize ? -1 : 1;
    // Empty values may have null pointers, which memcmp must not be given even for zero bytes.
    if (nSize == 0)
        return 0;
    const int n = std::memcmp(GetValue(), pOther->GetValue(), nSize);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

}  // namespace ZTPAR
