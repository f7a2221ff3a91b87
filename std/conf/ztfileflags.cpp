// Flags as one file per flag in the storage's folder under the data root.
// Readers read without a lock and only after a failure other than "not
// found" read again under a shared hold of the folder's ".lock" file, which
// catches a read that met a writer's rename. Writers write "~name~" under the
// exclusive hold and rename it over the flag file in one step, so a reader
// sees the whole old or the whole new content.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "std/base/fatal.h"
#include "std/conf/ztflagsguard.h"
#include "std/conf/ztflagstorages.h"
#include "std/conf/ztnotfound.h"
#include "std/conf/ztstoragebase.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztdataroot.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztdeletepath.h"
#include "std/io/ztfile.h"
#include "std/io/ztfilesem.h"
#include "std/io/ztfsops.h"
#include "std/io/ztpath.h"
#include "std/thr/ztautofilesem.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"

namespace {

using ZTSTD::CPointer;
using ZTSTD::ConfFlags::CheckFileFlagName;
using ZTSTD::ConfFlags::HexText;

// The class as the traces name it.
#define ZTFILEFLAGS_CLASS "`anonymous-namespace'::FileConfigFlagsImpl"
#define ZTFILEFLAGS_NAME(op) ZTFILEFLAGS_CLASS "::" op

// A flag file larger than this is not read.
constexpr uint64_t c_qwMaxFileSize = 0x4000000;

// The whole flag file; the framework's not-found errors when it is missing.
std::vector<char> ReadFlagFile(const std::wstring& wstrPath) {
    const CPointer<ZTSTD::File> pFile =
        ZTSTD::FileCreate2(wstrPath.c_str(), ZTSTD::FILE_OPEN_EXISTING, ZTSTD::FILE_ACCESS_READ,
                           ZTSTD::FILE_FLAG_SEQUENTIAL, true);
    const uint64_t qwSize = pFile->GetSize();
    ZTSTD_ASSERT(qwSize <= c_qwMaxFileSize);
    // One byte more than the size tells a file that grew from one that did not.
    std::vector<char> vecData(static_cast<size_t>(qwSize) + 1);
    size_t nRead = 0;
    while (nRead < vecData.size()) {
        const uint32_t dwRead = pFile->Read(vecData.data() + nRead, static_cast<uint32_t>(vecData.size() - nRead));
        if (dwRead == 0)
            break;
        nRead += dwRead;
    }
    vecData.resize(nRead < qwSize ? nRead : static_cast<size_t>(qwSize));
    return vecData;
}

class FileConfigFlagsImpl : public ZTSTD::ConfFlags::StorageBase<FileConfigFlagsImpl> {
public:
    static constexpr char kLoadDoubleName[] = "ZTSTD::ConfigFlagsBase<" ZTFILEFLAGS_CLASS ">::LoadFlag";
    static constexpr char kSaveDoubleName[] = "ZTSTD::ConfigFlagsBase<" ZTFILEFLAGS_CLASS ">::SaveFlag";

    FileConfigFlagsImpl(const wchar_t* szwProduct, const wchar_t* szwVersion, const wchar_t* szwSection,
                        int nRootKind)
        : m_wstrRoot(StorageFolder(szwProduct, szwVersion, szwSection, nRootKind)) {
        ZTSTDTRC::Trace(4, L"ZTFLAGS", L"%hs('%ls', '%ls', '%ls', %d): m_wstrRoot='%ls'",
                        ZTFILEFLAGS_NAME("FileConfigFlagsImpl"), szwProduct, szwVersion,
                        ZTSTD_NonNullText(szwSection), nRootKind, m_wstrRoot.c_str());
    }

    using StorageBase::LoadFlag;
    using StorageBase::SaveFlag;

    bool RemoveStorage() override {
        ZTDBG::CDbgTimeMeasurer3 measure(L"ZTFLAGS", ZTFILEFLAGS_NAME("RemoveStorage"), 5);
        // Refuses an empty folder ("szPath") and the whole temporary root.
        return ZTFLAGS_OP_OR_FALSE(ZTFILEFLAGS_NAME("RemoveStorage"),
                                   [&] { return ZTSTD::DeletePathGuarded(m_wstrRoot.c_str()); });
    }

    bool RemoveFlag(const wchar_t* szwName) override {
        return ZTFLAGS_OP_OR_FALSE(ZTFILEFLAGS_NAME("RemoveFlag"), szwName, [&] {
            CheckFileFlagName(szwName);
            return ZTSTD_Unlink3(FlagPath(szwName).c_str(), true, true);
        });
    }

    bool IsExistFlag(const wchar_t* szwName) override {
        return ZTFLAGS_OP_OR_FALSE(ZTFILEFLAGS_NAME("IsExistFlag"), szwName, [&] {
            CheckFileFlagName(szwName);
            return ZTSTD_IfExists3(FlagPath(szwName).c_str(), true);
        });
    }

    CPointer<ZTSTD::MemoryChunk> LoadFlag(const wchar_t* szwName, ZTSTD::MemoryChunk* pDefault) override {
        CPointer<ZTSTD::MemoryChunk> pResult;
        try {
            std::vector<char> vecBytes;
            if (pDefault && pDefault->GetDataSize()) {
                const char* p = static_cast<const char*>(pDefault->GetDataPtr());
                vecBytes.assign(p, p + pDefault->GetDataSize());
            }
            DoRead(szwName, vecBytes);
            if (!vecBytes.empty())
                pResult = ZTSTD_MemoryChunkFromData(vecBytes.data(), vecBytes.size());
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFILEFLAGS_NAME("LoadFlag"))
        TraceText(L"LoadFlag", szwName, HexText(pResult).c_str());
        return pResult;
    }

    std::wstring LoadFlag(const wchar_t* szwName, const wchar_t* szwDefault) override {
        std::wstring wstrResult = ZTSTD_NonNullText(szwDefault);
        try {
            DoRead(szwName, wstrResult);
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFILEFLAGS_NAME("LoadFlag"))
        TraceText(L"LoadFlag", szwName, wstrResult.c_str());
        return wstrResult;
    }

    // Reads the flag file into the output; leaves it untouched when nothing
    // was read. Never raises.
    template <class TOut>
    void DoRead(const wchar_t* szwName, TOut& out) const {
        ZTDBG::CDbgTimeMeasurer3 measure(L"ZTFLAGS", ZTFILEFLAGS_NAME("DoRead"), 5);
        try {
            CheckFileFlagName(szwName);
            const std::wstring wstrPath = FlagPath(szwName);
            CPointer<ZTERR::Error> pFirst;
            try {
                Store(ReadFlagFile(wstrPath), out);
                return;
            } catch (...) {
                pFirst.Attach(ZTSTD_TRACE_CAUGHT_TWICE(4, L"ZTFLAGS", ZTFILEFLAGS_NAME("DoRead")));
            }
            if (ZTSTDCONF::IsFileNotFound(pFirst))
                ZTERR_RethrowError(pFirst.Detach());
            // Not a missing file: perhaps a writer's rename; read again behind it.
            CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
            ZTSTD_CreateFileSemaphoreNoReadLock_Global(LockPath(), &pSem);
            ZTSTD::AutoFileSemaphore hold(pSem, true, -1);
            Store(ReadFlagFile(wstrPath), out);
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFILEFLAGS_NAME("DoRead"))
    }

    // Writes the flag file whole. Never raises.
    void DoDataWrite(const wchar_t* szwName, const void* pData, uint32_t dwSize) const {
        try {
            CheckFileFlagName(szwName);
            ZTSTD_CreatePath3(m_wstrRoot.c_str(), true);
            const std::wstring wstrTarget = FlagPath(szwName);
            // Cloud storage has no atomic rename: the flag file is rewritten in place.
            const bool bCloud = ZTSTD_IO::IsCloudPathW(wstrTarget);
            const std::wstring wstrWrite =
                bCloud ? wstrTarget : ZTSTD_PathJoin(m_wstrRoot, std::wstring(L"~") + szwName + L"~");
            CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
            ZTSTD_CreateFileSemaphoreNoReadLock_Global(LockPath(), &pSem);
            ZTSTD::AutoFileSemaphore hold(pSem, false, -1);
            try {
                CPointer<ZTSTD::File> pFile =
                    ZTSTD::FileCreate2(wstrWrite.c_str(), ZTSTD::FILE_CREATE_ALWAYS, ZTSTD::FILE_ACCESS_WRITE,
                                       ZTSTD::FILE_FLAG_SEQUENTIAL, true);
                WriteAll(pFile, pData, dwSize);
                pFile->Flush(true);
                if (bCloud)
                    pFile->Flush(true);
                pFile.Release();
                if (!bCloud)
                    ZTSTD_Rename2(wstrWrite.c_str(), wstrTarget.c_str());
            } catch (...) {
                CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTFLAGS", ZTFILEFLAGS_NAME("DoDataWrite")));
                if (!bCloud)
                    ZTSTD_Unlink3(wstrWrite.c_str(), false, true);
                ZTERR_RethrowError(pError.Detach());
            }
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTFLAGS", ZTFILEFLAGS_NAME("DoDataWrite"))
    }

private:
    static std::wstring StorageFolder(const wchar_t* szwProduct, const wchar_t* szwVersion,
                                      const wchar_t* szwSection, int nRootKind) {
        // Kinds 2 and 3 keep their flags in the node's own folder of a cluster.
        std::wstring wstrFolder =
            nRootKind > 3 ? std::wstring() : ZTSTD_GetDefaultDir(ZTSTD_GetDefaultDataPath(), nRootKind >= 2);
        wstrFolder = ZTSTD_PathJoin(ZTSTD_PathJoin(wstrFolder, szwProduct), szwVersion);
        if (szwSection && *szwSection)
            wstrFolder = ZTSTD_PathJoin(wstrFolder, szwSection);
        return wstrFolder;
    }

    std::wstring FlagPath(const wchar_t* szwName) const { return ZTSTD_PathJoin(m_wstrRoot, szwName); }
    std::wstring LockPath() const { return ZTSTD_PathJoin(m_wstrRoot, L".lock"); }

    static void Store(std::vector<char>&& vecData, std::vector<char>& vecOut) { vecOut.swap(vecData); }
    static void Store(std::vector<char>&& vecData, std::wstring& wstrOut) {
        wstrOut = ZTSTD::ConfFlags::TextOfUtf8(vecData.data(), vecData.size());
    }

    static void WriteAll(ZTSTD::File* pFile, const void* pData, uint32_t dwSize) {
        const char* p = static_cast<const char*>(pData);
        while (dwSize > 0) {
            const uint32_t dwWritten = pFile->Write(p, dwSize);
            if (dwWritten == 0)
                ZTSTD_THROW_WIN32(ERROR_WRITE_FAULT);
            p += dwWritten;
            dwSize -= dwWritten;
        }
    }

    friend class StorageBase;

    template <class TInt>
    TInt LoadInteger(const wchar_t* szwName, TInt nDefault) const {
        std::wstring wstrText;
        DoRead(szwName, wstrText);
        TInt nValue = 0;
        return ZTSTD::ConfFlags::ParseFileFlagInteger(wstrText.c_str(), nValue) ? nValue : nDefault;
    }

    template <class TInt>
    void SaveInteger(const wchar_t* szwName, TInt nValue) const {
        try {
            // Plain ASCII digits, the same in UTF-8 and in any locale.
            const std::string strText = std::to_string(nValue);
            DoDataWrite(szwName, strText.data(), static_cast<uint32_t>(strText.size()));
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTFLAGS", ZTFILEFLAGS_NAME("SaveFlag"))
    }

    void SaveBytes(const wchar_t* szwName, const void* pData, size_t nSize) const {
        DoDataWrite(szwName, pData, static_cast<uint32_t>(nSize));
    }

    void SaveText(const wchar_t* szwName, const wchar_t* szwValue) const {
        try {
            const std::string strText = ZTSTD::ConfFlags::Utf8OfText(ZTSTD_NonNullText(szwValue));
            DoDataWrite(szwName, strText.data(), static_cast<uint32_t>(strText.size()));
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTFLAGS", ZTFILEFLAGS_NAME("SaveFlag"))
    }

    const std::wstring m_wstrRoot;
};

}  // namespace

ZTSTD::ConfigFlags* ZTSTD::ConfFlags::NewFileStorage(const wchar_t* szwProduct, const wchar_t* szwVersion,
                                                     const wchar_t* szwSection, int nRootKind) {
    return new (std::nothrow) ZTSTD::RcClassImpl<FileConfigFlagsImpl>(szwProduct, szwVersion, szwSection, nRootKind);
}
