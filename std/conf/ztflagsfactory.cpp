/*
 * Creates flag storages in files or in the registry and hands them out with the caller's
 * reference. All entry points end in ZTSTD_CreateConfigFlagsStorage: the general one and the two
 * core ones let UseFileConfigFlags choose the medium, while the external one fixes the registry.
 */
#include <new>

#include "std/conf/ztconfigflags.h"
#include "std/conf/ztflagstorages.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

void ZTSTD_CreateConfigFlagsStorage(ZTSTD::ConfigFlags** ppConfigFlags, bool bFile, const wchar_t* szwProduct,
                                    const wchar_t* szwVersion, const wchar_t* szwSection, int nRootKind) {
    ZTSTD_CHECK_PARAM(ppConfigFlags);
    if (!szwProduct || !*szwProduct)
        ZTSTD_THROW_BAD_PARAM("szwProduct");
    if (!szwVersion || !*szwVersion)
        ZTSTD_THROW_BAD_PARAM("szwVersion");
    ZTSTD::ConfigFlags* pNew = nullptr;
    // The new storages answer null when memory runs out, but building the key text can throw; both
    // ways meet in the null test below.
    try {
        pNew = bFile ? ZTSTD::ConfFlags::NewFileStorage(szwProduct, szwVersion, szwSection, nRootKind)
                     : ZTSTD::ConfFlags::NewRegistryStorage(
                           ZTSTD::ConfigFlagsRegistryKey(szwProduct, szwVersion, szwSection));
    } catch (const std::bad_alloc&) {
        pNew = nullptr;
    }
    if (!pNew)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    // The old storage is released only once the new one exists, so a failure above leaves the
    // pointer as this function received it.
    if (*ppConfigFlags)
        (*ppConfigFlags)->Release();
    *ppConfigFlags = pNew;
}

void ZTSTD_CreateConfigFlags(const wchar_t* szwProduct, const wchar_t* szwVersion, const wchar_t* szwSection,
                             ZTSTD::ConfigFlags** ppConfigFlags, int nRootKind) {
    ZTSTD_CHECK_OUT_PARAM(ppConfigFlags);
    ZTSTD_CreateConfigFlagsStorage(ppConfigFlags, ZTSTD::UseFileConfigFlags(), szwProduct, szwVersion, szwSection,
                                   nRootKind);
}

ZTSTD::CPointer<ZTSTD::ConfigFlags> ZTSTD_CreateCoreConfigFlags(const wchar_t* szwSection) {
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags;
    ZTSTD_CreateConfigFlags(L".core", L".independent", szwSection, &pFlags, 2);
    return pFlags;
}

ZTSTD::CPointer<ZTSTD::ConfigFlags> ZTSTD_CreateCoreConfigFlags0(const wchar_t* szwSection) {
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags;
    ZTSTD_CreateConfigFlags(L".core", L".independent", szwSection, &pFlags, 0);
    return pFlags;
}

void ZTSTD_CreateExternalConfigFlags(ZTSTD::ConfigFlags** ppConfigFlags) {
    ZTSTD_CHECK_OUT_PARAM(ppConfigFlags);
    // The root kind 0 has no effect here, as only the file storage receives it.
    ZTSTD_CreateConfigFlagsStorage(ppConfigFlags, false, L".core", L".independent", L"external", 0);
}
