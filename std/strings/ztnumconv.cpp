/*
 * Converts between numbers and wide text. Integers are printed through a stream fixed to the
 * classic locale and parsed by wcstol, and the text must match to its last character. Doubles go
 * through one parser object, set up once for the process, which prefers a run-time function bound
 * to a "C" locale. The integer parsers return false and leave the output alone on failure, while
 * the double parser tells how far it got through an end pointer.
 */
#include "std/conv/ztnumconv.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>
#include <locale>
#include <sstream>

namespace
{
    // MinGW's import library lacks the locale-taking parse although the
    // run-time DLL has it, so it is looked up once.
    class CLocaleParser
    {
    public:
        CLocaleParser()
        {
            HMODULE hCrt = GetModuleHandleW(L"msvcrt.dll");
            if (!hCrt)
                return;
            auto pCreate = reinterpret_cast<CreateLocaleFn>(GetProcAddress(hCrt, "_create_locale"));
            m_pFree = reinterpret_cast<FreeLocaleFn>(GetProcAddress(hCrt, "_free_locale"));
            m_pParse = reinterpret_cast<ParseFn>(GetProcAddress(hCrt, "_wcstod_l"));
            // The locale is created only if the parse function was found too, so Parse needs to
            // test m_pLocale alone before calling m_pParse.
            if (pCreate && m_pParse)
                m_pLocale = pCreate(LC_ALL, "C");
        }
        ~CLocaleParser()
        {
            if (m_pLocale && m_pFree)
                m_pFree(m_pLocale);
        }
        CLocaleParser(const CLocaleParser&) = delete;
        CLocaleParser& operator=(const CLocaleParser&) = delete;

        double Parse(const wchar_t* szw, wchar_t** ppEnd) const
        {
            if (m_pLocale)
                return m_pParse(szw, ppEnd, m_pLocale);
            // This fallback follows the C library's current locale, so the decimal separator it
            // accepts can change with setlocale.
            return wcstod(szw, ppEnd);
        }

    private:
        typedef void* (__cdecl* CreateLocaleFn)(int, const char*);
        typedef void(__cdecl* FreeLocaleFn)(void*);
        typedef double(__cdecl* ParseFn)(const wchar_t*, wchar_t**, void*);

        void* m_pLocale = nullptr;
        FreeLocaleFn m_pFree = nullptr;
        ParseFn m_pParse = nullptr;
    };

    const CLocaleParser g_cParser;

    template <class T>
    std::wstring ToWString(T nValue)
    {
        std::wostringstream os;
        os.imbue(std::locale::classic());
        os << nValue;
        return os.str();
    }
}

std::wstring ZTSTD_ToWStringU(unsigned nValue)
{
    return ToWString(nValue);
}

std::wstring ZTSTD_ToWStringI(int nValue)
{
    return ToWString(nValue);
}

bool ZTSTD_StrToLong(const wchar_t* szwText, long& nValue)
{
    if (!szwText || !*szwText)
        return false;
    wchar_t* pEnd = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    const long nResult = wcstol(szwText, &pEnd, 0);
    if (pEnd == szwText || *pEnd != L'\0')
        return false;
    // LONG_MAX and LONG_MIN are also valid results, so only errno, cleared before the call, tells
    // an overflow from a real limit value.
    if ((nResult == LONG_MAX || nResult == LONG_MIN) && errno == ERANGE)
        return false;
    nValue = nResult;
    return true;
}

bool ZTSTD_StrToInt(const wchar_t* szwText, int& nValue)
{
    long nLong = 0;
    if (!ZTSTD_StrToLong(szwText, nLong))
        return false;
    if (nLong < INT_MIN || nLong > INT_MAX)
        return false;
    nValue = static_cast<int>(nLong);
    return true;
}

double ZTSTD_StrToDouble(const wchar_t* szwText, const wchar_t** ppEnd)
{
    if (!szwText)
    {
        if (ppEnd)
            *ppEnd = nullptr;
        return 0.0;
    }
    wchar_t* pEnd = nullptr;
    double dValue = g_cParser.Parse(szwText, &pEnd);
    // A comma is retried as a decimal point. For "1,5" the first parse stops at offset 1 with 1.0;
    // the copy "1.5" is used up to offset 3, and as 3 > 1 the result becomes 1.5.
    if (pEnd && *pEnd == L',')
    {
        std::wstring wstrAgain(szwText);
        const size_t nComma = static_cast<size_t>(pEnd - szwText);
        wstrAgain[nComma] = L'.';
        wchar_t* pEnd2 = nullptr;
        const double dValue2 = g_cParser.Parse(wstrAgain.c_str(), &pEnd2);
        const size_t nUsed2 = static_cast<size_t>(pEnd2 - wstrAgain.c_str());
        if (nUsed2 > nComma)
        {
            dValue = dValue2;
            // The copy dies with this block, so the end is carried back as an offset, which fits
            // because one character replaced one.
            pEnd = const_cast<wchar_t*>(szwText) + nUsed2;
        }
    }
    if (ppEnd)
        *ppEnd = pEnd;
    return dValue;
}
