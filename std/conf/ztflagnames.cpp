/*
 * Checks flag names before a storage uses them and turns flag values into text. The check for file
 * flags runs the general name check first, so its own tests work on a name already accepted. The
 * hexadecimal forms supply the trace lines of binary flags.
 */
#include <cwchar>
#include <locale>
#include <sstream>

#include "std/conf/ztflagstorages.h"
#include "std/err/errapi.h"
#include "std/io/ztfilename.h"

// A flag name becomes a file name in the file storage.
bool ZTSTD::IsValidConfigFlagName(const wchar_t* szwName) { return ZTSTD::IsUsableFileName(szwName); }

std::wstring ZTSTD::ConfigFlagDoubleText(double dValue) {
    std::wostringstream stream;
    // The classic locale keeps the dot as decimal separator, so 0.5 gives "0.5" whatever the
    // global locale is.
    stream.imbue(std::locale::classic());
    stream << dValue;
    return stream.str();
}

void ZTSTD::ConfFlags::CheckFlagName(const wchar_t* szwName) {
    if (!IsValidConfigFlagName(szwName))
        ZTSTD_THROW_BAD_PARAM("szwName");
}

void ZTSTD::ConfFlags::CheckFileFlagName(const wchar_t* szwName) {
    CheckFlagName(szwName);
    const size_t nLength = std::wcslen(szwName);
    // "~a~" has length 3 and is refused; "~~" is too short to enclose a name.
    const bool bTemporary = nLength >= 3 && szwName[0] == L'~' && szwName[nLength - 1] == L'~';
    // File names compare without case: ".LOCK" is the lock file too.
    if (bTemporary || _wcsicmp(szwName, L".lock") == 0)
        ZTSTD_THROW_BAD_PARAM("szwName");
}

std::wstring ZTSTD::ConfFlags::HexText(const void* pData, size_t nSize) {
    static const wchar_t s_szwDigits[] = L"0123456789ABCDEF";
    std::wstring wstrText;
    wstrText.reserve(nSize * 2);
    const auto* p = static_cast<const unsigned char*>(pData);
    // A null pointer gives an empty text whatever nSize says; the byte 0x3F gives "3F".
    for (size_t i = 0; p && i < nSize; ++i) {
        wstrText.push_back(s_szwDigits[p[i] >> 4]);
        wstrText.push_back(s_szwDigits[p[i] & 0xF]);
    }
    return wstrText;
}

std::wstring ZTSTD::ConfFlags::HexText(MemoryChunk* pChunk) {
    return pChunk ? HexText(pChunk->GetDataPtr(), pChunk->GetDataSize()) : std::wstring();
}
