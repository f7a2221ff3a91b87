// A SOAP context of the XML form reading a fixed text.
#pragma once

#include <winsock2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "soapH.h"
#include "std/par/gsoap/ztsoapcontext.h"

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

// The XML form's own context holder reading a fixed text.
class Context {
public:
    explicit Context(std::string strText = {}, size_t nMaxRead = SIZE_MAX) {
        m_source.strText = std::move(strText);
        m_source.nMaxRead = nMaxRead;
        Get()->user = &m_source;
        Get()->frecv = ReadText;
    }

    struct soap* Get() const { return m_context.Get(); }
    bool DroppedData() const { return m_context.DroppedData(); }

    // Parses the text as element "root" of type "param:params"; null when
    // the runtime refused it.
    param__params* ParseRoot() {
        struct soap* soap = Get();
        param__params* pRoot = soap_new_param__params(soap);
        if (!pRoot || soap_begin_recv(soap) != SOAP_OK || !soap_get_param__params(soap, pRoot, "root", "param:params") ||
            soap_end_recv(soap) != SOAP_OK)
            return nullptr;
        return pRoot;
    }

private:
    ZTPAR::CSoapContext m_context;
    TextSource m_source;
};

}  // namespace soaptest
