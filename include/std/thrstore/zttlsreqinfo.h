// The id of the request the calling thread serves, kept in the thread store;
// the time measurer writes it into its lines.
#pragma once

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTTHRREQID {

class TlsReqInfo : public ZTSTD::ZTBase {
public:
    virtual const char* GetReqId() = 0;
};

// The info's name in the thread store.
constexpr const wchar_t* kReqInfoName = L"tr-reqinfo";

// The calling thread's info, or null when it has none (or what is filed under
// the name is something else). Never raises; without a process store the
// process stops.
ZTSTD::CPointer<TlsReqInfo> GetTlsReqInfoNullable();

}  // namespace ZTTHRREQID

// The calling thread's request id, "" when it has none; valid while its info
// stays filed.
const char* ZTTHRREQID_GetTlsReqInfo();
