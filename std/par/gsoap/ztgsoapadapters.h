// The SOAP context's send and receive callbacks over the buffered streams of
// one call. They never let an error out into the runtime: they trace it,
// set their flag and answer as the runtime expects; the caller turns the
// flag into its own error.
#pragma once

#include <cstddef>

#include "std/par/ztbinstream.h"
#include "stdsoap2.h"

namespace ZTPAR {

// Carried as the context's user data.
struct CGsoapAdapterW {
    bool bFailed = false;
    CBinWriter* pWriter;

    // 0, or -1 when the stream below raised.
    static int fwrite(struct soap* soap, const char* pData, size_t n);
};

struct CGsoapAdapterR {
    bool bFailed = false;
    CBinReader* pReader;

    // The bytes got, 0 at the end of the input or when the stream raised.
    static size_t fread(struct soap* soap, char* pBuffer, size_t n);
};

}  // namespace ZTPAR
