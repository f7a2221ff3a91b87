// CStringW: the wide string type of the dialog layer, a thin face over
// std::wstring with the members the program uses.
#pragma once

#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>

// Wraps one std::wstring, m_str, behind int lengths and indexes and null-tolerant pointer
// arguments. A null pointer counts as an empty string when constructing, assigning, comparing or
// appending. Searches report a miss as -1 instead of npos. Pointers from GetString or the
// conversion operator point into m_str, so they last only until the string is changed or
// destroyed.
class CStringW {
public:
    CStringW() = default;
    CStringW(const wchar_t* psz) : m_str(psz ? psz : L"") {}
    // Copies exactly nLength characters, embedded NULs included, so pch needs no terminator but
    // must have that many readable. A null pch or a length of zero or less gives an empty string.
    CStringW(const wchar_t* pch, int nLength) : m_str(pch && nLength > 0 ? std::wstring(pch, static_cast<size_t>(nLength)) : std::wstring()) {}
    CStringW(const std::wstring& str) : m_str(str) {}
    CStringW(std::wstring&& str) noexcept : m_str(std::move(str)) {}

    CStringW& operator=(const wchar_t* psz) { m_str = psz ? psz : L""; return *this; }
    CStringW& operator=(const std::wstring& str) { m_str = str; return *this; }
    CStringW& operator+=(const CStringW& other) { m_str += other.m_str; return *this; }
    CStringW& operator+=(const wchar_t* psz) { if (psz) m_str += psz; return *this; }
    CStringW& operator+=(wchar_t ch) { m_str += ch; return *this; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    const wchar_t* GetString() const { return m_str.c_str(); }
    operator const wchar_t*() const { return m_str.c_str(); }
    // Throws std::out_of_range for an index at or past the length; a negative one becomes a huge
    // size_t and throws as well.
    wchar_t GetAt(int i) const { return m_str.at(static_cast<size_t>(i)); }

    // Index of the first occurrence at or after nStart, -1 when there is none.
    int Find(const wchar_t* pszSub, int nStart = 0) const
    {
        if (!pszSub || nStart < 0) return -1;
        // The result counts from the start of the string, not from nStart: L"b" in L"abcab" from 2
        // gives 4. A start past the end finds nothing.
        const size_t pos = m_str.find(pszSub, static_cast<size_t>(nStart));
        return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
    }
    int Find(wchar_t ch, int nStart = 0) const
    {
        if (nStart < 0) return -1;
        const size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
        return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
    }
    CStringW& MakeLower()
    {
        // Works on one wchar_t at a time by the current C locale, so the length never changes.
        for (wchar_t& ch : m_str) ch = static_cast<wchar_t>(std::towlower(ch));
        return *this;
    }

    const std::wstring& str() const { return m_str; }

    friend bool operator==(const CStringW& a, const CStringW& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringW& a, const wchar_t* b) { return a.m_str == (b ? b : L""); }
    friend CStringW operator+(const CStringW& a, const CStringW& b) { return CStringW(a.m_str + b.m_str); }
    // Appends to a copy, so neither operand changes and a null b adds nothing.
    friend CStringW operator+(const CStringW& a, const wchar_t* b) { CStringW r(a); r += b; return r; }
    friend CStringW operator+(const wchar_t* a, const CStringW& b) { CStringW r(a); r += b; return r; }

private:
    std::wstring m_str;
};
