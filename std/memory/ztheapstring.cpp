/*
 * Keeps length-prefixed wide strings, and arrays of them, on the shared heap. Each string block is
 * a header with a magic value and the length, then the text and a terminator; callers hold only
 * the text pointer, and the length and free functions step back to the header and check it.
 * HeapString owns one such pointer and frees it through the same functions. A block must therefore
 * come from the allocation functions here, and is freed only while the shared heap exists.
 */
#include "std/memory/ztheapstring.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztheap.h"

namespace {

using ZTSTD::HeapStringHeader;

HeapStringHeader* HeaderOf(const wchar_t* szwText) {
    // The header lies directly before the text, so one header back from the text is the start of
    // the heap block.
    return reinterpret_cast<HeapStringHeader*>(const_cast<wchar_t*>(szwText)) - 1;
}

// A damaged header means the heap can no longer be trusted.
HeapStringHeader* CheckedHeader(const wchar_t* szwText) {
    HeapStringHeader* pHeader = HeaderOf(szwText);
    if (pHeader->dwMagic != ZTSTD::kHeapStringMagic || pHeader->nLength < 0)
        ZTSTD_FatalStop();
    return pHeader;
}

// The line comes from the caller, so the error names the place that ran out of memory.
[[noreturn]] void ThrowOutOfMemory(int nLine) { ZTERR_THROW_AT(__FILE__, nLine, L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr); }

}  // namespace

wchar_t* ZTSTD_AllocHeapString(const wchar_t* szwText, int nLength) {
    if (nLength < 0)
        ZTSTD_THROW_BAD_PARAM("nLength");
    // Widened before the 1 is added, as INT_MAX + 1 would overflow an int.
    const size_t nChars = static_cast<size_t>(nLength) + 1;
    if (nChars > (SIZE_MAX - sizeof(HeapStringHeader)) / sizeof(wchar_t))
        ThrowOutOfMemory(__LINE__);
    auto* pHeader =
        static_cast<HeapStringHeader*>(ZTSTD_HeapAlloc(sizeof(HeapStringHeader) + nChars * sizeof(wchar_t)));
    if (!pHeader)
        ThrowOutOfMemory(__LINE__);
    pHeader->dwMagic = ZTSTD::kHeapStringMagic;
    pHeader->nLength = nLength;
    wchar_t* szw = reinterpret_cast<wchar_t*>(pHeader + 1);
    // Without a source the characters stay uninitialised and only the terminator is set; the
    // caller fills in the rest. With one, exactly nLength characters are copied, embedded nulls
    // included.
    if (szwText)
        std::memcpy(szw, szwText, static_cast<size_t>(nLength) * sizeof(wchar_t));
    szw[nLength] = L'\0';
    return szw;
}

wchar_t* ZTSTD_AllocHeapString(const wchar_t* szwText) {
    // Null stays null, while an empty text gets a block of its own with length 0.
    if (!szwText)
        return nullptr;
    const size_t nLength = std::wcslen(szwText);
    if (nLength > INT32_MAX)
        ThrowOutOfMemory(__LINE__);
    return ZTSTD_AllocHeapString(szwText, static_cast<int>(nLength));
}

void ZTSTD_FreeHeapStringRaw(wchar_t* szwText) noexcept {
    // Once the heap is gone its blocks went with it: nothing to check or free.
    if (!szwText || !ZTSTD_GetSharedHeap())
        return;
    HeapStringHeader* pHeader = CheckedHeader(szwText);
    // While this zero is still in memory, another free of the same pointer fails the header check.
    pHeader->dwMagic = 0;
    ZTSTD_HeapFree(pHeader);
}

void ZTSTD_FreeHeapString(wchar_t*& szwHolder) noexcept {
    wchar_t* szw = szwHolder;
    // The holder is emptied before the free, so it never points to a freed block.
    szwHolder = nullptr;
    ZTSTD_FreeHeapStringRaw(szw);
}

int ZTSTD_GetHeapStringLength(const wchar_t* szwText) {
    if (!szwText)
        return 0;
    // The stored length is returned without a scan, so it also counts characters behind an
    // embedded null.
    return CheckedHeader(szwText)->nLength;
}

void ZTSTD_AllocHeapStringArray(int nCount, ZTSTD::HeapStringArray& arr) {
    // The array must come in empty, since its old pointer would be overwritten and its strings
    // lost.
    if (arr.m_pwstr)
        ZTSTD_THROW_BAD_PARAM("arr.m_pwstr");
    if (arr.m_nwstr != 0)
        ZTSTD_THROW_BAD_PARAM("arr.m_nwstr");
    if (nCount < 0)
        ZTSTD_THROW_BAD_PARAM("nCount");
    // One slot more than asked for: a count of 3 gives 4 null slots, the last a terminator outside
    // m_nwstr. A count of 0 still gets a block.
    const size_t nSlots = static_cast<size_t>(nCount) + 1;
    if (nSlots > SIZE_MAX / sizeof(wchar_t*))
        ThrowOutOfMemory(__LINE__);
    auto** pSlots = static_cast<wchar_t**>(ZTSTD_HeapAlloc(nSlots * sizeof(wchar_t*)));
    if (!pSlots)
        ThrowOutOfMemory(__LINE__);
    std::memset(pSlots, 0, nSlots * sizeof(wchar_t*));
    arr.m_pwstr = pSlots;
    arr.m_nwstr = nCount;
}

void ZTSTD_FreeHeapStringArray(ZTSTD::HeapStringArray& arr) noexcept {
    wchar_t** pSlots = arr.m_pwstr;
    const int nCount = arr.m_nwstr;
    arr.m_pwstr = nullptr;
    arr.m_nwstr = 0;
    // The slots lie on the shared heap too, so without it they can't even be read.
    if (!pSlots || !ZTSTD_GetSharedHeap())
        return;
    // Null slots are skipped by the call, so a partly filled array can be freed as well.
    for (int i = 0; i < nCount; ++i)
        ZTSTD_FreeHeapStringRaw(pSlots[i]);
    ZTSTD_HeapFree(pSlots);
}

namespace ZTSTD {

HeapString::HeapString(const wchar_t* szwText) : m_szw(ZTSTD_AllocHeapString(szwText)) {}

HeapString::HeapString(const wchar_t* szwText, int nLength) : m_szw(ZTSTD_AllocHeapString(szwText, nLength)) {}

HeapString& HeapString::operator=(HeapString&& other) noexcept {
    if (this != &other)
        Attach(other.Detach());
    return *this;
}

HeapString::~HeapString() { Free(); }

int HeapString::GetLength() const { return ZTSTD_GetHeapStringLength(m_szw); }

void HeapString::Attach(wchar_t* szwHeapString) noexcept {
    // Takes ownership of the new string and frees the old one last. The new pointer must not be
    // the one already held, which would be freed while still in use.
    wchar_t* pOld = m_szw;
    m_szw = szwHeapString;
    ZTSTD_FreeHeapStringRaw(pOld);
}

void HeapString::Free() noexcept { ZTSTD_FreeHeapString(m_szw); }

}  // namespace ZTSTD
