/*
 * Text helpers that run a caller's routine over a writable copy of a string, replace a pattern
 * throughout, upper-case a copy and write bytes as hexadecimal digits. Both hex converters take
 * their digits from one upper-case table, high half of the byte first, and give an empty string
 * for null data.
 */
#include "std/conv/zttextops.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztguardbuf.h"

namespace
{
    constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void ZTSTD_TransformString(const wchar_t* szwSrc, std::wstring& wstrResult, int nLength,
                           const ZTSTD_StringTransform& transform)
{
    wstrResult.clear();
    if (nLength < -1)
        ZTSTD_THROW_BAD_PARAM("nLength");
    if (!szwSrc || !*szwSrc || nLength == 0)
        return;
    const size_t nCount = nLength == -1 ? wcslen(szwSrc) : static_cast<size_t>(nLength);
    // A length past the text's terminator copies the text and no further.
    const size_t nCopy = nLength == -1 ? nCount : wcsnlen(szwSrc, nCount);

    ZTSTD::WideBuffer buffer;
    if (!buffer.Allocate(nCount + 1))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    wmemcpy(buffer.Get(), szwSrc, nCopy);
    // The routine is handed all nCount + 1 units, so the tail is zeroed first. "ab" with nLength 5
    // gives a six-unit buffer: two copied units and four nulls.
    wmemset(buffer.Get() + nCopy, L'\0', nCount + 1 - nCopy);
    if (transform)
        transform(buffer.Get(), nCount + 1);
    // The routine may have shortened the text, but never past the last unit.
    buffer.Get()[nCount] = L'\0';
    // Assigning by pointer stops at the first null, so a routine shortens the text simply by
    // writing an earlier terminator.
    wstrResult.assign(buffer.Get());
}

bool ZTSTD_ReplaceAll(std::wstring& wstrText, const std::wstring& wstrWhat, const std::wstring& wstrWith)
{
    // An empty pattern would match at every position, endlessly.
    if (wstrWhat.empty())
        return false;
    bool bReplaced = false;
    size_t nPos = 0;
    while ((nPos = wstrText.find(wstrWhat, nPos)) != std::wstring::npos)
    {
        wstrText.replace(nPos, wstrWhat.size(), wstrWith);
        // The search resumes behind the inserted text, so replacing "a" with "aa" ends: after a
        // match at 0 it goes on from 2.
        nPos += wstrWith.size();
        bReplaced = true;
    }
    return bReplaced;
}

std::string ZTSTD_Bin2HexA(const unsigned char* pData16)
{
    std::string strResult;
    if (!pData16)
        return strResult;
    strResult.reserve(32);
    // Exactly 16 bytes are read whatever the caller holds, giving 32 digits.
    for (size_t i = 0; i < 16; ++i)
    {
        // The byte 0x3F gives '3' here and 'F' from the next line.
        strResult.push_back(kHexDigits[pData16[i] >> 4]);
        strResult.push_back(kHexDigits[pData16[i] & 0x0F]);
    }
    return strResult;
}

std::wstring ZTSTD_Bin2HexW(const void* pData, size_t nSize)
{
    std::wstring wstrResult;
    if (!pData || nSize == 0)
        return wstrResult;
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    wstrResult.reserve(nSize * 2);
    for (size_t i = 0; i < nSize; ++i)
    {
        wstrResult.push_back(static_cast<wchar_t>(kHexDigits[p[i] >> 4]));
        wstrResult.push_back(static_cast<wchar_t>(kHexDigits[p[i] & 0x0F]));
    }
    return wstrResult;
}

std::wstring ZTSTD_MemoryChunk2Hex(ZTSTD::CPointer<ZTSTD::MemoryChunk> pData)
{
    if (!pData)
        ZTSTD_THROW_BAD_PARAM("pData");
    return ZTSTD_Bin2HexW(pData->GetDataPtr(), pData->GetDataSize());
}

std::wstring ZTSTD_ToUpperCopy(const std::wstring& wstrText) {
    std::wstring wstrResult(wstrText);
    // CharUpperBuffW works in place on a counted buffer, so embedded nulls do not stop it.
    if (!wstrResult.empty())
        CharUpperBuffW(wstrResult.data(), static_cast<DWORD>(wstrResult.size()));
    return wstrResult;
}
