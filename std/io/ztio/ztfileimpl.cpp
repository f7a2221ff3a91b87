#include "std/io/ztio/ztfileimpl.h"

#include <climits>

#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/io/ztcloudpath.h"
#include "std/io/ztio/ztiorethrow.h"
#include "std/io/ztioretry.h"
#include "std/trc/trace.h"

namespace ZTSTD {

namespace {
constexpr char c_szHandleOpen[] = "m_hFile && c_invalid_fhandle_t != m_hFile";
constexpr char c_szHandleValid[] = "m_hFile != c_invalid_fhandle_t";

[[noreturn]] void RaiseMapped(DWORD dwError, int nLine) { ZTSTD_ThrowLastErrorCode(dwError, __FILE__, nLine, true); }
}  // namespace

FileImpl::FileImpl(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags, const wchar_t* szwName)
    : m_dwCreation(dwCreation),
      m_dwAccess(dwAccess),
      m_dwFlags(dwFlags),
      m_wstrName(szwName),
      m_wstrOpenedPath(szwName) {}

FileImpl::~FileImpl() {
    if (!m_hFile.IsValid())
        return;
    m_hFile.Reset();
    ZTSTDTRC::Trace(4, L"ZTSTD", L"File closed: '%ls'", m_wstrName.c_str());
}

void FileImpl::AssertOpen(int nLine) const {
    ZTSTD_Assert(m_hFile.Get() != c_invalid_fhandle_t, c_szHandleValid, __FILE__, nLine);
}

void FileImpl::RethrowIoError(const char* szFunction, int nLine) const {
    ZTSTD_IO::RethrowCaught(szFunction, 2, m_wstrName.c_str(), nullptr, __FILE__, nLine);
}

void FileImpl::Open(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags, bool bCloudCheck) {
    try {
        // A cloud path would be redirected to its working copy here; with no
        // cloud patterns every path is opened as it is.
        if (bCloudCheck && ZTSTD_IO::IsCloudStorageTest())
            ZTSTD_IO::IsCloudPath(m_wstrName.c_str());

        const Win32FileCodes codes =
            TranslateFileCodes(dwCreation, dwAccess, dwFlags, ZTSTD_IO::IsFileUnitTestMode());
        HANDLE hFile = c_invalid_fhandle_t;
        if (dwFlags & FILE_FLAG_ONE_ATTEMPT) {
            hFile = CreateFileW(m_wstrOpenedPath.c_str(), codes.dwAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, codes.dwCreation, codes.dwFlags, nullptr);
            if (hFile == INVALID_HANDLE_VALUE || !hFile)
                ZTSTD_ThrowLastErrorCode(GetLastError(), __FILE__, __LINE__, false);
        } else {
            ZTSTD_IO::CreateFileParams params;
            params.szwName = m_wstrOpenedPath.c_str();
            params.dwCreation = codes.dwCreation;
            params.dwAccess = codes.dwAccess;
            params.dwFlags = codes.dwFlags;
            params.phFile = &hFile;
            const DWORD dwError = ZTSTD_IO::Win32_CreateFile(codes.bReadOnly, params, m_wstrOpenedPath, L"");
            if (dwError != ERROR_SUCCESS)
                RaiseMapped(dwError, __LINE__);
        }
        m_hFile.Reset(hFile);
        ZTSTD_Assert(m_hFile.Get() && c_invalid_fhandle_t != m_hFile.Get(), c_szHandleOpen, __FILE__, __LINE__);
        ZTSTDTRC::Trace(4, L"ZTSTD", L"File opened: '%ls'", m_wstrName.c_str());
    } catch (...) {
        m_hFile.Reset();
        ZTSTD_IO::RethrowCaught("ZTSTD::FileImpl::Open", 2, m_wstrName.c_str(), nullptr, __FILE__, __LINE__);
    }
}

uint32_t FileImpl::Read(void* pBuffer, uint32_t dwBuffer) {
    if (!pBuffer && dwBuffer != 0)
        ZTSTD_ThrowBadParameter(__FILE__, __LINE__, "pBuffer");
    AssertOpen(__LINE__);
    ZTSTD_Assert(dwBuffer < UINT_MAX, "dwBuffer < UINT_MAX", __FILE__, __LINE__);
    if (dwBuffer == 0)
        return 0;
    try {
        DWORD dwRead = 0;
        if (!ReadFile(m_hFile.Get(), pBuffer, dwBuffer, &dwRead, nullptr))
            RaiseMapped(GetLastError(), __LINE__);
        return dwRead;
    } catch (...) {
        RethrowIoError("ZTSTD::FileImpl::Read", __LINE__);
    }
}

uint32_t FileImpl::Write(const void* pBuffer, uint32_t dwBuffer) {
    if (!pBuffer && dwBuffer != 0)
        ZTSTD_ThrowBadParameter(__FILE__, __LINE__, "pBuffer");
    AssertOpen(__LINE__);
    ZTSTD_Assert(dwBuffer < UINT_MAX, "dwBuffer < UINT_MAX", __FILE__, __LINE__);
    if (dwBuffer == 0)
        return 0;
    try {
        DWORD dwWritten = 0;
        if (!WriteFile(m_hFile.Get(), pBuffer, dwBuffer, &dwWritten, nullptr))
            RaiseMapped(GetLastError(), __LINE__);
        return dwWritten;
    } catch (...) {
        RethrowIoError("ZTSTD::FileImpl::Write", __LINE__);
    }
}

// The Ex forms answer by their result: 0xFFFFFFFF is a legal low half of a
// position or size, and a stale last error must not turn it into a failure.
uint64_t FileImpl::Seek(int64_t nDistance, uint32_t dwMethod) {
    AssertOpen(__LINE__);
    try {
        LARGE_INTEGER liDistance;
        liDistance.QuadPart = nDistance;
        LARGE_INTEGER liPosition = {};
        if (!SetFilePointerEx(m_hFile.Get(), liDistance, &liPosition, dwMethod))
            RaiseMapped(GetLastError(), __LINE__);
        return static_cast<uint64_t>(liPosition.QuadPart);
    } catch (...) {
        RethrowIoError("ZTSTD::FileImpl::Seek", __LINE__);
    }
}

uint64_t FileImpl::GetSize() {
    AssertOpen(__LINE__);
    try {
        LARGE_INTEGER liSize = {};
        if (!GetFileSizeEx(m_hFile.Get(), &liSize))
            RaiseMapped(GetLastError(), __LINE__);
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs('%ls') return %lld", "ZTSTD::FileImpl::GetSize", m_wstrName.c_str(),
                        static_cast<long long>(liSize.QuadPart));
        return static_cast<uint64_t>(liSize.QuadPart);
    } catch (...) {
        RethrowIoError("ZTSTD::FileImpl::GetSize", __LINE__);
    }
}

std::wstring FileImpl::GetFileName() { return m_wstrName; }

void FileImpl::SetEOF(int64_t nSize) {
    AssertOpen(__LINE__);
    try {
        LARGE_INTEGER liSize;
        liSize.QuadPart = nSize;
        if (!SetFilePointerEx(m_hFile.Get(), liSize, nullptr, FILE_BEGIN))
            RaiseMapped(GetLastError(), __LINE__);
        if (!SetEndOfFile(m_hFile.Get()))
            RaiseMapped(GetLastError(), __LINE__);
    } catch (...) {
        RethrowIoError("ZTSTD::FileImpl::SetEOF", __LINE__);
    }
}

bool FileImpl::Flush(bool bThrow) {
    AssertOpen(__LINE__);
    try {
        if (ZTSTD_IO::IsFileUnitTestMode())
            return true;
        if (FlushFileBuffers(m_hFile.Get()))
            return true;
        if (bThrow)
            RaiseMapped(GetLastError(), __LINE__);
        return false;
    } catch (...) {
        RethrowIoError("ZTSTD::FileImpl::Flush", __LINE__);
    }
}

}  // namespace ZTSTD
