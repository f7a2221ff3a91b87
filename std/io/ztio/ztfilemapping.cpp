#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztio/ztfileimpl.h"
#include "std/io/ztio/ztiohandle.h"

namespace ZTSTD {

// Holds its own mapping handle and view, so it outlives the file object.
// Destruction unmaps the view, then closes the handle; either failing stops
// the process.
class CFileMapping final : public ZTBaseImpl<FileMapping> {
public:
    CFileMapping(uint64_t nSize, ZTSTD_IO::KernelHandle&& hMapping, void* pView)
        : m_nSize(nSize), m_hMapping(std::move(hMapping)), m_pView(pView) {}

    void* GetDataPtr() override { return m_pView.Get(); }
    uint64_t GetDataSize() override { return m_nSize; }

private:
    uint64_t m_nSize;
    ZTSTD_IO::KernelHandle m_hMapping;
    ZTSTD_IO::MappedView m_pView;
};

void FileImpl::Map(uint32_t dwAccess, uint64_t nOffset, uint32_t nSize, FileMapping** ppMapping) {
    ZTSTD_CHECK_OUT_PARAM(ppMapping);
    AssertOpen(__LINE__);
    DWORD dwProtect = 0;
    DWORD dwViewAccess = 0;
    switch (dwAccess) {
        case MAP_READ: dwProtect = PAGE_READONLY; dwViewAccess = FILE_MAP_READ; break;
        case MAP_WRITE: dwProtect = PAGE_READWRITE; dwViewAccess = FILE_MAP_WRITE; break;
        case MAP_COPY: dwProtect = PAGE_WRITECOPY; dwViewAccess = FILE_MAP_COPY; break;
        default: ZTSTD_ThrowBadParameter(__FILE__, __LINE__, "dwAccess");
    }

    // Declared so that the mapping handle is closed before the view goes.
    ZTSTD_IO::IoHandle<ZTSTD_IO::ViewOnErrorTraits> pView;
    ZTSTD_IO::KernelHandle hMapping;
    try {
        const uint64_t nMaximum = nOffset + nSize;
        hMapping.Reset(CreateFileMappingW(m_hFile.Get(), nullptr, dwProtect, static_cast<DWORD>(nMaximum >> 32),
                                          static_cast<DWORD>(nMaximum), nullptr));
        if (!hMapping.IsValid())
            ZTSTD_ThrowLastErrorCode(GetLastError(), __FILE__, __LINE__, true);
        pView.Reset(MapViewOfFile(hMapping.Get(), dwViewAccess, static_cast<DWORD>(nOffset >> 32),
                                  static_cast<DWORD>(nOffset), nSize));
        if (!pView.IsValid())
            ZTSTD_ThrowLastErrorCode(GetLastError(), __FILE__, __LINE__, false);
        *ppMapping = new CFileMapping(nSize, std::move(hMapping), pView.Get());
        pView.Detach();
    } catch (...) {
        ZTERR::Error* pError = ZTERR_ConvertCaughtException(__FILE__, __LINE__);
        ZTERR_TraceCaughtError(5, pError, L"ZTSTD", __FILE__, __LINE__, "ZTSTD::FileImpl::Map");
        hMapping.Reset();
        pView.Reset();
        ZTERR_RethrowError(pError);
        throw;
    }
}

}  // namespace ZTSTD
