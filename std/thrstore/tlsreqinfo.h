// The request info read from a given store, for callers that hold one.
#pragma once

#include "std/base/cpointer.h"
#include "std/thrstore/zttlsreqinfo.h"
#include "std/thrstore/ztthreadstore.h"

namespace ZTTHRREQID {

// Null when the thread has none; errors of the store are traced, not raised.
ZTSTD::CPointer<TlsReqInfo> GetTlsReqInfoFrom(ZTSTD::ThreadStore* pStore);
const char* ReqIdFrom(ZTSTD::ThreadStore* pStore);

}  // namespace ZTTHRREQID

// The time measurer's request text: the thread's request id, or "" when
// there is no store.
const char* ZTTHRREQID_RequestTextForMeasure();
