/*
 * Turns the NAME:TYPE:DATA text of a registry value into a ValueSpec, or raises a usage error that
 * quotes the faulty text. ParseValueSpec cuts the text at its first two colons and picks a
 * RegValue factory by the type word, after the helpers have turned the data into numbers, bytes or
 * list items. ParseNumber shares the number parser and serves other callers as well.
 */
#include "tests/driver/value_spec.h"

#include "tests/driver/driver_error.h"

#include <cerrno>
#include <cwchar>

namespace agentdrv {

namespace {

ULONGLONG ParseWide(const std::wstring& text, bool allowNegative) {
    if (text.empty()) ThrowUsage("empty number");
    const wchar_t* begin = text.c_str();
    // The sign is taken off here and applied at the end by unsigned wraparound: "-1" becomes 0 -
    // 1, all bits set, which ParseNumber narrows to 0xFFFFFFFF.
    bool negative = allowNegative && *begin == L'-';
    if (negative) ++begin;
    wchar_t* end = nullptr;
    // wcstoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" is 16, "10" is 10 and "010" is octal, so 8.
    ULONGLONG value = wcstoull(begin, &end, 0);
    if (*end != L'\0' || end == begin || errno == ERANGE) ThrowUsage("bad number \"" + Narrow(text) + "\"");
    return negative ? 0 - value : value;
}

std::vector<BYTE> ParseHex(const std::wstring& hex) {
    if (hex.size() % 2) ThrowUsage("hex data needs two digits per byte: \"" + Narrow(hex) + "\"");
    std::vector<BYTE> out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        wchar_t pair[3] = {hex[i], hex[i + 1], 0};
        wchar_t* end = nullptr;
        unsigned long byte = wcstoul(pair, &end, 16);
        // wcstoul skips leading blanks and accepts a sign, so " 5" or "+5" would pass without the
        // check of the first character. A bad second digit leaves end short of the NUL.
        if (*end != L'\0' || !iswxdigit(pair[0])) ThrowUsage("bad hex data \"" + Narrow(hex) + "\"");
        out.push_back(static_cast<BYTE>(byte));
    }
    return out;
}

std::vector<std::wstring> SplitItems(const std::wstring& text) {
    std::vector<std::wstring> items;
    // Empty data means a list without items, not a list with one empty item.
    if (text.empty()) return items;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find(L'|', start);
        // For the last item bar is npos, and npos - start still exceeds what is left, so substr
        // takes the rest. "A||C" gives "A", "" and "C".
        items.push_back(text.substr(start, bar - start));
        if (bar == std::wstring::npos) return items;
        start = bar + 1;
    }
}

}  // namespace

DWORD ParseNumber(const std::wstring& text) { return static_cast<DWORD>(ParseWide(text, true)); }

ValueSpec ParseValueSpec(const std::wstring& spec) {
    size_t colon = spec.find(L':');
    if (colon == std::wstring::npos || colon == 0) ThrowUsage("value wants NAME:TYPE:DATA, got \"" + Narrow(spec) + "\"");
    std::wstring name = spec.substr(0, colon);
    // Only the first two colons separate, so data may hold more of them: "Dir:sz:C:\x" gives the
    // data "C:\x".
    size_t colon2 = spec.find(L':', colon + 1);
    std::wstring type = spec.substr(colon + 1, colon2 == std::wstring::npos ? std::wstring::npos : colon2 - colon - 1);
    std::wstring data = colon2 == std::wstring::npos ? L"" : spec.substr(colon2 + 1);

    ValueSpec out;
    // Tested before the missing second colon is reported, because this type alone needs no data.
    if (type == L"delete") {
        out.value.name = name;
        out.remove = true;
    } else if (colon2 == std::wstring::npos) {
        ThrowUsage("value wants NAME:TYPE:DATA, got \"" + Narrow(spec) + "\"");
    } else if (type == L"sz") {
        out.value = RegValue::String(name, data);
    } else if (type == L"expand_sz") {
        out.value = RegValue::String(name, data, REG_EXPAND_SZ);
    } else if (type == L"sz_nonul") {
        out.value = RegValue::StringNoNul(name, data);
    } else if (type == L"multi_sz") {
        out.value = RegValue::MultiString(name, SplitItems(data));
    } else if (type == L"dword") {
        out.value = RegValue::Dword(name, ParseNumber(data));
    } else if (type == L"qword") {
        out.value = RegValue::Qword(name, ParseWide(data, true));
    } else if (type == L"binary") {
        out.value = RegValue::Bytes(name, REG_BINARY, ParseHex(data));
    } else if (type.rfind(L"raw.", 0) == 0) {
        out.value = RegValue::Bytes(name, ParseNumber(type.substr(4)), ParseHex(data));
    } else if (type.rfind(L"szrep.", 0) == 0) {
        ULONGLONG count = ParseWide(type.substr(6), false);
        if (count * data.size() > 64u * 1024 * 1024) ThrowUsage("repeated string too long");
        std::wstring text;
        text.reserve(static_cast<size_t>(count * data.size()));
        for (ULONGLONG i = 0; i < count; ++i) text += data;
        out.value = RegValue::String(name, text);
    } else {
        ThrowUsage("unknown value type \"" + Narrow(type) + "\"");
    }
    return out;
}

}  // namespace agentdrv
