/*
 * Builds the one-line JSON record for a report, in UTF-8. BuildReportLine writes the fixed fields
 * and passes both texts through AppendQuoted and AppendEscapedUtf8, which escape them and turn
 * UTF-16 into bytes. Line breaks inside a text are escaped, so the only raw newline is the one
 * that ends the record.
 */
#include "std/rpt/ztsocketline.h"

namespace {

// The first byte tells the sequence length and each later byte carries six bits: U+00E9 gives C3
// A9, U+20AC gives E2 82 AC.
void AppendUtf8(std::string& strOut, char32_t c) {
    if (c < 0x80) {
        strOut.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        strOut.push_back(static_cast<char>(0xC0 | (c >> 6)));
        strOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        strOut.push_back(static_cast<char>(0xE0 | (c >> 12)));
        strOut.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        strOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        strOut.push_back(static_cast<char>(0xF0 | (c >> 18)));
        strOut.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        strOut.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        strOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendQuoted(std::string& strOut, const wchar_t* szwText) {
    strOut.push_back('"');
    ZTGSR::AppendEscapedUtf8(strOut, szwText);
    strOut.push_back('"');
}

}  // namespace

void ZTGSR::AppendEscapedUtf8(std::string& strOut, const wchar_t* szwText) {
    if (!szwText)
        return;
    for (const wchar_t* p = szwText; *p; ++p) {
        const wchar_t c = *p;
        switch (c) {
            case L'\t': strOut += "\\t"; continue;
            case L'\n': strOut += "\\n"; continue;
            case L'\r': strOut += "\\r"; continue;
            case L'"': strOut += "\\\""; continue;
            case L'\\': strOut += "\\\\"; continue;
            default: break;
        }
        // Control characters without an escape above are dropped, as JSON does not allow them raw
        // in a string.
        if (c < 32)
            continue;
        // Reading p[1] stays within the text: after the last character it is the terminator, which
        // is no low surrogate. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, and
        // the extra step skips its second half.
        if (IsHighSurrogate(c) && IsLowSurrogate(p[1])) {
            AppendUtf8(strOut, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (p[1] - 0xDC00));
            ++p;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // Half a pair has no valid UTF-8 form, so the replacement character stands in for it.
            AppendUtf8(strOut, 0xFFFD);
        } else {
            AppendUtf8(strOut, c);
        }
    }
}

std::string ZTGSR::BuildReportLine(const wchar_t* szwText, int nId, const wchar_t* szwInstance, int nSeverity) {
    std::string strLine;
    strLine.reserve(128);
    strLine += "{\"descr\":";
    AppendQuoted(strLine, szwText);
    strLine += ",\"id\":";
    strLine += std::to_string(nId);
    strLine += ",\"name\":\"tqp_event\",\"type\":\"gauge\",\"value\":1,\"ztinst\":";
    AppendQuoted(strLine, szwInstance);
    strLine += ",\"severity\":";
    strLine += std::to_string(nSeverity);
    strLine += "}\n";
    return strLine;
}
