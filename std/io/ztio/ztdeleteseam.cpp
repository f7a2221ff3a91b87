// Stand-in until the recursive deletion is built: it refuses, so a move that
// falls back to copying keeps its source.
#include "std/io/ztdeletepath.h"

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

bool ZTSTD::DeletePathGuarded(const wchar_t* szPath) {
    if (!szPath || !*szPath)
        ZTSTD_ThrowBadParameter(__FILE__, __LINE__, "szPath");
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::NotImplemented, __FILE__, __LINE__, nullptr);
}
