/*
 * Raises NotImplemented on every call, leaving the name and the out pointer unused.
 */
#include "std/io/ztio/ztfilesemclusterseam.h"

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

void ZTSTD_IO::CreateClusterFileSemaphore(const std::wstring& /*wsName*/, ZTSTD::FileSemaphoreNoReadLock** /*ppSem*/) {
    ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
}
