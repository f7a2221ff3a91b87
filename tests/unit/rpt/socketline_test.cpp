/*
 * Compares the JSON text that BuildReportLine makes with exact UTF-8 bytes, including quotes,
 * backslashes, control characters, surrogates, integer limits and null pointers. Line assembles
 * the expected text from values that are already escaped, so the table states the escaping by hand
 * and does not borrow it from the code under test. A second test checks that a very long text
 * still ends in the one raw newline.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "std/rpt/ztsocketline.h"

namespace {

// strId and strSeverity go in without quotes because they are JSON numbers; the texts must arrive
// already escaped.
std::string Line(const std::string& strDescr, const std::string& strId, const std::string& strInstance,
                 const std::string& strSeverity) {
    return "{\"descr\":\"" + strDescr + "\",\"id\":" + strId +
           ",\"name\":\"tqp_event\",\"type\":\"gauge\",\"value\":1,\"ztinst\":\"" + strInstance +
           "\",\"severity\":" + strSeverity + "}\n";
}

TEST(SocketLine, ExactBytesOfEachReport) {
    const struct {
        const wchar_t* szwText;
        int nId;
        int nSeverity;
        const wchar_t* szwInstance;
        std::string strExpected;
    } rows[] = {
        {L"plain", 1, 1, L"ztcorvanta", Line("plain", "1", "ztcorvanta", "1")},
        {L"say \"hi\"\nnext", 7, 2, L"ztcorvanta", Line("say \\\"hi\\\"\\nnext", "7", "ztcorvanta", "2")},
        {L"a\tb\rc\\d", -1, 4, L"ztcorvanta_A", Line("a\\tb\\rc\\\\d", "-1", "ztcorvanta_A", "4")},
        {L"bell\x07!\x01\x1F\x7F", 3, 3, L"x", Line("bell!\x7F", "3", "x", "3")},
        {L"caf\u00e9 \u20ac", 0, 0, L"\u00e9", Line("caf\xC3\xA9 \xE2\x82\xAC", "0", "\xC3\xA9", "0")},
        {L"smile \xD83D\xDE00.", 2, -5, L"i", Line("smile \xF0\x9F\x98\x80.", "2", "i", "-5")},
        {L"lone \xD83D and \xDE00", 2, 2, L"i", Line("lone \xEF\xBF\xBD and \xEF\xBF\xBD", "2", "i", "2")},
        {L"", INT_MIN, INT_MAX, L"", Line("", "-2147483648", "", "2147483647")},
        {nullptr, 5, 1, nullptr, Line("", "5", "", "1")},
        {L"tab\tin\ninstance", 9, 2, L"q\"\\\n", Line("tab\\tin\\ninstance", "9", "q\\\"\\\\\\n", "2")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.strExpected, ZTGSR::BuildReportLine(row.szwText, row.nId, row.szwInstance, row.nSeverity))
            << "text of " << row.strExpected;
    }
}

TEST(SocketLine, LongTextStaysOneLine) {
    // The 1048576 characters include 1049 newlines, at 0, 1000 and so on. Each must become a
    // backslash and an n, so the first raw newline found is the last byte.
    std::wstring wstrText(1 << 20, L'x');
    for (size_t i = 0; i < wstrText.size(); i += 1000)
        wstrText[i] = L'\n';
    const std::string strLine = ZTGSR::BuildReportLine(wstrText.c_str(), 1, L"i", 1);
    EXPECT_EQ(strLine.size() - 1, strLine.find('\n'));
}

}  // namespace
