/*
 * Runs tables of texts through the framework's number conversions, first in the run-time's current
 * locale and then again in a German one, where the results must be the same. The integer
 * conversions accept a text only as a whole, while the floating-point one reads as far as it can
 * and reports where it stopped. The checks are plain functions so that both rounds use the same
 * rows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "std/conv/ztnumconv.h"

namespace {

// For rows with bOk false the value is not used; the output variable must then keep what it had.
struct LongRow {
    const wchar_t* szwText;
    bool bOk;
    long nValue;
};

// Values outside the range are refused and not wrapped: 0x80000000 is 2147483648, one more than a
// long can hold, and does not turn into LONG_MIN.
const LongRow kLongRows[] = {
    {L"0", true, 0},
    {L"42", true, 42},
    {L"-17", true, -17},
    {L"+5", true, 5},
    {L"0x1F", true, 31},
    {L"0X1f", true, 31},
    {L"012", true, 10},  // leading 0: octal
    {L"2147483647", true, 2147483647L},
    {L"-2147483648", true, LONG_MIN},
    {L"0x7FFFFFFF", true, 2147483647L},
    {L" 7", true, 7},  // leading blanks are the run-time's
    {L"2147483648", false, 0},
    {L"-2147483649", false, 0},
    {L"0x80000000", false, 0},
    {L"12a", false, 0},
    {L"7 ", false, 0},
    {L"", false, 0},
    {L"09", false, 0},  // not octal
    {L"0x", false, 0},
    {L"abc", false, 0},
    {L"1.5", false, 0},
    {L"1,5", false, 0},
};

struct DoubleRow {
    const wchar_t* szwText;
    double dValue;
    size_t nEnd;  // characters consumed
};

const DoubleRow kDoubleRows[] = {
    {L"1.5", 1.5, 3},
    {L"1,5", 1.5, 3},
    {L"-0,25x", -0.25, 5},
    {L"3", 3.0, 1},
    {L"2.5e3", 2500.0, 5},
    {L"1,", 1.0, 2},      // "1." is a whole number too
    {L"1,x", 1.0, 2},
    {L"1,5,7", 1.5, 3},
    {L"1.5,7", 1.5, 3},   // stops at a comma after a period: no further
    {L"abc", 0.0, 0},
    {L"", 0.0, 0},
};

void CheckLongTable() {
    for (const LongRow& row : kLongRows) {
        // No row contains -99, so finding it afterwards proves that a failed conversion did not
        // write.
        long nValue = -99;
        EXPECT_EQ(row.bOk, ZTSTD_StrToLong(row.szwText, nValue)) << "'" << row.szwText << "'";
        EXPECT_EQ(row.bOk ? row.nValue : -99, nValue) << "'" << row.szwText << "'";
        // On Windows int and long are both 32 bits wide, so one table with one set of limits
        // serves both.
        int nInt = -99;
        EXPECT_EQ(row.bOk, ZTSTD_StrToInt(row.szwText, nInt)) << "'" << row.szwText << "'";
        EXPECT_EQ(row.bOk ? static_cast<int>(row.nValue) : -99, nInt);
    }
    long nValue = -99;
    EXPECT_FALSE(ZTSTD_StrToLong(nullptr, nValue));
    EXPECT_EQ(-99, nValue);
}

void CheckDoubleTable() {
    for (const DoubleRow& row : kDoubleRows) {
        const wchar_t* pEnd = nullptr;
        EXPECT_DOUBLE_EQ(row.dValue, ZTSTD_StrToDouble(row.szwText, &pEnd)) << "'" << row.szwText << "'";
        // For "-0,25x" reading stops at the x, so the distance is 5; for a text that is no number
        // it is 0.
        EXPECT_EQ(row.nEnd, static_cast<size_t>(pEnd - row.szwText)) << "'" << row.szwText << "'";
    }
    EXPECT_DOUBLE_EQ(0.5, ZTSTD_StrToDouble(L"0.5", nullptr));
}

void CheckToText() {
    EXPECT_EQ(L"0", ZTSTD_ToWStringU(0));
    EXPECT_EQ(L"4294967295", ZTSTD_ToWStringU(UINT_MAX));
    EXPECT_EQ(L"1234567", ZTSTD_ToWStringU(1234567));
    EXPECT_EQ(L"-2147483648", ZTSTD_ToWStringI(INT_MIN));
    EXPECT_EQ(L"2147483647", ZTSTD_ToWStringI(INT_MAX));
    EXPECT_EQ(L"-1000", ZTSTD_ToWStringI(-1000));
}

// The run-time's locale is German for the scope: comma as decimal point.
class GermanLocale {
public:
    GermanLocale() {
        const char* szOld = setlocale(LC_ALL, nullptr);
        // The old name is copied because the string returned by setlocale may be overwritten by
        // the next call.
        m_strOld = szOld ? szOld : "C";
        // Run-times know the locale by different names; the first one accepted is used.
        for (const char* szName : {"German_Germany.1252", "German", "de-DE", "de_DE"}) {
            if (setlocale(LC_ALL, szName)) {
                m_bActive = true;
                break;
            }
        }
    }
    ~GermanLocale() { setlocale(LC_ALL, m_strOld.c_str()); }
    // An accepted name is not enough: the tests depend on the comma, so it is checked directly.
    bool IsActive() const { return m_bActive && localeconv()->decimal_point[0] == ','; }

private:
    std::string m_strOld;
    bool m_bActive = false;
};

}  // namespace

TEST(StrToLong, StrictWholeTextTable) {
    CheckLongTable();
}

TEST(StrToDouble, PeriodOrCommaTable) {
    CheckDoubleTable();
}

TEST(ToWString, DecimalWithoutGrouping) {
    CheckToText();
}

// Values read from settings files must not depend on the user's locale.
TEST(NumberConversions, SameResultsUnderAGermanLocale) {
    // setlocale works for the whole process, so the destructor must restore the old locale even
    // when the assertion below leaves the test early.
    const GermanLocale german;
    ASSERT_TRUE(german.IsActive()) << "the German locale is not available";
    // The run-time itself now reads "1.5" as 1 ...
    wchar_t* pEnd = nullptr;
    EXPECT_DOUBLE_EQ(1.0, wcstod(L"1.5", &pEnd));
    // ... but the framework's conversions do not change.
    CheckDoubleTable();
    CheckLongTable();
    CheckToText();
}
