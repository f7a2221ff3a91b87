// Each allocation of a parse and of a write on the private heap failed in
// turn: the runtime reports it, nothing crashes, nothing is left behind.
#include <gtest/gtest.h>

#include <string>

#include "std/par/gsoap/ztparfromsoap.h"
#include "std/par/gsoap/ztsoapcontext.h"
#include "unit/par/par_fixture.h"
#include "unit/parsoap/heap_fault.h"
#include "unit/parsoap/soap_fixture.h"

namespace {

// A whole parse and a whole send are each boiled down to one int by ReadOnce and WriteOnce, in the
// form FailEachAllocationInTurn expects. Both build their context inside the call, so it is
// destroyed again before the helper compares the heap's block counts. ReadOnce compares the
// converted container with one built afresh by Expected. WriteOnce sends into Sink, which only
// adds up sizes in g_nSinkBytes.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:param=\"urn:x\" xsi:type=\"param:params\"><node>"
    "<item><name>s</name><value><data xsi:type=\"xsd:wstring\">some text</data></value></item>"
    "<item><name>p</name><value><data xsi:type=\"param:params\"><node>"
    "<item><name>b</name><value><data xsi:type=\"xsd:base64Binary\">AAECAw==</data></value></item>"
    "<item><name>a</name><value><data xsi:type=\"param:arrayvalue\"><item><data xsi:type=\"xsd:int\">1</data>"
    "</item><item/></data></value></item></node></data></value></item>"
    "</node><checksum>0</checksum><binfmt>AAEC</binfmt></root>";

ZTSTD::CPointer<ZTPAR::Params> Expected() {
    auto pArray = [] {
        ZTSTD::CPointer<ZTPAR::ValuesFactory> pFactory;
        ZTPAR_GetValuesFactory(&pFactory);
        ZTSTD::CPointer<ZTPAR::ArrayValue> p;
        pFactory->CreateArrayValue(&p);
        // Only index 0 is filled of the two, so the second element stays unset, the counterpart of
        // the empty item in the document's array.
        p->SetSize(2);
        p->SetAt(0, Int(1));
        return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
    }();
    auto pBinary = [] {
        ZTSTD::CPointer<ZTPAR::ValuesFactory> pFactory;
        ZTPAR_GetValuesFactory(&pFactory);
        ZTSTD::CPointer<ZTPAR::BinaryValue> p;
        pFactory->CreateBinaryValue(&p);
        p->SetValue("\x00\x01\x02", 3);
        return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
    }();
    auto pInner = NewParams();
    pInner->AddValue(L"b", pBinary);
    pInner->AddValue(L"a", pArray);
    auto p = NewParams();
    p->AddValue(L"s", Str(L"some text"));
    p->AddValue(L"p", Nested(pInner));
    return p;
}

// 0: read and converted to the expected container; otherwise the failure
// seen (a runtime code, a framework error's code, or -2 for other data).
int ReadOnce() {
    int nResult = 0;
    const Raised raised = RaisedBy([&] {
        soaptest::Context context(kDocument);
        param__params* pRoot = context.ParseRoot();
        // A refused parse must never come out as 0, so -1 stands in when the context holds no
        // error code.
        if (!pRoot) {
            nResult = context.Get()->error ? context.Get()->error : -1;
            return;
        }
        ZTSTD::CPointer<ZTPAR::Params> pParams;
        ZTPAR::ParamsFromSoap(pRoot, &pParams);
        if (!pParams || Expected()->Compare(pParams) != 0)
            nResult = -2;
    });
    // A raised error leaves the lambda early with nResult still 0, so its code has to win here.
    return raised.bRaised ? raised.nCode : nResult;
}

int g_nSinkBytes = 0;
// Takes everything it is offered, so a send cannot fail on the transport and a reported failure
// has another cause.
int Sink(struct soap*, const char*, size_t n) {
    g_nSinkBytes += static_cast<int>(n);
    return SOAP_OK;
}

int WriteOnce() {
    int nResult = 0;
    const Raised raised = RaisedBy([&] {
        ZTPAR::CSoapContext context;
        struct soap* soap = context.Get();
        ZTPAR::CAllocator allocator(soap);
        auto* pBytes = static_cast<unsigned char*>(allocator.Alloc(300));
        // The cast wraps the counter at 256: index 255 stores 255, 256 stores 0 and 299 stores 43.
        for (int i = 0; i < 300; ++i)
            pBytes[i] = static_cast<unsigned char>(i);
        param__params root;
        soap_default_param__params(soap, &root);
        root.binfmt.__ptr = pBytes;
        // 300 bytes make 100 groups of three, or 400 base64 characters, which is why fewer than
        // 400 bytes at Sink counts as other data.
        root.binfmt.__size = 300;
        soap->fsend = Sink;
        soap_set_omode(soap, SOAP_ENC_PLAIN);
        g_nSinkBytes = 0;
        // The chain stops at the first step that fails. The comma runs the serialize pass before
        // the put and drops its value, so only the put is compared.
        if (soap_begin_send(soap) != SOAP_OK ||
            (soap_serialize_param__params(soap, &root), soap_put_param__params(soap, &root, "root", "param:params")) !=
                SOAP_OK ||
            soap_end_send(soap) != SOAP_OK)
            nResult = soap->error ? soap->error : -1;
        else if (g_nSinkBytes < 400)
            nResult = -2;
    });
    return raised.bRaised ? raised.nCode : nResult;
}

using SoapHeapFaults = ParUp;

TEST_F(SoapHeapFaults, EveryAllocationOfAParseCanFail) {
    soaptest::FailEachAllocationInTurn(ReadOnce);
}

TEST_F(SoapHeapFaults, EveryAllocationOfAWriteCanFail) {
    soaptest::FailEachAllocationInTurn(WriteOnce);
}

}  // namespace
