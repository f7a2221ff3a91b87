/*
 * Hands out file objects that are already open. FileCreate2 builds a FileImpl, opens it and
 * returns it only if that worked, and ZTSTD_OpenFileReadStream uses it for reading an existing
 * file from front to back.
 */
#include "std/err/errapi.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztio/ztfileimpl.h"
#include "std/io/ztioretry.h"
#include "std/time/ztdbgtime.h"

ZTSTD::CPointer<ZTSTD::File> ZTSTD::FileCreate2(const wchar_t* szwPath, int32_t dwCreation, int32_t dwAccess,
                                                int32_t dwFlags, bool bCloudCheck) {
    if (!szwPath || !*szwPath)
        ZTSTD_THROW_BAD_PARAM("szwPath");
    ZTDBG::CDbgTimeMeasurer3 measure(L"ZTSTD", "ZTSTD::FileCreate2", 5);
    CPointer<FileImpl> pFile;
    try {
        // Attached before Open runs, so a failing Open leaves an owner that can release the
        // object.
        pFile.Attach(new RcClassImpl<FileImpl>(dwCreation, dwAccess, dwFlags, szwPath));
        pFile->Open(dwCreation, dwAccess, dwFlags, bCloudCheck);
    } catch (...) {
        pFile.Release();
        ZTSTD_IO_RETHROW_CAUGHT("ZTSTD::FileCreate2", 1, szwPath, nullptr);
    }
    // Detach hands the reference over to the returned pointer, so pFile no longer releases it on
    // the way out.
    return CPointer<File>(pFile.Detach());
}

void ZTSTD_OpenFileReadStream(const std::wstring& wstrName, ZTSTD::File** ppFile) {
    ZTSTD_CHECK_OUT_PARAM(ppFile);
    *ppFile = ZTSTD::FileCreate2(wstrName.c_str(), ZTSTD::FILE_OPEN_EXISTING, ZTSTD::FILE_ACCESS_READ,
                                 ZTSTD::FILE_FLAG_SEQUENTIAL, true)
                  .Detach();
}
