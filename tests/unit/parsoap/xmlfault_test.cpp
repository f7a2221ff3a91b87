// The XML form's writer and reader with each private-heap allocation failed
// in turn: a framework error or the right result, never a false success.
#include <gtest/gtest.h>

#include <string>

#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "unit/par/par_fixture.h"
#include "unit/parsoap/heap_fault.h"

namespace {

ZTSTD::CPointer<ZTPAR::Params> Sample() {
    auto pInner = NewParams();
    pInner->AddValue(L"x", Str(L"inner text"));
    auto p = NewParams();
    p->AddValue(L"a", Int(5));
    p->AddValue(L"b", Nested(pInner));
    p->AddValue(L"c", NewValue<ZTPAR::DoubleValue>(2.25));
    return p;
}

std::string WriteXml(ZTPAR::Params* pParams) {
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat format{12, 1, 0};
    ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
    std::string str(stream.GetLength(), '\0');
    stream.CopyTo(str.data(), stream.GetLength());
    return str;
}

ZTSTD::CPointer<ZTPAR::Params> ReadXml(const std::string& str) {
    ZTPAR::CMemoryReadStream stream(str.data(), static_cast<uint32_t>(str.size()));
    ZTPAR::SerFormat format{12, 1, 0};
    ZTSTD::CPointer<ZTPAR::Params> p;
    ZTPAR_DeserializeFromStream(&stream, 0, &format, &p, nullptr, static_cast<uint32_t>(str.size()));
    return p;
}

const std::string kNodeDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:param=\"urn:x\" xsi:type=\"param:params\"><node>"
    "<item><name>a</name><value><data xsi:type=\"xsd:int\">5</data></value></item>"
    "<item><name>b</name><value><data xsi:type=\"param:params\"><node>"
    "<item><name>x</name><value><data xsi:type=\"xsd:wstring\">inner text</data></value></item>"
    "</node></data></value></item>"
    "<item><name>c</name><value><data xsi:type=\"xsd:double\">2.25</data></value></item>"
    "</node><checksum>0</checksum></root>";

// 0 for the expected result, the framework error's code, or -2 for a
// result that is not the sample.
template <class F>
int Outcome(F&& call) {
    ZTSTD::CPointer<ZTPAR::Params> p;
    const Raised raised = RaisedBy([&] { p = call(); });
    if (raised.bRaised)
        return raised.nCode;
    return p && Sample()->Compare(p) == 0 ? 0 : -2;
}

// A call that gives a container, each private-heap allocation failed in turn.
template <class F>
void FailEachInTurn(F&& call) {
    soaptest::FailEachAllocationInTurn([&] { return Outcome(call); });
}

using XmlFaults = ParUp;

TEST_F(XmlFaults, TheWriter) {
    FailEachInTurn([] { return ReadXml(WriteXml(Sample())); });
}

TEST_F(XmlFaults, TheReaderOfTheCompactVariant) {
    const std::string str = WriteXml(Sample());
    FailEachInTurn([&] { return ReadXml(str); });
}

TEST_F(XmlFaults, TheReaderOfTheNodeVariant) {
    FailEachInTurn([] { return ReadXml(kNodeDocument); });
}

}  // namespace
