#include "ztcloudreadwrapper.h"

#include "std/io/ztfsops.h"
#include "std/io/zttmppath.h"

ZTIO::CloudFileReadWrapper::CloudFileReadWrapper(const wchar_t* szwPath, CloudTest pIsInCloud)
    : m_wstrPath(szwPath) {
    if (!pIsInCloud(m_wstrPath))
        return;
    m_wstrLocalCopy = ZTSTD_MakeTmpFileName(L".cloud");
    try {
        ZTSTD_CopyFile2(m_wstrPath.c_str(), m_wstrLocalCopy.c_str());
    } catch (...) {
        // A copy cut off half-way is no use to anyone.
        ZTSTD_Unlink3(m_wstrLocalCopy.c_str(), false, true);
        throw;
    }
}

ZTIO::CloudFileReadWrapper::~CloudFileReadWrapper() {
    if (m_wstrLocalCopy.empty())
        return;
    try {
        ZTSTD_Unlink3(m_wstrLocalCopy.c_str(), false, true);
    } catch (...) {
        // Only a bad path raises here, and a destructor cannot pass it on; a
        // stray copy in the temporary root is harmless.
    }
}
