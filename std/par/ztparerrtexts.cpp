#include "std/par/ztparerrtexts.h"

namespace ZTPAR {

namespace {

// Eleven rows: the ten texts and the closing row.
const ZTERR::ErrorTableEntry kErrorTexts[] = {
    {1041, L"Wrong name of parameter \"%ls\""},
    {1042, L"Wrong type of parameter \"%ls\" value"},
    {1043, L"Parameter with name \"%ls\" already exists"},
    {1044, L"Parameter with name \"%ls\" does not exist"},
    {1045, L"Wrong value"},
    {1046, L"Wrong buffer for BinaryValue"},
    {1047, L"Wrong date value \"%ls\""},
    {1048, L"Wrong callback to free buffer"},
    {1049, L"Wrong params value"},
    {1050, L"Wrong array value"},
    {0, nullptr},
};

}  // namespace

const ZTERR::ErrorTableEntry* GetErrorTexts(int& nCount) {
    nCount = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
    return kErrorTexts;
}

}  // namespace ZTPAR
