// Stand-in until the temporary folders hand out file names: refuses with
// "ZTSTD" 1194, so a cloud file cannot be read before they exist.
#include "ztmaketmpseam.h"

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

std::wstring ZTSTD_MakeTmpFileName(const wchar_t*) { ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr); }
