// The XML form is not built yet: both directions refuse it.
#include "std/par/ztparxml.h"

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace ZTPAR {

void WriteParamsXml(CBinWriter&, Params*) {
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::NotImplemented, __FILE__, __LINE__, nullptr);
}

void ReadParamsXml(CBinReader&, uint32_t, SerFormat*, Params**) {
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::NotImplemented, __FILE__, __LINE__, nullptr);
}

}  // namespace ZTPAR
