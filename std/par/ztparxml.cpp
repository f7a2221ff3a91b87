// The XML form is not built yet: both directions refuse it.
#include "std/par/ztparxml.h"

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace ZTPAR {

void WriteParamsXml(CBinWriter&, Params*) {
    ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
}

void ReadParamsXml(CBinReader&, uint32_t, SerFormat*, Params**) {
    ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
}

}  // namespace ZTPAR
