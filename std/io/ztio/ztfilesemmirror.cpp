// Where a lock file is actually locked. Lock files on a folder that several
// cluster hosts share are mirrored onto a node-local folder, each as the file
// named by the digest of its normalised path.
#include <windows.h>

#include <string>

#include "std/base/fatal.h"
#include "std/base/ztmodes.h"
#include "std/conv/ztutf8.h"
#include "std/err/errapi.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztfsops.h"
#include "std/io/ztmd5.h"
#include "std/io/ztpath.h"
#include "std/trc/trace.h"

namespace {

bool MirroringSwitchAtStart() {
    return ZTSTD_IsUnitTestMode() || ZTSTD_IO::IsCloudStorageTest() || ZTSTD_IsAaCluster();
}

// Fixed before main, never changed.
const bool g_bFileSemMirroring = MirroringSwitchAtStart();

// Written once by the start-up's set-up, read afterwards.
std::wstring g_wstrFileSemSrcMirrorDir;
std::wstring g_wstrFileSemDstMirrorDir;

}  // namespace

bool ZTSTD_IO::IsFileSemMirroring() { return g_bFileSemMirroring; }

void ZTSTD_IO::SetFileSemMirrorDirs(const std::wstring& wstrSource, const std::wstring& wstrDestination) {
    g_wstrFileSemSrcMirrorDir = wstrSource;
    g_wstrFileSemDstMirrorDir = wstrDestination;
}

std::wstring ZTSTD_IO::LockPathDigest(const std::wstring& wstrNormalized) {
    ZTSTD::MD5State state;
    ZTSTD_MD5UpdateText(state, ZTSTD_Utf8FromWide(wstrNormalized.c_str()));
    std::wstring wstrDigest;
    ZTSTD_MD5FinalHex(state, wstrDigest);
    return wstrDigest;
}

ZTSTD_IO::MirrorPath ZTSTD_IO::FileSemMirrorPath(const wchar_t* szwLckFile, bool bNeverMirror) {
    if (!szwLckFile || !*szwLckFile)
        ZTSTD_THROW_BAD_PARAM("szwLckFile");
    ZTSTD_ASSERT_TEXT(!bNeverMirror || !ZTK8S::ForceMirrorNfsLocks(), "!bNeverMirror || !ZTK8S::ForceMirrorNfsLocks()");
    MirrorPath result{szwLckFile, false};
    if (!bNeverMirror && g_bFileSemMirroring && !g_wstrFileSemSrcMirrorDir.empty()) {
        const std::wstring wstrNormalized = NormalizePath(szwLckFile);
        if (wstrNormalized.compare(0, g_wstrFileSemSrcMirrorDir.size(), g_wstrFileSemSrcMirrorDir) == 0) {
            ZTSTD_ASSERT_TEXT(!g_wstrFileSemDstMirrorDir.empty(), "!g_wstrFileSemDstMirrorDir.empty()");
            const std::wstring wstrDigest = LockPathDigest(wstrNormalized);
            const std::wstring wstrBucket = wstrDigest.substr(30, 2);
            const std::wstring wstrFolder =
                ZTSTD_PathJoin(ZTSTD_PathJoin(g_wstrFileSemDstMirrorDir, L".fslocks"), wstrBucket);
            ZTSTD_CreatePath3(wstrFolder.c_str(), true);
            result = {ZTSTD_PathJoin(wstrFolder, wstrDigest), true};
        }
    }
    ZTSTDTRC::Trace(5, L"ZTSTD", L"%hs('%ls') returns '%ls'", "ZTSTD_IO::FileSemMirrorPath", szwLckFile,
                    result.wstrPath.c_str());
    return result;
}
