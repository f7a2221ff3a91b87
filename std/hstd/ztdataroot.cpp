/*
 * Works out the folder where data is kept, for the whole installation or for one node.
 * ZTSTD_GetDefaultDir picks a source by cluster mode: the cluster root, the node's temporary
 * folder or the path in the registry. If that gives nothing it builds a path from ZTCSPX_ROOT_PATH
 * or the caller's default, and a test root can replace the outcome at the end. Registry failures
 * are traced and turned into an empty string, which is what lets the next source take over.
 */
#include "std/hstd/ztdataroot.h"

#include <windows.h>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztllsuffix.h"
#include "std/base/ztmodes.h"
#include "std/hstd/ztenvmodes.h"
#include "std/hstd/ztk8snodeid.h"
#include "std/hstd/zttextfuncs.h"
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztpath.h"
#include "std/io/zttmppath.h"
#include "std/trc/trace.h"
#include "std/hstd/ztfocflags.h"
#include "std/base/ztosversion.h"
#include "std/win32/ztregquery.h"

namespace {

constexpr wchar_t kClusterKey[] = L"Software\\ZemtrakLab\\Components\\34_cluster\\.core\\.independent\\cluster";

}  // namespace

std::wstring ZTSTD_GetDefaultDataPath() {
    // From version 6 on, %ALLUSERSPROFILE% is itself the shared data folder, so the extra level is
    // dropped.
    if (ZTSTD_GetOsMajorVersion() <= 5)
        return L"%ALLUSERSPROFILE%\\Application Data\\ZemtrakLab\\pardix";
    return L"%ALLUSERSPROFILE%\\ZemtrakLab\\pardix";
}

std::wstring ZTSTD::GetRootPathFromRegistryI() {
    try {
        ZTSTD::UniqueKey key;
        const std::wstring wstrKey = ZTSTD_GetComponentRegKey(L".core", L".independent");
        const LONG nOpen = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wstrKey.c_str(), 0, KEY_READ, key.Out());
        // A missing key or value is a normal case and returns empty without a trace; other errors
        // are thrown to the catch below, which traces them and returns empty too.
        if (nOpen == ERROR_FILE_NOT_FOUND)
            return std::wstring();
        if (nOpen != ERROR_SUCCESS)
            ZTSTD_THROW_WIN32(static_cast<DWORD>(nOpen));
        std::wstring wstrPath;
        const LONG nQuery = RegQueryWString(key.Get(), wstrPath, L"ZTCSPX_ROOT_PATH");
        if (nQuery == ERROR_FILE_NOT_FOUND)
            return std::wstring();
        if (nQuery != ERROR_SUCCESS)
            ZTSTD_THROW_WIN32(static_cast<DWORD>(nQuery));
        ZTSTD_ASSERT(!wstrPath.empty());
        wstrPath = MyExpandEnvStrings(wstrPath);
        ZTSTD_RemoveTrailingSeparators(wstrPath);
        return wstrPath + L"\\";
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"STPREFIX", "ZTSTD::GetRootPathFromRegistryI"));
        return std::wstring();
    }
}

std::wstring ZTSTD::GetFocClusterDiskDefinedI() {
    try {
        ZTSTD::UniqueKey key;
        const LONG nOpen = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClusterKey, 0, KEY_READ, key.Out());
        // A missing key is thrown here as well, so the trace records it before the foc flag is
        // tried.
        if (nOpen != ERROR_SUCCESS)
            ZTSTD_THROW_WIN32(static_cast<DWORD>(nOpen));
        std::wstring wstrDisk;
        const LONG nQuery = RegQueryWString(key.Get(), wstrDisk, L"cluster_disk");
        if (nQuery != ERROR_SUCCESS)
            ZTSTD_THROW_WIN32(static_cast<DWORD>(nQuery));
        if (!wstrDisk.empty())
            return wstrDisk;
    }
    ZTSTD_CATCH_TRACE_TWICE(1, L"STPREFIX", "ZTSTD::GetFocClusterDiskDefinedI")
    try {
        std::wstring wstrMount = ZTSTD::LoadFocStringFlag(L"ztfoc_data_mount", L"");
        ZTSTD_RemoveTrailingSeparators(wstrMount);
        return wstrMount;
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"STPREFIX", "ZTSTD::GetFocClusterDiskDefinedI"));
        return std::wstring();
    }
}

std::wstring ZTSTD_GetClusterDataRoot() {
    std::wstring wstrResult = ZTSTD::GetFocClusterDiskDefinedI();
    // The root comes from the first source that has text: cluster disk or mount flag, then
    // environment, then the default path with _cluster added.
    if (wstrResult.empty()) {
        std::wstring wstrRootPath = ZTSTD::GetEnvText("ZTCSPX_ROOT_PATH");
        ZTSTD_RemoveTrailingSeparators(wstrRootPath);
        if (!wstrRootPath.empty())
            wstrResult = wstrRootPath + ZTSTD_GetLlSuffixForNames() + L"\\";
        else
            wstrResult = MyExpandEnvStrings(ZTSTD_GetDefaultDataPath() + L"_cluster\\");
    }
    ZTSTD_ASSERT(!wstrResult.empty());
    return wstrResult;
}

std::wstring ZTSTD::K8sGetLocalNodeDir(bool bWithNodeId) {
    // A data-root query never stops the process: without the user's
    // temporary folder the Windows one is named, whether it exists or not.
    std::wstring wstrDir;
    try {
        wstrDir = ZTSTD::ZTSTDTMP::GetUserTempPath();
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"STPREFIX", "ZTSTD::K8sGetLocalNodeDir"));
        wstrDir = MyExpandEnvStrings(L"%WINDIR%\\Temp");
    }
    if (bWithNodeId) {
        // The node id keeps nodes with the same temporary folder apart; without an id the folder
        // itself is returned.
        const std::wstring wstrNodeId = ZTK8S::GetLocalNodeId();
        if (!wstrNodeId.empty())
            wstrDir = ZTSTD_PathJoin(wstrDir, wstrNodeId);
    }
    return wstrDir;
}

std::wstring ZTSTD_GetDefaultDir(const std::wstring& wstrDefault, bool bNodeLocal) {
    const bool bFocCluster = ZTSTD_IsFocCluster();
    std::wstring wstrResult;
    // Shared data goes to the cluster root when ZTSTD_IsFocCluster is true, else to the registry
    // path. Node-local data uses the temporary folder only in an Aa cluster that isn't also a foc
    // one.
    if (!bNodeLocal)
        wstrResult = bFocCluster ? ZTSTD_GetClusterDataRoot() : ZTSTD::GetRootPathFromRegistryI();
    else if (!bFocCluster && ZTSTD_IsAaCluster())
        wstrResult = ZTSTD::K8sGetLocalNodeDir(true);
    else
        wstrResult = ZTSTD::GetRootPathFromRegistryI();

    if (wstrResult.empty()) {
        std::wstring wstrBase = ZTSTD::GetEnvText("ZTCSPX_ROOT_PATH");
        if (wstrBase.empty())
            wstrBase = MyExpandEnvStrings(wstrDefault);
        ZTSTD_RemoveTrailingSeparators(wstrBase);
        wstrResult = wstrBase + ZTSTD_GetLlSuffixForNames() + L"\\";
    }

    const std::wstring wstrTestRoot = ZTSTD::GetEnvText("ZTCSPX_ROOT_DIR_EXT");
    // The override wins over every source above but only under the ZTTST suffix, and is used as it
    // stands, with no expansion or added separator.
    if (!wstrTestRoot.empty() && ZTSTD_GetLlSuffix() == L"ZTTST")
        wstrResult = wstrTestRoot;

    ZTSTDTRC::Trace(3, L"STPREFIX", L"GetDefaultDir_('%ls') returned '%ls'\n", wstrDefault.c_str(),
                    wstrResult.c_str());
    return wstrResult;
}

std::wstring ZTSTD_GetDataRoot(bool bNodeLocal) { return ZTSTD_GetDefaultDir(ZTSTD_GetDefaultDataPath(), bNodeLocal); }
