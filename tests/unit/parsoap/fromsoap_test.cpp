// The node variant of the XML form: each XML type to its value, and what
// the conversion refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/par/gsoap/ztparfromsoap.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "unit/par/par_fixture.h"
#include "unit/parsoap/soap_fixture.h"

namespace {

// Keeps the two stages apart: whether the runtime parsed the document, and what the conversion
// then raised. The error stays at its default when parsing failed, as no conversion is tried.
struct NodeRead {
    bool bParsed = false;
    bool bDroppedData = false;
    Raised error;
    ZTSTD::CPointer<ZTPAR::Params> pParams;
};

// The param prefix is bound to an arbitrary URI, and the tests still expect types such as
// param:params to be recognised.
std::string Document(const std::string& strNode) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:param=\"urn:some-other-uri\""
           " xsi:type=\"param:params\">" +
           strNode + "<checksum>0</checksum></root>";
}

// Name and value go in as markup without escaping, so a caller has to write entities itself.
std::string Item(const std::string& strName, const std::string& strValue) {
    return "<item><name>" + strName + "</name>" + strValue + "</item>";
}

std::string Data(const std::string& strType, const std::string& strText) {
    return "<value><data xsi:type=\"" + strType + "\">" + strText + "</data></value>";
}

NodeRead ReadNode(const std::string& strItems) {
    NodeRead result;
    // The context stays alive until the conversion is over, because the parsed tree is reached
    // through a plain pointer obtained from it.
    soaptest::Context context(Document("<node>" + strItems + "</node>"));
    param__params* pRoot = context.ParseRoot();
    result.bParsed = pRoot != nullptr;
    result.bDroppedData = context.DroppedData();
    if (result.bParsed)
        result.error = RaisedBy([&] { ZTPAR::ParamsFromSoap(pRoot, &result.pParams); });
    return result;
}

// The same items read as a whole document through the container's reader.
Raised ReadThroughTheForm(const std::string& strItems) {
    const std::string str = Document("<node>" + strItems + "</node>");
    // The stream reads from the string's own memory, so the string must live until the read is
    // done.
    ZTPAR::CMemoryReadStream stream(str.data(), static_cast<uint32_t>(str.size()));
    ZTPAR::SerFormat format{12, 1, 0};
    ZTSTD::CPointer<ZTPAR::Params> p;
    return RaisedBy([&] {
        ZTPAR_DeserializeFromStream(&stream, 0, &format, &p, nullptr, static_cast<uint32_t>(str.size()));
    });
}

template <class I, class D>
ZTSTD::CPointer<ZTPAR::Value> V(D datum) {
    // The interface is named by the caller and the datum's type is deduced, which is why the
    // 64-bit rows spell out int64_t.
    return NewValue<I>(datum);
}

ZTSTD::CPointer<ZTPAR::Value> Bytes(const char* szBytes, size_t n) {
    ZTSTD::CPointer<ZTPAR::ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    ZTSTD::CPointer<ZTPAR::BinaryValue> p;
    pFactory->CreateBinaryValue(&p);
    p->SetValue(szBytes, n);
    return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
}

using XmlNode = ParUp;

TEST_F(XmlNode, EachXmlTypeGivesItsValue) {
    auto pNested = NewParams();
    pNested->AddValue(L"in", Int(1));
    struct Row {
        std::string strValue;
        ZTSTD::CPointer<ZTPAR::Value> pExpected;
    };
    // A time outside the range accepted, such as 1901 or 2038, or a date without a time gives -1.
    // The fraction and the zone offset do not change the result: 10:20:30.250+02:00 gives the same
    // value as 10:20:30Z. Of base64 data the last decoded byte is not part of the value: YWJj
    // decodes to abc and gives ab, and a single byte gives an empty value. Nested params without a
    // node become a null container.
    const std::vector<Row> rows = {
        {Data("xsd:boolean", "true"), V<ZTPAR::BoolValue>(true)},
        {Data("xsd:boolean", "0"), V<ZTPAR::BoolValue>(false)},
        {Data("xsd:int", "-42"), Int(-42)},
        {Data("xsd:long", "5000000000"), V<ZTPAR::LongValue>(int64_t{5000000000})},
        {Data("xsd:float", "1.5"), V<ZTPAR::FloatValue>(1.5f)},
        {Data("xsd:double", "2.25"), V<ZTPAR::DoubleValue>(2.25)},
        {Data("xsd:wstring", "h&#xE9;llo &lt;&amp;&gt;"), Str(L"h\x00E9llo <&>")},
        {Data("xsd:date", "2010-03-05"), V<ZTPAR::DateValue>("2010-03-05")},
        {Data("xsd:dateTime", "2010-03-05T10:20:30Z"), V<ZTPAR::DateTimeValue>(int64_t{1267784430})},
        {Data("xsd:dateTime", "2010-03-05T10:20:30.250+02:00"), V<ZTPAR::DateTimeValue>(int64_t{1267784430})},
        {Data("xsd:dateTime", "1901-12-31T23:59:59"), V<ZTPAR::DateTimeValue>(int64_t{-1})},
        {Data("xsd:dateTime", "2038-01-01T00:00:00"), V<ZTPAR::DateTimeValue>(int64_t{-1})},
        {Data("xsd:dateTime", "2010-03-05"), V<ZTPAR::DateTimeValue>(int64_t{-1})},
        {Data("xsd:base64Binary", "YWJj"), Bytes("ab", 2)},
        {Data("xsd:base64Binary", "YQ=="), Bytes("", 0)},
        {Data("xsd:base64Binary", ""), Bytes("", 0)},
        {Data("param:params", "<node><item><name>in</name>" + Data("xsd:int", "1") + "</item></node>"),
         Nested(pNested)},
        {Data("param:params", "<checksum>0</checksum>"), Nested(nullptr)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strValue);
        const NodeRead read = ReadNode(Item("v", row.strValue));
        ASSERT_TRUE(read.bParsed);
        // Stops here on an error, as the container read below would be missing.
        ASSERT_FALSE(read.error.bRaised) << read.error.nCode;
        ASSERT_TRUE(read.pParams);
        ZTSTD::CPointer<ZTPAR::Value> pValue;
        read.pParams->GetValue(L"v", &pValue);
        EXPECT_EQ(row.pExpected->GetType(), pValue->GetType());
        EXPECT_EQ(0, row.pExpected->Compare(pValue));
    }
}

TEST_F(XmlNode, ArrayItemsWithoutDataAreNullElements) {
    const NodeRead read = ReadNode(Item(
        "a", "<value><data xsi:type=\"param:arrayvalue\"><item><data xsi:type=\"xsd:int\">1</data></item><item/>"
             "<item><data xsi:type=\"xsd:wstring\">x</data></item></data></value>"));
    ASSERT_TRUE(read.bParsed);
    ASSERT_TRUE(read.pParams);
    ZTSTD::CPointer<ZTPAR::Value> pValue;
    read.pParams->GetValue(L"a", &pValue);
    // The cast in the next step is valid for an array value only, so any other type must end the
    // test here.
    ASSERT_EQ(ZTPAR::ARRAY_T, pValue->GetType());
    auto* pArray = static_cast<ZTPAR::ArrayValue*>(pValue.Get());
    ASSERT_EQ(3u, pArray->GetSize());
    EXPECT_EQ(0, Int(1)->Compare(pArray->GetAt(0)));
    // An item without data keeps its place as a null element, so the text after it stays at index
    // 2.
    EXPECT_EQ(nullptr, pArray->GetAt(1));
    EXPECT_EQ(0, Str(L"x")->Compare(pArray->GetAt(2)));
}

TEST_F(XmlNode, WhatTheConversionRefuses) {
    struct Row {
        std::string strItems;
        bool bDropped;  // the runtime would have dropped the data
        int nCode;
        const wchar_t* szwModule;
    };
    // A missing value breaks an assertion of the base library, hence 1198. Types the runtime knows
    // but the conversion has no value for parse well and give 1042. Types the runtime does not
    // know, or data without a type, would be dropped while parsing. A name used twice gives 1043.
    const Row rows[] = {
        {Item("v", "<value></value>"), false, 1198, L"ZTSTD"},
        {Item("v", ""), false, 1198, L"ZTSTD"},
        {Item("v", Data("xsd:string", "s")), false, 1042, L"ZTPAR"},
        {Item("v", Data("xsd:byte", "1")), false, 1042, L"ZTPAR"},
        {Item("v", Data("param:entry", "")), false, 1042, L"ZTPAR"},
        {Item("v", Data("xsd:short", "1")), true, 1042, L"ZTPAR"},
        {Item("v", Data("unknown:type", "1")), true, 1042, L"ZTPAR"},
        {Item("v", "<value><data>1</data></value>"), true, 1042, L"ZTPAR"},
        {Item("v", Data("xsd:int", "1")) + Item("v", Data("xsd:int", "2")), false, 1043, L"ZTPAR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strItems);
        // Reading the whole document must report the same code in both groups, including the rows
        // where the data would be dropped.
        const Raised whole = ReadThroughTheForm(row.strItems);
        EXPECT_EQ(row.nCode, whole.nCode);
        EXPECT_EQ(row.szwModule, whole.wstrModule);
        const NodeRead read = ReadNode(row.strItems);
        EXPECT_EQ(row.bDropped, read.bDroppedData);
        // With dropped data the parse itself fails, so there is no conversion error to look at.
        if (row.bDropped) {
            EXPECT_FALSE(read.bParsed);
            continue;
        }
        ASSERT_TRUE(read.bParsed);
        EXPECT_EQ(row.nCode, read.error.nCode);
        EXPECT_EQ(row.szwModule, read.error.wstrModule);
        EXPECT_FALSE(read.pParams);
    }
}

TEST_F(XmlNode, NoNodeGivesNoContainerAndAnEmptyNodeAnEmptyOne) {
    ZTSTD::CPointer<ZTPAR::Params> p;
    // A zeroed root has a null node and gives no container at all, whereas a node without items
    // gives a container of size 0.
    param__params empty{};
    ZTPAR::ParamsFromSoap(&empty, &p);
    EXPECT_FALSE(p);
    const NodeRead read = ReadNode("");
    ASSERT_TRUE(read.pParams);
    EXPECT_EQ(0u, read.pParams->GetSize());
}

TEST_F(XmlNode, OutParametersMustComeInEmpty) {
    param__params root{};
    EXPECT_EQ(1187, RaisedBy([&] { ZTPAR::ParamsFromSoap(&root, nullptr); }).nCode);
    param__value value{};
    EXPECT_EQ(1187, RaisedBy([&] { ZTPAR::ValueFromSoap(&value, nullptr); }).nCode);
    auto p = Int(1);
    // A plain copy of the pointer, which stays owned by p. Being non-null is what makes the call
    // refuse it.
    ZTPAR::Value* pRaw = p.Get();
    const Raised raised = RaisedBy([&] { ZTPAR::ValueFromSoap(&value, &pRaw); });
    EXPECT_EQ(1187, raised.nCode);
    // The message names the parameter, which tells this failure from other ones with code 1187.
    EXPECT_NE(std::wstring::npos, raised.wstrMessage.find(L"ppValue"));
}

}  // namespace

namespace {

// Each level is a container with the single entry n; the innermost holds the leaf. The root comes
// on top of nLevels.
std::string NestedContainers(int nLevels) {
    std::string str;
    for (int i = 0; i < nLevels; ++i)
        str += "<item><name>n</name><value><data xsi:type=\"param:params\"><node>";
    str += Item("leaf", Data("xsd:int", "1"));
    for (int i = 0; i < nLevels; ++i)
        str += "</node></data></value></item>";
    return str;
}

// The outermost array stands directly in the value, and each inner one is wrapped in an item.
// Closing runs from the inside out, so the last data tag is the one without an item around it. Two
// levels give data, item, data, and the innermost array is empty.
std::string NestedArrays(int nLevels) {
    std::string str = "<item><name>a</name><value>";
    for (int i = 0; i < nLevels; ++i)
        str += std::string(i ? "<item>" : "") + "<data xsi:type=\"param:arrayvalue\">";
    for (int i = 0; i < nLevels; ++i)
        str += std::string("</data>") + (i + 1 < nLevels ? "</item>" : "");
    return str + "</value></item>";
}

// As deep as the binary form takes, so that every tree read can be stored.
TEST_F(XmlNode, TreesNestAsDeepAsTheBinaryFormTakes) {
    // 128 levels below the root are the last depth accepted, and 129 the first refused.
    const NodeRead deepest = ReadNode(NestedContainers(128));
    ASSERT_TRUE(deepest.bParsed);
    EXPECT_FALSE(deepest.error.bRaised) << deepest.error.nCode;
    const NodeRead tooDeep = ReadNode(NestedContainers(129));
    // For containers either stage may refuse the extra level: the parser by failing, or the
    // conversion with 1192. In both cases no container comes out.
    EXPECT_TRUE(!tooDeep.bParsed || tooDeep.error.nCode == 1192);
    EXPECT_FALSE(tooDeep.pParams);

    const NodeRead arrays = ReadNode(NestedArrays(128));
    ASSERT_TRUE(arrays.bParsed);
    EXPECT_FALSE(arrays.error.bRaised) << arrays.error.nCode;
    const NodeRead tooDeepArrays = ReadNode(NestedArrays(129));
    // Arrays one level too deep still parse, so here the limit has to come from the conversion.
    ASSERT_TRUE(tooDeepArrays.bParsed);
    EXPECT_EQ(1192, tooDeepArrays.error.nCode);
}

}  // namespace
