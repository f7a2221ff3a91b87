// Framework heap strings: wide texts on the shared framework heap that any
// module can check and free. The text is handed around as the address of its
// first character; the header {magic, length} lies 8 bytes before it.
#pragma once

#include <cstdint>

namespace ZTSTD {

inline constexpr uint32_t kHeapStringMagic = 0x0F4B78C3;

struct HeapStringHeader {
    uint32_t dwMagic;  // kHeapStringMagic while live, 0 once freed
    int32_t nLength;   // characters, never negative
};
static_assert(sizeof(HeapStringHeader) == 8);

// Pointer block of m_nwstr + 1 heap strings (the last always null).
struct HeapStringArray {
    wchar_t** m_pwstr = nullptr;
    int32_t m_nwstr = 0;
};

// Owner of one heap string; frees it when destroyed.
class HeapString {
public:
    HeapString() noexcept = default;
    // A copy of a terminated text; null gives an empty holder.
    explicit HeapString(const wchar_t* szwText);
    HeapString(const wchar_t* szwText, int nLength);
    HeapString(const HeapString&) = delete;
    HeapString& operator=(const HeapString&) = delete;
    HeapString(HeapString&& other) noexcept : m_szw(other.Detach()) {}
    HeapString& operator=(HeapString&& other) noexcept;
    ~HeapString();

    const wchar_t* Get() const noexcept { return m_szw; }
    wchar_t* Get() noexcept { return m_szw; }
    int GetLength() const;  // 0 for an empty holder
    bool IsNull() const noexcept { return m_szw == nullptr; }
    void Attach(wchar_t* szwHeapString) noexcept;  // takes ownership, frees the old one
    wchar_t* Detach() noexcept {
        wchar_t* p = m_szw;
        m_szw = nullptr;
        return p;
    }
    void Free() noexcept;

private:
    wchar_t* m_szw = nullptr;
};

}  // namespace ZTSTD

// A new heap string of nLength characters, copied from szwText when it is not
// null, terminated. A negative length raises "ZTSTD" 1187 "nLength"; no room
// raises "ZTSTD" 1183.
wchar_t* ZTSTD_AllocHeapString(const wchar_t* szwText, int nLength);
// A copy of a terminated text; null gives null.
wchar_t* ZTSTD_AllocHeapString(const wchar_t* szwText);

// Free a heap string (nothing for null). A damaged header (a double free, a
// text that is no heap string) stops the process.
void ZTSTD_FreeHeapString(wchar_t*& szwHolder) noexcept;
void ZTSTD_FreeHeapStringRaw(wchar_t* szwText) noexcept;

// The length from the header; stops the process on a damaged header.
int ZTSTD_GetHeapStringLength(const wchar_t* szwText);

// arr must be empty ("ZTSTD" 1187 "arr.m_pwstr" / "arr.m_nwstr"); a negative
// count raises 1187 "nCount"; no room raises 1183.
void ZTSTD_AllocHeapStringArray(int nCount, ZTSTD::HeapStringArray& arr);
// Frees every string, then the pointer block, and empties the array.
void ZTSTD_FreeHeapStringArray(ZTSTD::HeapStringArray& arr) noexcept;
