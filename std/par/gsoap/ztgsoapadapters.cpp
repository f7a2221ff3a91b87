/*
 * Passes the SOAP runtime's reads and writes on to the binary streams and turns exceptions into a
 * flag and a return value. Each callback casts soap->user unchecked, so it must point to the
 * adapter of the matching direction.
 */
#include "std/par/gsoap/ztgsoapadapters.h"

#include "std/base/cpointer.h"
#include "std/err/errcatch.h"

namespace ZTPAR {

int CGsoapAdapterW::fwrite(struct soap* soap, const char* pData, size_t n) {
    auto* pAdapter = static_cast<CGsoapAdapterW*>(soap->user);
    try {
        pAdapter->pWriter->Write(pData, n);
        return 0;
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTPAR", "ZTPAR::CGsoapAdapterW::fwrite");
    }
    pAdapter->bFailed = true;
    return -1;
}

size_t CGsoapAdapterR::fread(struct soap* soap, char* pBuffer, size_t n) {
    auto* pAdapter = static_cast<CGsoapAdapterR*>(soap->user);
    if (n == 0)
        return 0;
    try {
        return pAdapter->pReader->ReadSome(pBuffer, n);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTPAR", "ZTPAR::CGsoapAdapterR::fread");
    }
    pAdapter->bFailed = true;
    // The end of the input also gives 0, so only bFailed tells a caller that the read broke off.
    return 0;
}

}  // namespace ZTPAR
