// Reads a dialog template (DIALOGEX) out of ombrel.exe's resources, so a
// test can check ids, classes, styles, texts, places and fonts as built.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace dlgtest {

struct DlgItem {
    DWORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring className;  // predefined classes by name: "Button", "Edit", "Static", ...
    std::wstring text;       // an ordinal text (an icon resource) as "#<n>"
};

struct DlgTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    WORD pointSize = 0;
    WORD weight = 0;
    std::wstring typeface;
    std::vector<DlgItem> items;
};

class TemplateCursor {
public:
    TemplateCursor(const BYTE* p, const BYTE* end) : m_p(p), m_end(end) {}
    template <class T>
    T Read()
    {
        T value{};
        if (m_p + sizeof(T) > m_end) { m_bad = true; return value; }
        std::memcpy(&value, m_p, sizeof(T));
        m_p += sizeof(T);
        return value;
    }
    std::wstring String()
    {
        std::wstring text;
        for (WORD ch = Read<WORD>(); ch != 0 && !m_bad; ch = Read<WORD>()) text += static_cast<wchar_t>(ch);
        return text;
    }
    // A name or an ordinal (0xFFFF, n); predefined control classes by name.
    std::wstring NameOrOrdinal(bool bClass)
    {
        const WORD first = Read<WORD>();
        if (first == 0) return std::wstring();
        if (first == 0xFFFF) {
            const WORD ordinal = Read<WORD>();
            if (bClass) {
                switch (ordinal) {
                case 0x80: return L"Button";
                case 0x81: return L"Edit";
                case 0x82: return L"Static";
                case 0x83: return L"ListBox";
                case 0x84: return L"ScrollBar";
                case 0x85: return L"ComboBox";
                default: break;
                }
            }
            return L"#" + std::to_wstring(ordinal);
        }
        std::wstring text(1, static_cast<wchar_t>(first));
        text += String();
        return text;
    }
    void AlignDword(const BYTE* base)
    {
        while ((m_p - base) % 4) ++m_p;
    }
    void Skip(size_t n) { m_p += n; }
    bool Bad() const { return m_bad || m_p > m_end; }

private:
    const BYTE* m_p;
    const BYTE* m_end;
    bool m_bad = false;
};

// The template of dialog resource nId in the module, or nothing when it is
// missing or not a DIALOGEX.
inline std::optional<DlgTemplate> ReadDialogTemplate(HMODULE hModule, int nId)
{
    HRSRC hResource = ::FindResourceW(hModule, MAKEINTRESOURCEW(nId), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    if (!hResource) return std::nullopt;
    HGLOBAL hData = ::LoadResource(hModule, hResource);
    const BYTE* base = hData ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    if (!base) return std::nullopt;
    TemplateCursor cursor(base, base + ::SizeofResource(hModule, hResource));
    if (cursor.Read<WORD>() != 1 || cursor.Read<WORD>() != 0xFFFF) return std::nullopt;
    DlgTemplate dlg;
    cursor.Read<DWORD>();  // help id
    dlg.exStyle = cursor.Read<DWORD>();
    dlg.style = cursor.Read<DWORD>();
    const WORD nItems = cursor.Read<WORD>();
    dlg.x = cursor.Read<short>();
    dlg.y = cursor.Read<short>();
    dlg.cx = cursor.Read<short>();
    dlg.cy = cursor.Read<short>();
    cursor.NameOrOrdinal(false);  // menu
    cursor.NameOrOrdinal(false);  // class
    dlg.caption = cursor.String();
    if (dlg.style & DS_SETFONT) {
        dlg.pointSize = cursor.Read<WORD>();
        dlg.weight = cursor.Read<WORD>();
        cursor.Read<BYTE>();  // italic
        cursor.Read<BYTE>();  // charset
        dlg.typeface = cursor.String();
    }
    for (WORD i = 0; i < nItems && !cursor.Bad(); ++i) {
        cursor.AlignDword(base);
        DlgItem item;
        cursor.Read<DWORD>();  // help id
        item.exStyle = cursor.Read<DWORD>();
        item.style = cursor.Read<DWORD>();
        item.x = cursor.Read<short>();
        item.y = cursor.Read<short>();
        item.cx = cursor.Read<short>();
        item.cy = cursor.Read<short>();
        item.id = cursor.Read<DWORD>();
        item.className = cursor.NameOrOrdinal(true);
        item.text = cursor.NameOrOrdinal(false);
        cursor.Skip(cursor.Read<WORD>());  // creation data
        dlg.items.push_back(item);
    }
    if (cursor.Bad()) return std::nullopt;
    return dlg;
}

// ombrel.exe beside the test program, loaded as resources only.
class OmbrelResources {
public:
    OmbrelResources()
    {
        wchar_t szwPath[MAX_PATH] = {};
        const DWORD nLen = ::GetModuleFileNameW(nullptr, szwPath, MAX_PATH);
        std::wstring wstrPath(szwPath, nLen);
        wstrPath.resize(wstrPath.find_last_of(L'\\') + 1);
        wstrPath += L"ombrel.exe";
        m_hModule = ::LoadLibraryExW(wstrPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~OmbrelResources()
    {
        if (m_hModule) ::FreeLibrary(m_hModule);
    }
    OmbrelResources(const OmbrelResources&) = delete;
    OmbrelResources& operator=(const OmbrelResources&) = delete;
    HMODULE Get() const { return m_hModule; }

private:
    HMODULE m_hModule = nullptr;
};

// The template of ombrel.exe's dialog; none when the program or the dialog is
// not there.
inline std::optional<DlgTemplate> ReadOmbrelDialogTemplate(int nId)
{
    OmbrelResources resources;
    if (!resources.Get()) return std::nullopt;
    return ReadDialogTemplate(resources.Get(), nId);
}

// One control of a template as its table gives it.
struct ExpectedItem {
    DWORD id;
    const wchar_t* className;
    const wchar_t* text;
    short x, y, cx, cy;
    DWORD style;
};

// The template's controls, in order, against the table (ids compared in
// their low 16 bits, class names case-insensitively).
inline void ExpectItems(const DlgTemplate& dlg, const std::vector<ExpectedItem>& expected)
{
    ASSERT_EQ(expected.size(), dlg.items.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedItem& e = expected[i];
        const DlgItem& item = dlg.items[i];
        EXPECT_EQ(e.id, item.id & 0xFFFF) << i;
        EXPECT_EQ(0, _wcsicmp(e.className, item.className.c_str())) << i;
        EXPECT_EQ(std::wstring(e.text), item.text) << i;
        EXPECT_EQ((std::vector<short>{e.x, e.y, e.cx, e.cy}), (std::vector<short>{item.x, item.y, item.cx, item.cy}))
            << i;
        EXPECT_EQ(e.style, item.style) << std::hex << i;
    }
}

}  // namespace dlgtest
