#include "std/io/ztio/ztfilesemcluster.h"

#include <atomic>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace {

// Set by the lock storages' start and cleared by their stop.
std::atomic<ZTSTD_IO::FileSemCreator> g_pfnNfsCompat{nullptr};
std::atomic<ZTSTD_IO::FileSemCreator> g_pfnGlobal{nullptr};

void CreateWith(const std::atomic<ZTSTD_IO::FileSemCreator>& creator, const std::wstring& wsName,
                ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    const ZTSTD_IO::FileSemCreator pfn = creator.load();
    // The cluster's semaphores live on the lock storages, which only a
    // started framework has.
    if (!pfn)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotInitialized, nullptr, L"ZTSTD");
    pfn(wsName, ppSem);
}

}  // namespace

void ZTSTD_IO::SetClusterFileSemCreators(FileSemCreator pfnNfsCompat, FileSemCreator pfnGlobal) {
    g_pfnNfsCompat = pfnNfsCompat;
    g_pfnGlobal = pfnGlobal;
}

void ZTSTD_IO::CreateNfsCompatFileSemaphore(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    CreateWith(g_pfnNfsCompat, wsName, ppSem);
}

void ZTSTD_IO::CreateGlobalFileSemaphore(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    CreateWith(g_pfnGlobal, wsName, ppSem);
}
