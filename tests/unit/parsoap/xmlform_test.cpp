// The XML form through the container's stream entry points: the compact
// variant written and read back, either variant read, the checksum.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "support/trace_capture.h"
#include "unit/par/par_fixture.h"
#include "unit/parsoap/base64_text.h"

namespace {

// Write and Read wrap the stream entry points with one format triple, so the tests deal only in
// strings and containers. Document builds the text by hand for what Write does not produce: a node
// part, a chosen checksum, or base64 bytes in binfmt that come from Write with ZTPAR_SF_BINARY.
// BinaryCrc gives the checksum such a text must carry. The two failing streams raise an error once
// a byte budget is used up, which shows how an error inside a stream reaches the caller.
std::string Write(ZTPAR::Params* pParams, uint32_t dwFlags = 0) {
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat format{12, 1, dwFlags};
    ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
    std::string str(stream.GetLength(), '\0');
    stream.CopyTo(str.data(), static_cast<uint32_t>(str.size()));
    return str;
}

ZTSTD::CPointer<ZTPAR::Params> Read(const std::string& str, uint32_t* pCrc = nullptr) {
    ZTPAR::CMemoryReadStream stream(str.data(), static_cast<uint32_t>(str.size()));
    ZTPAR::SerFormat format{12, 1, 0};
    ZTSTD::CPointer<ZTPAR::Params> pParams;
    ZTPAR_DeserializeFromStream(&stream, 0, &format, &pParams, pCrc, static_cast<uint32_t>(str.size()));
    // The format is passed in and out, and the flags must still be 0 after the read, also when the
    // text was compressed.
    EXPECT_EQ(0u, format.dwFlags);
    return pParams;
}

// The container is dropped; callers compare only the code of the raised error.
int ReadCode(const std::string& str) {
    return RaisedBy([&] { Read(str); }).nCode;
}

uint32_t BinaryCrc(ZTPAR::Params* pParams) {
    const ZTPAR::SerFormat format{12, 1, ZTPAR_SF_BINARY};
    uint32_t nCrc = 0;
    // No stream is given, so the call serves only to work out the CRC of the binary form.
    ZTPAR_SerializeToStream(nullptr, &format, pParams, &nCrc);
    return nCrc;
}

using soaptest::Base64;

// The checksum is signed, so a CRC of 0x80000000 appears in the text as -2147483648.
std::string Document(const std::string& strNode, int32_t nChecksum, const std::string& strBinfmt) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:param=\"urn:x\" xsi:type=\"param:params\">" +
           strNode + "<checksum>" + std::to_string(nChecksum) + "</checksum><binfmt>" + strBinfmt +
           "</binfmt></root>";
}

// Every value type, a null array element, a container-less PARAMS_T,
// nesting three deep and an empty container.
ZTSTD::CPointer<ZTPAR::Params> EveryKind() {
    ZTSTD::CPointer<ZTPAR::BinaryValue> pBinary;
    Factory()->CreateBinaryValue(&pBinary);
    // The length is given explicitly because the data starts with a zero byte.
    pBinary->SetValue("\x00\x01\xFF", 3);
    ZTSTD::CPointer<ZTPAR::ArrayValue> pArray;
    Factory()->CreateArrayValue(&pArray);
    // Index 1 is never set, which makes it the null element between the two filled ones.
    pArray->SetSize(3);
    pArray->SetAt(0, Int(1));
    pArray->SetAt(2, Str(L"two"));
    auto pDeep = NewParams();
    pDeep->AddValue(L"deep", Str(L"\x00E9\x263A"));
    auto pMiddle = NewParams();
    pMiddle->AddValue(L"inner", Nested(pDeep));
    auto p = NewParams();
    // Holds the characters XML has to escape, so a mistake in escaping shows up in the comparison.
    p->AddValue(L"s", Str(L"text <&>\"'"));
    p->AddValue(L"b", NewValue<ZTPAR::BoolValue>(true));
    p->AddValue(L"i", Int(-7));
    // Lies outside the 32-bit range, so a value cut to 32 bits would not compare equal.
    p->AddValue(L"l", NewValue<ZTPAR::LongValue>(int64_t{-5000000000}));
    p->AddValue(L"dt", NewValue<ZTPAR::DateTimeValue>(int64_t{1267784430}));
    p->AddValue(L"d", NewValue<ZTPAR::DateValue>("2010-03-05"));
    p->AddValue(L"bin", ZTSTD::CPointer<ZTPAR::Value>(pBinary.Detach()));
    p->AddValue(L"f", NewValue<ZTPAR::FloatValue>(1.5f));
    p->AddValue(L"db", NewValue<ZTPAR::DoubleValue>(2.25));
    p->AddValue(L"arr", ZTSTD::CPointer<ZTPAR::Value>(pArray.Detach()));
    // A nested value without a container and one with an empty container are separate cases, and
    // both have to survive the round trip.
    p->AddValue(L"none", Nested(nullptr));
    p->AddValue(L"empty", Nested(NewParams()));
    p->AddValue(L"nest", Nested(pMiddle));
    return p;
}

using XmlForm = ParUp;

TEST_F(XmlForm, TheCompactVariantReadsBackEqualPlainAndCompressed) {
    auto p = EveryKind();
    for (uint32_t dwFlags : {0u, ZTPAR_SF_COMPRESS}) {
        SCOPED_TRACE(dwFlags);
        const std::string str = Write(p, dwFlags);
        if (dwFlags) {
            EXPECT_EQ("ZLIB", str.substr(0, 4));
        } else {
            EXPECT_EQ(0u, str.find("<?xml"));
            EXPECT_NE(std::string::npos, str.find("<checksum>0</checksum>"));
            // The absence of a node element shows that the writer chose the compact variant.
            EXPECT_EQ(std::string::npos, str.find("<node"));
            EXPECT_NE(std::string::npos, str.find("xsi:type=\"param:params\""));
        }
        auto pBack = Read(str);
        ASSERT_TRUE(pBack);
        EXPECT_EQ(0, p->Compare(pBack));
    }
    auto pEmpty = Read(Write(NewParams()));
    ASSERT_TRUE(pEmpty);
    EXPECT_EQ(0u, pEmpty->GetSize());
    // A null container reads back as null, unlike the empty one above, which reads back as a
    // container of size 0.
    EXPECT_FALSE(Read(Write(nullptr)));
}

TEST_F(XmlForm, AFileInTheXmlFormReadsWithFlagsZero) {
    wchar_t szwDir[MAX_PATH], szwPath[MAX_PATH];
    GetTempPathW(MAX_PATH, szwDir);
    // With 0 as the unique number the call also creates the file, so the write below replaces an
    // existing one.
    GetTempFileNameW(szwDir, L"xml", 0, szwPath);
    for (uint32_t dwWritten : {0u, ZTPAR_SF_COMPRESS}) {
        SCOPED_TRACE(dwWritten);
        const std::string str = Write(EveryKind(), dwWritten);
        {
            // Opened without sharing, so the handle has to be closed at the end of this block
            // before the file can be read.
            ZTSTD::UniqueFileHandle hFile(CreateFileW(szwPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            ASSERT_TRUE(hFile);
            DWORD dwBytes = 0;
            ASSERT_TRUE(WriteFile(hFile.Get(), str.data(), static_cast<DWORD>(str.size()), &dwBytes, nullptr));
        }
        // Starts at a value that is not expected, so the 0 checked below must have been stored by
        // the call.
        uint32_t dwFlags = 0xFF;
        ZTSTD::CPointer<ZTPAR::Params> p;
        ZTPAR_DeserializeFromFile(szwPath, &dwFlags, &p);
        EXPECT_EQ(0u, dwFlags);
        ASSERT_TRUE(p);
        EXPECT_EQ(0, EveryKind()->Compare(p));
    }
    DeleteFileW(szwPath);
}

const std::string kNode =
    "<node><item><name>a</name><value><data xsi:type=\"xsd:int\">5</data></value></item>"
    "<item><name>Password</name><value><data xsi:type=\"xsd:wstring\">secret</data></value></item></node>";

// Must hold the same items as kNode: its CRC serves as the right checksum for that text.
ZTSTD::CPointer<ZTPAR::Params> NodeParams() {
    auto p = NewParams();
    p->AddValue(L"a", Int(5));
    p->AddValue(L"Password", Str(L"secret"));
    return p;
}

TEST_F(XmlForm, TheChecksumOfTheNodeVariantIsRecomputed) {
    const int32_t nRight = static_cast<int32_t>(BinaryCrc(NodeParams()));
    // A checksum of 0 is accepted although it is not the computed one. The right value passes too,
    // and one more than that is refused with 1192.
    auto p = Read(Document(kNode, 0, ""));
    ASSERT_TRUE(p);
    EXPECT_EQ(0, NodeParams()->Compare(p));
    EXPECT_TRUE(Read(Document(kNode, nRight, "")));
    EXPECT_EQ(1192, ReadCode(Document(kNode, nRight + 1, "")));
}

TEST_F(XmlForm, TheCompactVariantChecksItsEmbeddedBytes) {
    // A value whose binary form has a CRC of 2^31 or more: "checksum" is negative then.
    ZTSTD::CPointer<ZTPAR::Params> p;
    uint32_t nCrc = 0;
    int n = -1;
    // Tries n = 0, 1, 2 and so on until the CRC has its top bit set. The last n is kept because
    // the dump below has to show it.
    while (nCrc < 0x80000000u) {
        p = NodeParams();
        p->AddValue(L"n", Int(++n));
        nCrc = BinaryCrc(p);
    }
    const std::string strBinfmt = Base64(Write(p, ZTPAR_SF_BINARY));

    auto pRight = Read(Document("", static_cast<int32_t>(nCrc), strBinfmt));
    ASSERT_TRUE(pRight);
    EXPECT_EQ(0, p->Compare(pRight));

    TraceCapture capture(3);
    // Flipping the lowest bit gives a wrong checksum that stays negative: 0x80000001 would become
    // 0x80000000.
    EXPECT_EQ(1192, ReadCode(Document("", static_cast<int32_t>(nCrc ^ 1), strBinfmt)));
    const auto mismatch = capture.StartingWith(L"Checksum mismatch");
    ASSERT_EQ(1u, mismatch.size());
    EXPECT_EQ(1, mismatch[0].nLevel);
    EXPECT_EQ(L"Checksum mismatch: %u instead of %u\n", mismatch[0].wstrFormat);
    // The computed CRC comes first in the message, the one from the document second.
    EXPECT_EQ(nCrc, mismatch[0].vecNumbers[0]);
    EXPECT_EQ(nCrc ^ 1, mismatch[0].vecNumbers[1]);
    std::vector<std::wstring> vecDump;
    for (const auto& call : capture.StartingWith(L"%ls"))
        vecDump.push_back(call.vecTexts[0]);
    // Password comes before a in the dump although a was added first, and its value is masked.
    EXPECT_EQ((std::vector<std::wstring>{L"+--- (PARAMS_T)", L"    +---Password = <sensitive data>",
                                         L"    +---a = (INT_T)5", L"    +---n = (INT_T)" + std::to_wstring(n)}),
              vecDump);
}

TEST_F(XmlForm, BinfmtWinsOverNodeAndNeitherGivesNoContainer) {
    auto pOther = NewParams();
    pOther->AddValue(L"other", Int(9));
    // Both parts are filled and differ, so the result shows which one was used.
    auto p = Read(Document(kNode, 0, Base64(Write(pOther, ZTPAR_SF_BINARY))));
    ASSERT_TRUE(p);
    EXPECT_EQ(0, pOther->Compare(p));

    EXPECT_FALSE(Read(Document("", 0, "")));
    // With both parts empty only a checksum of 0 passes; 5 is refused, not taken as no container.
    EXPECT_EQ(1192, ReadCode(Document("", 5, "")));
}

TEST_F(XmlForm, WhatIsNotADocumentOfTheForm) {
    EXPECT_EQ(1192, ReadCode("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n" + Document(kNode, 0, "")));
    EXPECT_EQ(1192, ReadCode("<other xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">1</other>               "));
    // The cut at 200 characters falls inside the node part, so the elements are left open.
    EXPECT_EQ(1192, ReadCode(Document(kNode, 0, "").substr(0, 200)));
    EXPECT_EQ(1192, ReadCode("not xml at all, just some words"));
    // A declared entity is never expanded.
    const std::string strEntity =
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x \"expanded\">]>" +
        Document("<node><item><name>e</name><value><data xsi:type=\"xsd:wstring\">&x;</data></value></item></node>",
                 0, "")
            .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size());
    ZTSTD::CPointer<ZTPAR::Params> p;
    const Raised raised = RaisedBy([&] { p = Read(strEntity); });
    // Either outcome is accepted: the document is refused, or the value is read without the
    // entity's text in it.
    if (!raised.bRaised) {
        ASSERT_TRUE(p);
        ZTSTD::CPointer<ZTPAR::Value> pValue;
        p->GetValue(L"e", &pValue);
        EXPECT_STRNE(L"expanded", static_cast<ZTPAR::StringValue*>(pValue.Get())->GetValue());
    }
}

TEST_F(XmlForm, AnUnknownDataTypeIsTheWrongTypeError) {
    const Raised raised = RaisedBy([] {
        Read(Document("<node><item><name>v</name><value><data xsi:type=\"xsd:short\">1</data></value></item></node>",
                      0, ""));
    });
    EXPECT_EQ(L"ZTPAR", raised.wstrModule);
    // An unknown type has its own code, apart from the 1192 that malformed documents give.
    EXPECT_EQ(1042, raised.nCode);
}

// Raises an error of its own, so that only the writer's turning it into
// "no space" gives 1215.
class FailingStream : public ZTPAR::WriteStream {
public:
    explicit FailingStream(uint32_t nAllowed) : m_nLeft(nAllowed) {}
    void Write(const void*, uint32_t nSize) override {
        // Compared before the subtraction, so the unsigned budget cannot wrap. A write that does
        // not fit is refused whole.
        if (nSize > m_nLeft)
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::AccessDenied, nullptr);
        m_nLeft -= nSize;
    }

private:
    uint32_t m_nLeft;
};

TEST_F(XmlForm, AStreamThatRaisesFailsTheWriteWithNoSpace) {
    // A budget of 0 refuses the first write that carries any bytes, while 100 lets up to that many
    // through first.
    for (uint32_t nAllowed : {0u, 100u}) {
        FailingStream stream(nAllowed);
        const ZTPAR::SerFormat format{12, 1, 0};
        // More than the writer's buffer of 1024 bytes, so that the stream is
        // written while the runtime sends, not only at the final flush.
        auto p = EveryKind();
        p->AddValue(L"long", Str(std::wstring(2000, L'x').c_str()));
        const Raised raised = RaisedBy([&] { ZTPAR_SerializeToStream(&stream, &format, p, nullptr, 1024); });
        // The code becomes 1215 while the module stays that of the stream's own error.
        EXPECT_EQ(1215, raised.nCode);
        EXPECT_EQ(L"ZTSTD", raised.wstrModule);
    }
}

// Hands out exactly what is asked while the total stays within nAllowed
// bytes (a short read would end the input), then raises an error of its own.
class FailingReadStream : public ZTPAR::ReadStream {
public:
    FailingReadStream(std::string str, uint32_t nAllowed) : m_str(std::move(str)), m_nLeft(nAllowed) {}
    uint32_t Read(void* pBuffer, uint32_t nSize) override {
        if (nSize > m_nLeft)
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::AccessDenied, nullptr);
        // The full nSize is reported even if fewer characters were left to copy, so the text has
        // to be longer than nAllowed. Here it holds over 2000 characters against a budget of 256.
        m_str.copy(static_cast<char*>(pBuffer), nSize, m_nPos);
        m_nPos += nSize;
        m_nLeft -= nSize;
        return nSize;
    }
    // Offers no direct buffer, so the bytes have to come through Read, where the budget applies.
    bool GetBuffer(const void**, uint32_t*) override { return false; }

private:
    std::string m_str;
    size_t m_nPos = 0;
    uint32_t m_nLeft;
};

TEST_F(XmlForm, AStreamThatRaisesWhileTheRuntimeReadsIsCaughtAndTheDocumentRefused) {
    auto p = EveryKind();
    p->AddValue(L"long", Str(std::wstring(2000, L'x').c_str()));
    const std::string str = Write(p);
    // Reads of 64 bytes: the form's probe passes, the runtime's reading fails.
    FailingReadStream stream(str, 256);
    ZTPAR::SerFormat format{12, 1, 0};
    ZTSTD::CPointer<ZTPAR::Params> pRead;
    TraceCapture capture(5);
    // At 64 bytes each, four reads use up the budget of 256 and the fifth raises.
    const Raised raised = RaisedBy([&] { ZTPAR_DeserializeFromStream(&stream, 0, &format, &pRead, nullptr, 64); });
    EXPECT_EQ(1192, raised.nCode);
    // The refusal carries the usual 1192, but the module is still the one the stream raised its
    // error with.
    EXPECT_EQ(L"ZTSTD", raised.wstrModule);
    EXPECT_FALSE(pRead);
    size_t nCaught = 0;
    // Lines and levels are parallel, so one index gives both. The capture has to admit level 5 for
    // these lines to appear.
    for (size_t i = 0; i < capture.m_vecLines.size(); ++i)
        nCaught += capture.m_vecLines[i].find(L"ZTPAR::CGsoapAdapterR::fread") != std::wstring::npos &&
                   capture.m_vecWriteLevels[i] == 5;
    EXPECT_GT(nCaught, 0u);
}

}  // namespace
