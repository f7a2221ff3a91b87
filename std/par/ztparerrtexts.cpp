#include "std/par/ztparerrtexts.h"

#include "std/par/ztparams.h"

namespace ZTPAR {

namespace {

// Eleven rows: the ten texts and the closing row.
#define ZTPAR_ERROR_TEXT(name, code, text) {code, text},
const ZTERR::ErrorTableEntry kErrorTexts[] = {ZTPAR_ERROR_ROWS(ZTPAR_ERROR_TEXT){0, nullptr}};
#undef ZTPAR_ERROR_TEXT

}  // namespace

const ZTERR::ErrorTableEntry* GetErrorTexts(int& nCount) {
    nCount = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
    return kErrorTexts;
}

}  // namespace ZTPAR
