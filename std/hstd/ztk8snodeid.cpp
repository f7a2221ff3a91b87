/*
 * Gives the local node an id that lasts across restarts and is shared by the processes that use
 * the same node directory. GetLocalNodeId tries the copy kept in the process, then the
 * environment, then the file; a new UUID is stored only when the file holds no id. The global
 * critical section guards the copy in memory, and a lock file guards the read-then-write on disk.
 * The disk functions run their work through Measured, so an error is noted in the time measure
 * before it travels on.
 */
#include "std/hstd/ztk8snodeid.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/base/ztmodes.h"
#include "std/conv/ztconv.h"
#include "std/conv/ztutf8.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztdataroot.h"
#include "std/io/ztfile.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztfsops.h"
#include "std/io/ztpath.h"
#include "std/thr/ztautofilesem.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"
#include "std/win32/ztuuid.h"

namespace {

constexpr wchar_t kModule[] = L"STPREFIX";
constexpr wchar_t kIdName[] = L"ZTK8S_LOCALNODE_ID";

// Written only while empty, under the first global critical section.
std::wstring g_wstrLocalNodeId;

// The lock file and the temporary file are this path with ".lck" and "~" added, so all three lie
// in one directory.
std::wstring IdFilePath() { return ZTSTD_PathJoin(ZTSTD::K8sGetLocalNodeDir(false), kIdName); }

// Ends the measure with the error that leaves the scope, and passes it on.
template <class M, class F>
auto Measured(M& measure, F body) {
    try {
        return body();
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        // The measure belongs to the caller and outlives the body, so it can still take the error
        // here.
        measure.EndWithError(pError);
        ZTERR_RethrowError(pError);
        throw;
    }
}

// The id on disk, or the candidate written there when the file holds none;
// read-then-write is one step under the id lock file, across processes.
std::wstring SyncWithDisk(const std::wstring& wstrCandidate) {
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    ZTSTD_CreateFileSemaphoreNoReadLock_NeverMirror(IdFilePath() + L".lck", &pSem);
    // Begins after the lock object is made, so the time includes the wait for the lock but not its
    // creation.
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, "syncing LocalNodeId with disk", 2);
    return Measured(measure, [&] {
        // Held over both the read and the write. If it were released between them, two processes
        // could each find no id and write their own, and one would go on with an id that is no
        // longer on disk.
        ZTSTD::AutoFileSemaphore hold(pSem, false, -1);
        std::wstring wstrId = ZTK8S::ReadLocalNodeIdFromDisk();
        // A missing file and an empty one both read as empty text, and both are filled.
        if (wstrId.empty()) {
            ZTK8S::WriteLocalNodeIdToDisk(wstrCandidate);
            wstrId = wstrCandidate;
        }
        return wstrId;
    });
}

}  // namespace

std::wstring ZTK8S::GetLocalNodeId() {
    std::wstring wstrLocalNodeId;
    {
        // Held only for the copy. The environment and disk work below runs without it, so a wait
        // for the lock file does not block other users of this section.
        ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
        wstrLocalNodeId = g_wstrLocalNodeId;
    }
    // Outside cluster mode nothing is looked up or stored, and the caller gets empty text.
    if (wstrLocalNodeId.empty() && ZTSTD_IsAaCluster()) {
        // A value from the environment wins over the file and is not written to it.
        const char* szEnv = std::getenv("ZTK8S_LOCALNODE_ID");
        if (szEnv && *szEnv)
            wstrLocalNodeId = ZTSTD_WideFromAnsi(szEnv).Get();
        // The UUID is made before the disk is read and is dropped when the file already has an id.
        if (wstrLocalNodeId.empty())
            wstrLocalNodeId = SyncWithDisk(ZTSTD_UuidToString());
        ZTSTD_ASSERT_TEXT(!wstrLocalNodeId.empty(), "!wstrLocalNodeId.empty()");
        ZTSTD::AutoCriticalSection acs(ZTSTD::GlobalCS1());
        // Two threads may both arrive here; the first id stored stays. Through SyncWithDisk they
        // agree, since the second reads what the first wrote.
        if (g_wstrLocalNodeId.empty())
            g_wstrLocalNodeId = wstrLocalNodeId;
    }
    ZTSTDTRC::Trace(4, kModule, L"%hs: '%ls'", "ZTK8S::GetLocalNodeId", wstrLocalNodeId.c_str());
    return wstrLocalNodeId;
}

std::wstring ZTK8S::ReadLocalNodeIdFromDisk() {
    static constexpr char kName[] = "ZTK8S::ReadLocalNodeIdFromDisk";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 2);
    return Measured(measure, [] {
        const std::wstring wstrPath = IdFilePath();
        std::wstring wstrId;
        if (ZTSTD_IfExists3(wstrPath.c_str(), true)) {
            ZTSTD::CPointer<ZTSTD::File> pFile = ZTSTD::FileCreate2(
                wstrPath.c_str(), ZTSTD::FILE_OPEN_EXISTING, ZTSTD::FILE_ACCESS_READ, ZTSTD::FILE_FLAG_SEQUENTIAL, true);
            const uint64_t qwSize = pFile->GetSize();
            // Tested on the 64-bit size, before the cast: 4294967297 bytes would otherwise pass as
            // 1.
            ZTSTD_ASSERT_TEXT(qwSize <= c_qwMaxLocalNodeIdLen, "qwSize <= c_qwMaxLocalNodeIdLen");
            const uint32_t nSize = static_cast<uint32_t>(qwSize);
            // The extra byte stays zero and ends the text for the decoder: 36 bytes of id get a
            // buffer of 37. Nothing is trimmed, so a line end in the file would become part of the
            // id.
            std::vector<char> vecBytes(nSize + 1, '\0');
            const uint32_t nRealSize = nSize ? pFile->Read(vecBytes.data(), nSize) : 0;
            ZTSTD_ASSERT_TEXT(nRealSize == nSize, "nRealSize == nSize");
            // Decoded up to the first zero byte.
            wstrId = ZTSTD_WideFromUtf8(vecBytes.data()).Get();
        }
        ZTSTDTRC::Trace(4, kModule, L"%hs: '%ls'", kName, wstrId.c_str());
        return wstrId;
    });
}

// Takes no lock itself, and the temporary name is fixed, so writers must be kept apart by the
// caller, as SyncWithDisk does with the lock file.
void ZTK8S::WriteLocalNodeIdToDisk(const std::wstring& wstrId) {
    static constexpr char kName[] = "ZTK8S::WriteLocalNodeIdToDisk";
    ZTDBG::CDbgTimeMeasurer3 measure(kModule, kName, 2);
    Measured(measure, [&] {
        ZTSTDTRC::Trace(4, kModule, L"%hs: '%ls'", kName, wstrId.c_str());
        const ZTSTD_Utf8FromWide utf8(wstrId.c_str());
        // A null conversion result becomes empty text, because std::string cannot be built from a
        // null pointer.
        const std::string strBytes = utf8.Get() ? utf8.Get() : "";
        const std::wstring wstrPath = IdFilePath();
        const std::wstring wstrTemp = wstrPath + L"~";
        {
            // A reader never sees a partly written id: the whole file is renamed in.
            ZTSTD::CPointer<ZTSTD::File> pFile = ZTSTD::FileCreate2(
                wstrTemp.c_str(), ZTSTD::FILE_CREATE_ALWAYS, ZTSTD::FILE_ACCESS_WRITE, ZTSTD::FILE_FLAG_SEQUENTIAL, true);
            if (!strBytes.empty())
                pFile->Write(strBytes.data(), static_cast<uint32_t>(strBytes.size()));
        }
        ZTSTD_Rename2(wstrTemp.c_str(), wstrPath.c_str());
        return 0;
    });
}

// Only builds the path; ZTSTD_InitLockStorages is what creates the directory.
std::wstring ZTK8S::GetScopedLockPathI() {
    const std::wstring wstrPath = ZTSTD_PathJoin(ZTSTD_GetDefaultDir(ZTSTD_GetDefaultDataPath(), false), L"k8slocks");
    ZTSTDTRC::Trace(4, kModule, L"%hs: '%ls'->'%ls'", "ZTK8S::GetScopedLockPathI", L"", wstrPath.c_str());
    return wstrPath;
}
