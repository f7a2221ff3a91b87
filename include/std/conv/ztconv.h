// Text conversions between wide strings and the ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ZTSTD
{
    // Holds a converted text: short results stay inside the object, longer
    // ones get a heap block. One owner, no copies.
    template <class TChar>
    class ConvResult
    {
    public:
        static constexpr size_t kInlineUnits = 128;

        ConvResult() noexcept = default;
        ConvResult(const ConvResult&) = delete;
        ConvResult& operator=(const ConvResult&) = delete;
        ~ConvResult() { FreeHeap(); }

        // Null for a null argument.
        const TChar* Get() const noexcept { return m_pText; }
        operator const TChar*() const noexcept { return m_pText; }
        bool IsOnHeap() const noexcept { return m_pHeap != nullptr; }

    protected:
        // Room for nUnits units (terminator included); raises "ZTSTD" 1183
        // when the heap has none.
        TChar* Reserve(size_t nUnits);
        void SetText(TChar* p) noexcept { m_pText = p; }

    private:
        void FreeHeap() noexcept;

        TChar m_inline[kInlineUnits] = {};
        TChar* m_pHeap = nullptr;
        TChar* m_pText = nullptr;
    };

    extern template class ConvResult<char>;
    extern template class ConvResult<wchar_t>;
}

// 8-bit text in the ANSI code page, sized by what the system says the text
// needs; a conversion the system refuses raises its Win32 error.
class ZTSTD_AnsiFromWide : public ZTSTD::ConvResult<char>
{
public:
    explicit ZTSTD_AnsiFromWide(const wchar_t* szwText);
};

// Wide text from the ANSI code page (one wide character per byte suffices).
class ZTSTD_WideFromAnsi : public ZTSTD::ConvResult<wchar_t>
{
public:
    explicit ZTSTD_WideFromAnsi(const char* szText);
};

// Appends the wide form of szText (null counts as empty); returns the list.
std::vector<std::wstring>& ZTSTD_AppendAnsiToVector(std::vector<std::wstring>& vecList, const char* szText);

inline const wchar_t* ZTSTD_NonNullText(const wchar_t* szw) noexcept { return szw ? szw : L""; }
inline const char* ZTSTD_NonNullText(const char* sz) noexcept { return sz ? sz : ""; }
