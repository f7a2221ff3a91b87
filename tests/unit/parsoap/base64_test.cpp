// The runtime's base64 reader with the bulk decoding of plain groups: the
// same bytes, errors and traces as the runtime's own reading, wherever the
// receive buffer's refills fall. Handed over one byte per read, the buffer
// never holds a whole group, so that reading is the runtime's alone.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/soap_heap.h"
#include "support/trace_capture.h"
#include "unit/par/par_fixture.h"
#include "unit/parsoap/base64_text.h"
#include "unit/parsoap/soap_fixture.h"

namespace {

// What one parse produced, in a form that can be compared. Equality covers the traced errors with
// function and line, so two readings that fail with the same code in different places count as
// different.
struct Outcome {
    bool bParsed = false;
    int nError = 0;
    std::string strBytes;
    std::vector<std::tuple<int, std::wstring, unsigned long long>> vecErrors;  // code, function, line

    bool operator==(const Outcome&) const = default;
};

std::string Document(const std::string& strBase64) {
    return "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:param=\"urn:x\""
           " xsi:type=\"param:params\"><checksum>0</checksum><binfmt>" +
           strBase64 + "</binfmt></root>";
}

Outcome Parse(const std::string& strDocument, size_t nMaxRead) {
    Outcome outcome;
    // Taken before the inner scope and compared after it. The context has to be destroyed in
    // between, or its own blocks would count as left behind.
    const size_t nBusyBefore = soap_heap::BusyBlocks();
    {
        TraceCapture capture(5);
        soaptest::Context context(strDocument, nMaxRead);
        const param__params* pRoot = context.ParseRoot();
        outcome.bParsed = pRoot != nullptr;
        outcome.nError = context.Get()->error;
        // The pointer may be null for an empty element, in which case the bytes stay empty. They
        // are copied here because the outcome outlives the context.
        if (pRoot && pRoot->binfmt.__ptr)
            outcome.strBytes.assign(reinterpret_cast<const char*>(pRoot->binfmt.__ptr),
                                    static_cast<size_t>(pRoot->binfmt.__size));
        // Each error trace carries the code as its first number, the function as its second text
        // and the line as its fourth number. Narrowing to 32 bits gives negative codes such as
        // SOAP_EOF back their sign.
        for (const CapturedTrace& t : capture.StartingWith(L"Soap error"))
            outcome.vecErrors.emplace_back(static_cast<int32_t>(t.vecNumbers[0]), t.vecTexts[1], t.vecNumbers[3]);
    }
    EXPECT_EQ(nBusyBefore, soap_heap::BusyBlocks()) << "the parse left blocks on the runtime's heap";
    return outcome;
}

std::string FromHex(const std::string& strHex) {
    // Takes two digits at a time; a single digit left at the end is ignored.
    std::string str;
    for (size_t i = 0; i + 1 < strHex.size(); i += 2)
        str.push_back(static_cast<char>(std::stoi(strHex.substr(i, 2), nullptr, 16)));
    return str;
}

// Bytes of every value as base64 in lines of 76 digits.
std::string LongBase64(size_t nBytes, std::string* pBytes) {
    // The step of 7 is odd, so each run of 256 bytes holds every byte value once. The bytes are
    // appended and then encoded as a whole, so the string must come in empty for nBytes to be its
    // size.
    for (size_t i = 0; i < nBytes; ++i)
        pBytes->push_back(static_cast<char>(i * 7 % 256));
    const std::string strLine = soaptest::Base64(*pBytes);
    std::string strOut;
    // 76 digits are 19 whole groups, so the line breaks fall between groups. The last line gets
    // one too.
    for (size_t i = 0; i < strLine.size(); i += 76)
        strOut += strLine.substr(i, 76) + "\r\n";
    return strOut;
}

using SoapBase64 = ParUp;

TEST_F(SoapBase64, ReadsAsTheRuntimeAloneWhereverTheBufferIsRefilled) {
    struct Row {
        const char* szName;
        std::string strDocument;
        std::string strBytes;  // when it parses
        int nError;            // SOAP_OK: it parses
    };
    std::string strLongBytes;
    // 70000 bytes make 23334 groups, or 93336 digits before line breaks. That exceeds the largest
    // read size used below, 65536, so the buffer is refilled within the digits.
    const std::string strLong = LongBase64(70000, &strLongBytes);
    // The first pad ends the value, and digits after it are ignored. A last group of three digits
    // without a pad still gives its two bytes. Blanks, comments, CDATA sections and character
    // references may interrupt a group. A foreign character fails the whole value, and no bytes
    // are kept.
    const Row rows[] = {
        {"empty", Document(""), "", SOAP_OK},
        {"whole groups", Document("AAECAwQF"), FromHex("000102030405"), SOAP_OK},
        {"two pads", Document("AAECAw=="), FromHex("00010203"), SOAP_OK},
        {"one pad", Document("AAECAwQ="), FromHex("0001020304"), SOAP_OK},
        {"no pad on a short group", Document("AAECAwQ"), FromHex("0001020304"), SOAP_OK},
        {"text after the pad", Document("AAECAw==AwQF"), FromHex("00010203"), SOAP_OK},
        {"blanks in and between groups", Document(" A\tA\nE\rC  AwQF\r\n"), FromHex("000102030405"), SOAP_OK},
        {"an entity for a digit", Document("AAEC&#x41;wQF"), FromHex("000102030405"), SOAP_OK},
        {"a comment between digits", Document("AAEC<!-- note -->AwQF"), FromHex("000102030405"), SOAP_OK},
        {"CDATA", Document("AA<![CDATA[EC Aw]]>QF"), FromHex("000102030405"), SOAP_OK},
        {"a character that is no digit", Document("AAECAw*F"), "", SOAP_TYPE},
        {"a URL-safe digit", Document("AAEC-wQF"), "", SOAP_TYPE},
        {"a byte above ASCII", Document("AAEC\xC3\xA9QF"), "", SOAP_TYPE},
        {"many buffers", Document(strLong), strLongBytes, SOAP_OK},
        {"cut inside the digits", Document(strLong).substr(0, 90000), "", SOAP_EOF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // This reading is checked against the table before it serves as the reference, so the
        // sizes below cannot merely agree on a wrong result.
        const Outcome own = Parse(row.strDocument, 1);
        EXPECT_EQ(row.nError == SOAP_OK, own.bParsed);
        EXPECT_EQ(row.nError, own.nError);
        EXPECT_EQ(row.strBytes, own.strBytes);
        // 2 and 3 are shorter than a group of four digits, 5 and 7 move the refill to a different
        // place in the group each time, and the large sizes leave many whole groups in the buffer.
        for (size_t nMaxRead : {2, 3, 5, 7, 4096, 65536}) {
            SCOPED_TRACE(nMaxRead);
            EXPECT_TRUE(Parse(row.strDocument, nMaxRead) == own);
        }
    }
}

}  // namespace
