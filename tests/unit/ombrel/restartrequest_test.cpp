/*
 * Runs ReadRestartRequest against a real registry key that TestRegKey creates for each test and
 * removes afterwards. The first test writes typed raw values row by row and compares the numbers
 * in the returned request; the second writes six texts and looks at the global strings the reader
 * fills. Values go in through SetRaw, which keeps the given type and size, so malformed ones reach
 * the reader as they are. One key serves a whole test, so the number table has to clear its values
 * between rows.
 */
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/restartrequest.h"
#include "testregkey.h"

namespace {

// Copies the value's bytes as they lie in memory, so on little-endian Windows 300 gives 2C 01 00
// 00, the layout of a REG_DWORD.
std::vector<BYTE> Dword(DWORD dw)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&dw);
    return std::vector<BYTE>(p, p + sizeof(dw));
}

struct NumberValue {
    const wchar_t* szwName;
    RawValue value;
};

// Names missing from values are absent from the key during the read. When bRead is false, expected
// is not looked at, so such rows leave it empty.
struct NumbersRow {
    const char* szCase;
    std::vector<NumberValue> values;
    bool bRead;
    RestartRequest expected;  // llStartTime -1 means "now"
};

RestartRequest Request(bool bImmediately, bool bForce, int32_t nForceTime, bool bAsk, int32_t nAskPeriod,
                       int64_t llStart)
{
    return {bImmediately, bForce, nForceTime, bAsk, nAskPeriod, llStart};
}

using ReadRestartRequestTest = TestRegKey;

TEST_F(ReadRestartRequestTest, ReadsNumbersWithDefaultsAndRefusesUnreadableOnes)
{
    const int64_t llNow = ::_time64(nullptr);
    // The past start is kept as stored. The future one lies more than a day ahead, so it cannot
    // turn into a past time while the test runs.
    const DWORD dwPast = static_cast<DWORD>(llNow - 1000);
    const DWORD dwFuture = static_cast<DWORD>(llNow + 100000);
    // Absent values give false or 0, except bAsk, which defaults to true. A flag is true for a
    // nonzero number, as the stored 5 shows, and seconds are read as signed, so 0xFFFFFFFF becomes
    // -1. A wrong type or size makes the whole read fail instead of falling back to the default.
    const std::vector<NumbersRow> rows = {
        { "nothing set", {}, true, Request(false, false, 0, true, 0, -1) },
        { "all set",
          { { ZTRVK_SHUTDOWN_IMMEDIATELY, { REG_DWORD, Dword(5) } },
            { ZTRVK_SHUTDOWN_FORCE, { REG_DWORD, Dword(1) } },
            { ZTRVK_SHUTDOWN_FORCE_TIME, { REG_DWORD, Dword(3600) } },
            { ZTRVK_SHUTDOWN_ASK, { REG_DWORD, Dword(0) } },
            { ZTRVK_SHUTDOWN_ASK_PERIOD, { REG_DWORD, Dword(300) } },
            { ZTRVK_SHUTDOWN_START, { REG_DWORD, Dword(dwPast) } } },
          true, Request(true, true, 3600, false, 300, dwPast) },
        { "signed seconds",
          { { ZTRVK_SHUTDOWN_FORCE_TIME, { REG_DWORD, Dword(0xFFFFFFFF) } },
            { ZTRVK_SHUTDOWN_ASK_PERIOD, { REG_DWORD, Dword(0x80000000) } } },
          true, Request(false, false, -1, true, INT32_MIN, -1) },
        { "start in the future is now", { { ZTRVK_SHUTDOWN_START, { REG_DWORD, Dword(dwFuture) } } }, true,
          Request(false, false, 0, true, 0, -1) },
        { "start 0 is now", { { ZTRVK_SHUTDOWN_START, { REG_DWORD, Dword(0) } } }, true,
          Request(false, false, 0, true, 0, -1) },
        { "REG_SZ number", { { ZTRVK_SHUTDOWN_FORCE_TIME, { REG_SZ, WideBytes(std::wstring(L"60", 3)) } } }, false, {} },
        { "REG_BINARY of four bytes", { { ZTRVK_SHUTDOWN_ASK, { REG_BINARY, Dword(1) } } }, false, {} },
        { "REG_QWORD", { { ZTRVK_SHUTDOWN_START, { REG_QWORD, std::vector<BYTE>(8, 1) } } }, false, {} },
        { "REG_DWORD of two bytes", { { ZTRVK_SHUTDOWN_IMMEDIATELY, { REG_DWORD, std::vector<BYTE>(2, 1) } } }, false, {} },
    };
    for (const NumbersRow& row : rows) {
        SCOPED_TRACE(row.szCase);
        // A value left from the row before would be read as part of this one. Deleting a name that
        // is not there only returns an error code, which is ignored.
        for (const wchar_t* szwName : { ZTRVK_SHUTDOWN_IMMEDIATELY, ZTRVK_SHUTDOWN_FORCE, ZTRVK_SHUTDOWN_FORCE_TIME,
                                        ZTRVK_SHUTDOWN_ASK, ZTRVK_SHUTDOWN_ASK_PERIOD, ZTRVK_SHUTDOWN_START })
            ::RegDeleteValueW(m_key, szwName);
        for (const NumberValue& number : row.values) SetRaw(number.szwName, number.value);

        RestartRequest request;
        // Clock samples on both sides of the call bracket the "now" it stores, so the check also
        // holds when a second passes in between.
        const int64_t llBefore = ::_time64(nullptr);
        ASSERT_EQ(ReadRestartRequest(m_key, request), row.bRead);
        const int64_t llAfter = ::_time64(nullptr);
        if (!row.bRead) continue;
        EXPECT_EQ(request.bImmediately, row.expected.bImmediately);
        EXPECT_EQ(request.bForce, row.expected.bForce);
        EXPECT_EQ(request.nForceTime, row.expected.nForceTime);
        EXPECT_EQ(request.bAsk, row.expected.bAsk);
        EXPECT_EQ(request.nAskPeriod, row.expected.nAskPeriod);
        if (row.expected.llStartTime == -1) {
            EXPECT_GE(request.llStartTime, llBefore);
            EXPECT_LE(request.llStartTime, llAfter);
        } else {
            EXPECT_EQ(request.llStartTime, row.expected.llStartTime);
        }
    }
}

// All six texts are written before a single read. The lengths count the terminator: "Caption" has
// 7 characters and is stored as 8, while "Later" is stored without one and is expected back as
// empty.
TEST_F(ReadRestartRequestTest, ReadsTheSixTextsIntoThePromptGlobals)
{
    struct TextRow {
        const wchar_t* szwName;
        const CStringW* pGlobal;
        std::wstring wstrStored;  // bytes written, terminator included when wanted
        const wchar_t* szwExpected;
    };
    const std::vector<TextRow> rows = {
        { ZTRVK_SHUTDOWN_ASK_CAPTION, &g_strRestartCaption, std::wstring(L"Caption", 8), L"Caption" },
        { ZTRVK_SHUTDOWN_ASK_QUESTION, &g_strRestartQuestion, std::wstring(L"Restart now?", 13), L"Restart now?" },
        { ZTRVK_SHUTDOWN_ASK_QUESTION_STATIC, &g_strRestartQuestionStatic, std::wstring(L"Static", 7), L"Static" },
        { ZTRVK_SHUTDOWN_BTN_RESTART, &g_strRestartBtnRestart, std::wstring(L"Go", 3), L"Go" },
        // Malformed texts read as empty: the template's text stays.
        { ZTRVK_SHUTDOWN_BTN_DELAY, &g_strRestartBtnPostpone, std::wstring(L"Later"), L"" },
        { ZTRVK_SHUTDOWN_FORCE_TIME_LEFT_MSG, &g_strRestartTimeLeft, std::wstring(L"Left:", 6), L"Left:" },
    };
    for (const TextRow& row : rows) SetRaw(row.szwName, { REG_SZ, WideBytes(row.wstrStored) });

    RestartRequest request;
    // No numbers are stored, so the read succeeds on the defaults, and the malformed text does not
    // make it fail.
    ASSERT_TRUE(ReadRestartRequest(m_key, request));
    for (const TextRow& row : rows) {
        // The row is a reference into the vector, so the pointer difference is its index;
        // iterating by copy would break this.
        SCOPED_TRACE(testing::Message() << "text #" << (&row - rows.data()));
        EXPECT_TRUE(*row.pGlobal == row.szwExpected);
    }
}

}  // namespace
