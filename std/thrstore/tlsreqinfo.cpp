#include "std/thrstore/zttlsreqinfo.h"

#include "std/base/fatal.h"
#include "std/err/errcatch.h"
#include "std/thrstore/tlsreqinfo.h"
#include "std/thrstore/ztthreadstore.h"

namespace ZTTHRREQID {

// What a thread without request info answers with.
class UndefTlsReqInfoImpl : public TlsReqInfo {
public:
    long AddRef() override { return 0; }
    long Release() override { return 0; }
    const char* GetReqId() override { return ""; }
};

namespace {

UndefTlsReqInfoImpl g_undefTlsReqInfo;

// The process store; without one the process stops.
ZTSTD::CPointer<ZTSTD::ThreadStore> StoreOrStop() {
    ZTSTD::CPointer<ZTSTD::ThreadStore> pStore = ZTSTD_GetThreadStore();
    if (!pStore)
        ZTSTD_FatalStopFlushTrace();
    return pStore;
}

// Null when the thread has none; errors of the store are traced, not raised.
ZTSTD::CPointer<TlsReqInfo> GetTlsReqInfoFrom(ZTSTD::ThreadStore* pStore) {
    try {
        ZTSTD::CPointer<ZTSTD::ZTBase> pFound;
        if (!pStore->FindObject(kReqInfoName, &pFound))
            return ZTSTD::CPointer<TlsReqInfo>();
        TlsReqInfo* pInfo = dynamic_cast<TlsReqInfo*>(pFound.Get());
        if (pInfo)
            pInfo->AddRef();
        return ZTSTD::CPointer<TlsReqInfo>(pInfo);
    }
    ZTSTD_CATCH_TRACE_TWICE(1, L"THRST", "ZTTHRREQID::GetTlsReqInfoNullable")
    return ZTSTD::CPointer<TlsReqInfo>();
}

const char* ReqIdFrom(ZTSTD::ThreadStore* pStore) {
    const ZTSTD::CPointer<TlsReqInfo> pInfo = GetTlsReqInfoFrom(pStore);
    // The text lives with the filed info, not with this reference.
    return pInfo ? pInfo->GetReqId() : g_undefTlsReqInfo.GetReqId();
}

}  // namespace

ZTSTD::CPointer<TlsReqInfo> GetTlsReqInfoNullable() { return GetTlsReqInfoFrom(StoreOrStop()); }

}  // namespace ZTTHRREQID

const char* ZTTHRREQID_GetTlsReqInfo() { return ZTTHRREQID::ReqIdFrom(ZTTHRREQID::StoreOrStop()); }

const char* ZTTHRREQID_RequestTextForMeasure() {
    // Measures run before the store is made and after it is dropped (at exit
    // too): they get the empty text rather than a stop.
    const ZTSTD::CPointer<ZTSTD::ThreadStore> pStore = ZTSTD_GetThreadStore();
    return pStore ? ZTTHRREQID::ReqIdFrom(pStore) : "";
}
