// A SOAP context of the XML form's runtime reading a fixed text, and the
// count of blocks in use on the runtime's private heap.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "soapH.h"
#include "std/par/gsoap/ztsoaphooks.h"
#include "std/par/gsoap/ztsoapnamespaces.h"
#include "support/soap_heap.h"

namespace soaptest {

struct TextSource {
    std::string strText;
    size_t nPos = 0;
    size_t nMaxRead = SIZE_MAX;  // bytes handed over per read at most
};

inline size_t ReadText(struct soap* soap, char* pBuffer, size_t nSize) {
    auto* pSource = static_cast<TextSource*>(soap->user);
    const size_t n = std::min({nSize, pSource->nMaxRead, pSource->strText.size() - pSource->nPos});
    pSource->strText.copy(pBuffer, n, pSource->nPos);
    pSource->nPos += n;
    return n;
}

// Owns one context from soap_new; releases all it made.
class Context {
public:
    explicit Context(std::string strText = {}, size_t nMaxRead = SIZE_MAX) : m_pSoap(soap_new()) {
        m_source.strText = std::move(strText);
        m_source.nMaxRead = nMaxRead;
        if (m_pSoap) {
            soap_set_namespaces(m_pSoap, ZTPAR::SoapNamespaces());
            soap_set_imode(m_pSoap, SOAP_ENC_PLAIN);
            m_pSoap->user = &m_source;
            m_pSoap->frecv = ReadText;
        }
    }
    ~Context() {
        if (m_pSoap) {
            soap_destroy(m_pSoap);
            soap_end(m_pSoap);
            soap_free(m_pSoap);
        }
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    struct soap* Get() const { return m_pSoap; }

    // Parses the text as element "root" of type "param:params"; null when
    // the runtime refused it.
    param__params* ParseRoot() {
        param__params* pRoot = soap_new_param__params(m_pSoap);
        if (!pRoot || soap_begin_recv(m_pSoap) != SOAP_OK ||
            !soap_get_param__params(m_pSoap, pRoot, "root", "param:params") || soap_end_recv(m_pSoap) != SOAP_OK)
            return nullptr;
        return pRoot;
    }

private:
    struct soap* m_pSoap;
    TextSource m_source;
};

// Blocks in use on the private heap.
inline size_t BusyBlocks() {
    return soap_heap::BusyBlocks();
}

}  // namespace soaptest
