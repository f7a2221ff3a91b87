// Stand-in until the recursive deletion is built: it refuses, so a move that
// falls back to copying keeps its source.
#include "std/io/ztdeletepath.h"

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

bool ZTSTD::DeletePathGuarded(const wchar_t* szPath) {
    if (!szPath || !*szPath)
        ZTSTD_THROW_BAD_PARAM("szPath");
    ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
}
