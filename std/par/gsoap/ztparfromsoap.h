// Containers and values from the node tree of a parsed XML document.
#pragma once

#include "soapH.h"
#include "std/par/ztparams.h"
#include "std/par/ztparvalue.h"

namespace ZTPAR {

// Without "node" no container; a repeated name raises the container's 1043,
// an entry without a value 1198. ppParams must be non-null and empty.
void ParamsFromSoap(const param__params* pSoap, Params** ppParams);

// Without "data" the null value; a type that is not a value type raises
// "ZTPAR" 1042. ppValue must be non-null and empty.
void ValueFromSoap(const param__value* pSoap, Value** ppValue);

}  // namespace ZTPAR
