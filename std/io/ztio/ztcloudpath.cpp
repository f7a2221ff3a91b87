/*
 * Decides whether a path belongs to cloud storage by matching its normalized form against a list
 * of disk patterns and a list of cloud patterns. An environment variable switches the feature, and
 * while it is off IsCloudPath answers false without looking at the patterns. ZTIO_Initialize and
 * ZTIO_Deinitialize create and delete the pattern table through a count of users. With no table in
 * place, IsCloudPath answers false as well.
 */
#include "std/io/ztcloudpath.h"

#include <windows.h>

#include <cstdlib>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztcountedstart.h"
#include "std/err/errapi.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"

namespace {

constexpr char kMatch[] = "ZTSTD_IO::FctMaskStorage::Match";

// -1 until the first query; then 1 or 0 for the life of the process.
volatile LONG g_nCloudStorageTest = -1;

// Changed only under the initialisation lock; read without it while the
// module is in use.
volatile LONG g_nUsers = 0;
ZTSTD_IO::FctMaskStorage* g_pMasks = nullptr;

// Order matters only for which pattern gets traced. regex_match has to cover the whole path, so a
// pattern abc does not accept abcd. The result points into vecMasks and is valid only while that
// vector stays unchanged.
const ZTSTD_IO::FctMaskStorage::Mask* FirstWholeMatch(const std::vector<ZTSTD_IO::FctMaskStorage::Mask>& vecMasks,
                                                     const std::wstring& wstrPath) {
    for (const ZTSTD_IO::FctMaskStorage::Mask& mask : vecMasks)
        if (std::regex_match(wstrPath, mask.re))
            return &mask;
    return nullptr;
}

}  // namespace

// Set but empty counts as off. Any other text turns the switch on, even 0.
bool ZTSTD_IO::IsCloudStorageTestI() {
    const char* szValue = std::getenv("ZTSTD_CLOUD_STORAGE_TEST");
    return szValue && *szValue;
}

bool ZTSTD_IO::IsCloudStorageTest() {
    // Exchanging -1 for -1 never changes the value, so this is simply an atomic read.
    LONG nValue = InterlockedCompareExchange(&g_nCloudStorageTest, -1, -1);
    if (nValue == -1) {
        // Racing first queries read the same variable and store the same answer.
        nValue = IsCloudStorageTestI() ? 1 : 0;
        InterlockedExchange(&g_nCloudStorageTest, nValue);
    }
    return nValue == 1;
}

// A false result with *pbInCloudDir set to true means a disk path that lies inside a cloud folder.
// The flag is cleared first, so the early returns leave it defined too.
bool ZTSTD_IO::IsCloudPath(const wchar_t* szwPath, bool* pbInCloudDir) {
    if (pbInCloudDir)
        *pbInCloudDir = false;
    if (!IsCloudStorageTest())
        return false;
    const FctMaskStorage* pMasks = g_pMasks;
    if (!pMasks)
        return false;
    bool bMatchedCloud = false;
    const bool bCloud = pMasks->Match(szwPath, &bMatchedCloud);
    if (pbInCloudDir)
        *pbInCloudDir = bMatchedCloud;
    return bCloud;
}

bool ZTSTD_IO::IsCloudPathW(const std::wstring& wstrPath) { return IsCloudPath(wstrPath.c_str(), nullptr); }

// Disk patterns win over cloud patterns: a path that matches both returns false but still sets
// *pbMatchedCloud. That is why the cloud list is searched even after a disk match. A path in
// neither list is traced and treated as a disk path.
bool ZTSTD_IO::FctMaskStorage::Match(const wchar_t* szwPath, bool* pbMatchedCloud) const {
    if (!szwPath || !*szwPath)
        ZTSTD_THROW_BAD_PARAM("szwPath");
    const std::wstring wstrPath = NormalizePath(szwPath);
    if (pbMatchedCloud)
        *pbMatchedCloud = false;

    const Mask* pDisk = FirstWholeMatch(m_vecDisk, wstrPath);
    if (pDisk)
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: Path '%ls' matches disk pattern '%ls'", kMatch, szwPath,
                        pDisk->wstrPattern.c_str());
    const Mask* pCloud = FirstWholeMatch(m_vecCloud, wstrPath);
    if (!pCloud) {
        if (!pDisk)
            ZTSTDTRC::Trace(1, L"ZTSTD", L"%hs: Unmatched path '%ls' !", kMatch, szwPath);
        return false;
    }
    if (pbMatchedCloud)
        *pbMatchedCloud = true;
    if (pDisk) {
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: Path '%ls' is a disk path located in cloud dir, pattern='%ls'",
                        kMatch, szwPath, pCloud->wstrPattern.c_str());
        return false;
    }
    ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs: Path '%ls' matches cloud pattern '%ls'", kMatch, szwPath,
                    pCloud->wstrPattern.c_str());
    return true;
}

void ZTIO_Initialize() {
    ZTSTD::CountedStart(g_nUsers, [] {
        // The old table is deleted only after the new one is in place. If the constructor throws,
        // g_pMasks keeps its former value.
        ZTSTD_IO::FctMaskStorage* pOld = g_pMasks;
        g_pMasks = new ZTSTD_IO::FctMaskStorage();
        delete pOld;
    });
}

void ZTIO_Deinitialize() {
    ZTSTD::CountedStop(g_nUsers, [] {
        ZTSTD_IO::FctMaskStorage* pOld = g_pMasks;
        // Cleared before the delete, so a later IsCloudPath finds null and not a freed table.
        g_pMasks = nullptr;
        delete pOld;
    });
}
