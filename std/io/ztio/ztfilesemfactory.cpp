/*
 * Chooses the semaphore for a lock name: the plain lock-file one, or one from the cluster's
 * registered creators. After checking the arguments, the factories decide by cluster mode,
 * ForceMirrorNfsLocks and whether the name maps into the mirror folder, and hand the plain cases
 * on to one another.
 */
#include "std/base/cpointer.h"
#include "std/base/ztmodes.h"
#include "std/err/errapi.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztio/ztfilesemcluster.h"
#include "std/io/ztio/ztfilesemimpl.h"
#include "std/time/ztdbgtime.h"

namespace {

void CheckFactoryArguments(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    if (wsName.empty())
        ZTSTD_THROW_BAD_PARAM("wsName");
    ZTSTD_CHECK_OUT_PARAM(ppSem);
}

void CreatePlain(const std::wstring& wsName, bool bNeverMirror, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    *ppSem = new ZTSTD::RcClassImpl<ZTSTD::CFileSemaphoreNoReadLock>(wsName, bNeverMirror);
}

}  // namespace

void ZTSTD_CreateFileSemaphoreNoReadLock(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    CheckFactoryArguments(wsName, ppSem);
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD_CreateFileSemaphoreNoReadLock", 5);
    // The mirror lookup stands last because it normalises the path and may create a folder.
    if (ZTSTD_IsAaCluster() && !ZTK8S::ForceMirrorNfsLocks() &&
        ZTSTD_IO::FileSemMirrorPath(wsName.c_str(), false).bMirrored) {
        ZTSTD_IO::CreateNfsCompatFileSemaphore(wsName, ppSem);
        return;
    }
    ZTSTD_CreateFileSemaphoreNoReadLock_Mirrored(wsName, ppSem);
}

void ZTSTD_CreateFileSemaphoreNoReadLock_Mirrored(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    CheckFactoryArguments(wsName, ppSem);
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD_CreateFileSemaphoreNoReadLock_Mirrored", 5);
    // False permits mirroring but does not force it: a name outside the mirrored source folder is
    // locked in place.
    CreatePlain(wsName, false, ppSem);
}

void ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror(const std::wstring& wsName,
                                                     ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    CheckFactoryArguments(wsName, ppSem);
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror", 5);
    // FileSemMirrorPath asserts that never-mirror and forced mirroring are not combined, so
    // forcing wins here.
    CreatePlain(wsName, !ZTK8S::ForceMirrorNfsLocks(), ppSem);
}

void ZTSTD_CreateFileSemaphoreNoReadLock_Global(const std::wstring& wsName, ZTSTD::FileSemaphoreNoReadLock** ppSem) {
    CheckFactoryArguments(wsName, ppSem);
    if (!ZTSTD_IsAaCluster() || ZTK8S::ForceMirrorNfsLocks()) {
        ZTSTD_CreateFileSemaphoreNoReadLock(wsName, ppSem);
        return;
    }
    // On a cluster node an unmirrored name needs no global lock, except in unit test mode, where
    // such names go to the global creator too.
    if (!ZTSTD_IsUnitTestMode() && !ZTSTD_IO::FileSemMirrorPath(wsName.c_str(), false).bMirrored) {
        ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror(wsName, ppSem);
        return;
    }
    ZTSTD_IO::CreateGlobalFileSemaphore(wsName, ppSem);
}
