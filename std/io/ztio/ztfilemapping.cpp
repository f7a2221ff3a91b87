#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/io/ztio/ztfileimpl.h"

namespace ZTSTD {

// Holds its own mapping handle and view, so it outlives the file object.
// Destruction unmaps the view, then closes the handle; either failing stops
// the process.
class CFileMapping final : public ZTBaseImpl<FileMapping> {
public:
    CFileMapping(uint64_t nSize, UniqueHandleFailFast&& hMapping, void* pView)
        : m_nSize(nSize), m_hMapping(std::move(hMapping)), m_pView(pView) {}

    void* GetDataPtr() override { return m_pView.Get(); }
    uint64_t GetDataSize() override { return m_nSize; }

private:
    uint64_t m_nSize;
    UniqueHandleFailFast m_hMapping;
    UniqueViewFailFast m_pView;
};

void FileImpl::Map(uint32_t dwAccess, uint64_t nOffset, uint32_t nSize, FileMapping** ppMapping) {
    ZTSTD_CHECK_OUT_PARAM(ppMapping);
    ZTSTD_FILE_ASSERT_OPEN();
    DWORD dwProtect = 0;
    DWORD dwViewAccess = 0;
    switch (dwAccess) {
        case MAP_READ: dwProtect = PAGE_READONLY; dwViewAccess = FILE_MAP_READ; break;
        case MAP_WRITE: dwProtect = PAGE_READWRITE; dwViewAccess = FILE_MAP_WRITE; break;
        case MAP_COPY: dwProtect = PAGE_WRITECOPY; dwViewAccess = FILE_MAP_COPY; break;
        default: ZTSTD_THROW_BAD_PARAM("dwAccess");
    }

    // Declared so that the mapping handle is closed before the view goes. A
    // view dropped on this error path may fail to unmap: the error being
    // raised matters more.
    UniqueView pView;
    UniqueHandleFailFast hMapping;
    try {
        const uint64_t nMaximum = nOffset + nSize;
        hMapping.Reset(CreateFileMappingW(m_hFile.Get(), nullptr, dwProtect, static_cast<DWORD>(nMaximum >> 32),
                                          static_cast<DWORD>(nMaximum), nullptr));
        if (!hMapping)
            ZTSTD_THROW_LAST_ERROR();
        pView.Reset(MapViewOfFile(hMapping.Get(), dwViewAccess, static_cast<DWORD>(nOffset >> 32),
                                  static_cast<DWORD>(nOffset), nSize));
        if (!pView)
            ZTSTD_THROW_LAST_ERROR_UNMAPPED();
        *ppMapping = new CFileMapping(nSize, std::move(hMapping), pView.Get());
        pView.Release();
    } catch (...) {
        ZTERR::Error* pError = ZTERR_CONVERT_CAUGHT();
        ZTERR_TRACE_CAUGHT(5, pError, L"ZTSTD", "ZTSTD::FileImpl::Map");
        hMapping.Reset();
        pView.Reset();
        ZTERR_RethrowError(pError);
        throw;
    }
}

}  // namespace ZTSTD
