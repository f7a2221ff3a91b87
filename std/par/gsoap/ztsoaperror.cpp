#include <winsock2.h>

#include "std/par/gsoap/ztsoaphooks.h"
#include "std/trc/trace.h"
#include "stdsoap2.h"

namespace {

// End of input, tag mismatch, syntax error, missing tag, out of memory and
// stop: what the callers turn into errors of their own, or what a lenient
// parse meets on its way. Only the detailed trace shows them.
bool IsDetailCode(int nCode) {
    switch (nCode) {
    case -1:
    case 3:
    case 5:
    case 6:
    case 20:
    case 1000:
        return true;
    default:
        return false;
    }
}

}  // namespace

void ZTSOAP_TraceError(int nLevel, int nCode, const char* szFunction, const char* szFile, int nLine) {
    ZTSTDTRC::Trace(nLevel, L"gsoap", L"Soap error %d occured in %hs at %hs@%d.\n\n\n", nCode, szFunction, szFile,
                    nLine);
}

int soap_set_error_traced(struct soap* soap, int nCode, int nLine, const char* szFunction) {
    soap->error = nCode;
    if (nCode != 0)
        ZTSOAP_TraceError(IsDetailCode(nCode) ? 5 : 3, nCode, szFunction, "stdsoap2.cpp", nLine);
    return nCode;
}
