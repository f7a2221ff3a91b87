#include "std/par/gsoap/ztsoapcontext.h"

#include <cstring>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/gsoap/ztsoapnamespaces.h"

namespace ZTPAR {

namespace {

// Each nested container costs four element levels (data, node, item,
// value): this admits as deep a tree as the binary form does, and far less
// than would exhaust the reading thread's stack.
constexpr unsigned short kMaxElementLevel = 128 * 4 + 8;
constexpr int kHolderSlot = 3;

}  // namespace

CSoapContext::CSoapContext() : m_pSoap(soap_new()) {
    if (!m_pSoap)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    soap_set_namespaces(m_pSoap, SoapNamespaces());
    soap_set_imode(m_pSoap, SOAP_ENC_PLAIN);
    m_pSoap->maxlevel = kMaxElementLevel;
    // The user slot belongs to the stream callbacks; no plugin uses the last
    // extension slot.
    m_pSoap->data[kHolderSlot] = this;
    m_pSoap->fignore = IgnoreElement;
}

CSoapContext::~CSoapContext() {
    soap_destroy(m_pSoap);
    soap_end(m_pSoap);
    soap_free(m_pSoap);
}

// Other unknown elements are skipped as the runtime would.
int CSoapContext::IgnoreElement(struct soap* soap, const char* szTag) {
    const char* szLocal = szTag ? std::strchr(szTag, ':') : nullptr;
    szLocal = szLocal ? szLocal + 1 : szTag;
    if (szLocal && std::strcmp(szLocal, "data") == 0) {
        static_cast<CSoapContext*>(soap->data[kHolderSlot])->m_bDroppedData = true;
        return SOAP_TYPE;
    }
    return SOAP_OK;
}

void* CAllocator::Alloc(size_t nSize) {
    void* p = soap_malloc(m_pSoap, nSize);
    if (!p)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return p;
}

}  // namespace ZTPAR
