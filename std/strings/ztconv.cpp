/*
 * Converts between UTF-16 and the ANSI code page into a buffer that is inline for short texts and
 * on the heap for longer ones. Each constructor measures its text, calls Reserve for the room and
 * publishes the result with SetText. A null text skips all of this, so it stays distinct from an
 * empty one.
 */
#include "std/conv/ztconv.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

template <class TChar>
TChar* ZTSTD::ConvResult<TChar>::Reserve(size_t nUnits)
{
    FreeHeap();
    if (nUnits <= kInlineUnits)
        return m_inline;
    // Without this check the product below could wrap and allocate too little.
    if (nUnits > SIZE_MAX / sizeof(TChar))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    m_pHeap = static_cast<TChar*>(std::malloc(nUnits * sizeof(TChar)));
    if (!m_pHeap)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return m_pHeap;
}

template <class TChar>
void ZTSTD::ConvResult<TChar>::FreeHeap() noexcept
{
    std::free(m_pHeap);
    m_pHeap = nullptr;
}

// The member bodies are defined in this source file, so both character types are instantiated here
// for other files to link to.
template class ZTSTD::ConvResult<char>;
template class ZTSTD::ConvResult<wchar_t>;

ZTSTD_AnsiFromWide::ZTSTD_AnsiFromWide(const wchar_t* szwText)
{
    if (!szwText)
        return;
    const size_t nLen = wcslen(szwText);
    // WideCharToMultiByte fails on a length of zero, so the empty text is built by hand.
    if (nLen == 0)
    {
        char* p = Reserve(1);
        p[0] = '\0';
        SetText(p);
        return;
    }
    if (nLen > static_cast<size_t>(INT_MAX))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    const int nWide = static_cast<int>(nLen);

    // A multi-byte code page (UTF-8 among them) may need more than two bytes
    // per character, so the size comes from the system.
    const int nBytes = WideCharToMultiByte(CP_ACP, 0, szwText, nWide, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    // The length passed leaves out the terminator, so the system writes none; the extra unit is
    // for it.
    char* p = Reserve(static_cast<size_t>(nBytes) + 1);
    const int nWritten = WideCharToMultiByte(CP_ACP, 0, szwText, nWide, p, nBytes, nullptr, nullptr);
    if (nWritten != nBytes)
        ZTSTD_THROW_LAST_ERROR_UNMAPPED();
    p[nBytes] = '\0';
    SetText(p);
}

ZTSTD_WideFromAnsi::ZTSTD_WideFromAnsi(const char* szText)
{
    if (!szText)
        return;
    const size_t nLen = strlen(szText);
    // Equality is refused too, because nLen + 1 must still fit an int.
    if (nLen >= static_cast<size_t>(INT_MAX))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    wchar_t* p = Reserve(nLen + 1);
    // Every byte gives at most one UTF-16 unit, so the room always suffices;
    // the terminator is set first in case the system writes nothing.
    p[0] = L'\0';
    const int nWritten = MultiByteToWideChar(CP_ACP, 0, szText, static_cast<int>(nLen) + 1, p,
                                             static_cast<int>(nLen) + 1);
    // The count includes the terminator: "abc" gives 4, so index 3 is set. A failed conversion
    // leaves an empty text instead of throwing.
    p[nWritten > 0 ? nWritten - 1 : 0] = L'\0';
    SetText(p);
}

std::vector<std::wstring>& ZTSTD_AppendAnsiToVector(std::vector<std::wstring>& vecList, const char* szText)
{
    const ZTSTD_WideFromAnsi wide(ZTSTD_NonNullText(szText));
    vecList.emplace_back(wide.Get());
    return vecList;
}
