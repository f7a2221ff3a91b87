// The XML form: written in the compact variant (the binary form in
// "binfmt", no "node", checksum 0), read in either.
#include "std/par/ztparxml.h"

#include "soapH.h"
#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/gsoap/ztgsoapadapters.h"
#include "std/par/gsoap/ztparfromsoap.h"
#include "std/par/gsoap/ztsoapcontext.h"
#include "std/par/ztparlog.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "std/trc/trace.h"

namespace ZTPAR {

namespace {

constexpr uint32_t kNoSpace = 1215;

// Shared by the writer's embedded bytes and the reader's checksum of a node tree: a change here
// alters both the documents written and which stored checksums still match.
const SerFormat kInnerFormat = {sizeof(SerFormat), 1, ZTPAR_SF_BINARY};

}  // namespace

// The binary form is gathered in memory first, since the gSOAP structure takes one contiguous
// block with its size. gSOAP then writes the XML through the adapter, so part of it may have
// reached the writer when an exception is thrown.
void WriteParamsXml(CBinWriter& writer, Params* pParams) {
    CSoapContext context;
    struct soap* soap = context.Get();

    // The embedded binary form is never compressed: the XML around it is, when asked.
    CMemoryWriteStream inner;
    ZTPAR_SerializeToStream(&inner, &kInnerFormat, pParams, nullptr, -1);
    CAllocator allocator(soap);
    const uint32_t nLength = inner.GetLength();
    auto* pBlock = static_cast<unsigned char*>(allocator.Alloc(nLength));
    inner.CopyTo(pBlock, nLength);

    param__params root;
    soap_default_param__params(soap, &root);
    root.node = nullptr;
    root.checksum = 0;
    root.binfmt.__ptr = pBlock;
    root.binfmt.__size = static_cast<int>(nLength);

    CGsoapAdapterW adapter{false, &writer};
    soap->user = &adapter;
    soap->fsend = CGsoapAdapterW::fwrite;
    soap_set_omode(soap, SOAP_ENC_PLAIN);
    int nResult = soap_begin_send(soap);
    if (nResult == SOAP_OK) {
        soap_serialize_param__params(soap, &root);
        nResult = soap_put_param__params(soap, &root, "root", "param:params");
    }
    if (nResult == SOAP_OK)
        nResult = soap_end_send(soap);
    // Tested before nResult, so a failed write is raised as kNoSpace whatever gSOAP made of it.
    if (adapter.bFailed)
        ZTERR_THROW(L"ZTSTD", kNoSpace, nullptr);
    // A failure of the serializer alone must not pass as a written document.
    if (nResult != SOAP_OK)
        ZTERR_THROW(L"ZTSTD", nResult == SOAP_EOM ? ZTSTD_ERR::OutOfMemory : ZTSTD_ERR::Unspecified, nullptr);
}

// Parses the whole document first, then builds the container from one of the two forms. The result
// stays in a local pointer until the last check has passed, so an exception leaves *ppParams
// untouched.
void ReadParamsXml(CBinReader& reader, Params** ppParams) {
    CSoapContext context;
    struct soap* soap = context.Get();
    CGsoapAdapterR adapter{false, &reader};
    soap->user = &adapter;
    soap->frecv = CGsoapAdapterR::fread;

    param__params* pRoot = soap_new_param__params(soap);
    if (!pRoot)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    const bool bParsed = soap_begin_recv(soap) == SOAP_OK &&
                         soap_get_param__params(soap, pRoot, "root", "param:params") != nullptr &&
                         soap_end_recv(soap) == SOAP_OK;
    // Must come before the general test: a failed parse with dropped data is a wrong type, not
    // corrupt data.
    if (!bParsed && context.DroppedData())
        ZTERR_THROW(L"ZTPAR", ZTPAR_ERR::WrongType, nullptr, L"");
    if (!bParsed)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
    if (adapter.bFailed)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::Unspecified, nullptr);

    const uint32_t nChecksum = static_cast<uint32_t>(pRoot->checksum);
    // A negative size counts as empty too: cast to uint32_t below, -1 would become 4294967295.
    const bool bBinaryEmpty = !pRoot->binfmt.__ptr || pRoot->binfmt.__size <= 0;
    ZTSTD::CPointer<Params> pParams;
    // The node tree is used only without a binary form; when a document has both, the binary form
    // wins. With neither, the other branch deserializes zero bytes.
    if (pRoot->node && bBinaryEmpty) {
        ParamsFromSoap(pRoot, &pParams);
        // Zero means there is no checksum to compare, which is what WriteParamsXml stores.
        if (nChecksum != 0) {
            uint32_t nCrc = 0;
            // The tree has no binary bytes of its own, so it is serialized again without a target
            // stream, just for the CRC.
            ZTPAR_SerializeToStream(nullptr, &kInnerFormat, pParams, &nCrc);
            if (nCrc != nChecksum)
                ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
        }
    } else {
        uint32_t dwFlags = 0;
        uint32_t nCrc = 0;
        ZTPAR_DeserializeFromMemory(bBinaryEmpty ? nullptr : pRoot->binfmt.__ptr,
                                    bBinaryEmpty ? 0 : static_cast<uint32_t>(pRoot->binfmt.__size), &dwFlags,
                                    &pParams, nChecksum != 0 ? &nCrc : nullptr);
        if (nChecksum != 0 && nCrc != nChecksum) {
            ZTSTDTRC::Trace(1, L"ZTPAR", L"Checksum mismatch: %u instead of %u\n", nCrc, nChecksum);
            LogParams(pParams);
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
        }
    }
    *ppParams = pParams.Detach();
}

}  // namespace ZTPAR
