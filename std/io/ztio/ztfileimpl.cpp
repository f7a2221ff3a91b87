/*
 * Wraps one Win32 file handle. Open translates the caller's codes, gets the handle and stores it
 * in m_hFile; the methods that work on the handle assert first that it is valid, and the
 * destructor closes it. A failing system call is thrown and caught within the same method, so that
 * RethrowIoError can add the file name before the caller sees the error. Read, Write, Seek and
 * SetEOF share the handle's single file position.
 */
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
constexpr char kHandleOpen[] = "m_hFile && c_invalid_fhandle_t != m_hFile";
constexpr char kHandleValid[] = "m_hFile != c_invalid_fhandle_t";
}  // namespace

FileImpl::FileImpl(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags, const wchar_t* szwName)
    : m_dwCreation(dwCreation),
      m_dwAccess(dwAccess),
      m_dwFlags(dwFlags),
      m_wstrName(szwName),
      m_wstrOpenedPath(szwName) {}

FileImpl::~FileImpl() {
    if (!m_hFile)
        return;
    // Closed by hand and not left to the member's destructor, so that the trace line below is
    // written after the close.
    m_hFile.Reset();
    ZTSTDTRC::Trace(4, L"ZTSTD", L"File closed: '%ls'", m_wstrName.c_str());
}

void FileImpl::AssertOpen(const char* szFile, int nLine) const {
    ZTSTD_ASSERT_AT(m_hFile.Get() != c_invalid_fhandle_t, kHandleValid, szFile, nLine);
}

void FileImpl::RethrowIoError(const char* szFunction, const char* szFile, int nLine) const {
    ZTSTD_IO::RethrowCaught(szFunction, 2, m_wstrName.c_str(), nullptr, szFile, nLine);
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
        // This flag goes round Win32_CreateFile: CreateFileW is called once, and its error is
        // thrown unmapped.
        if (dwFlags & FILE_FLAG_ONE_ATTEMPT) {
            // Others may read and write the file while it is open here. They cannot delete or
            // rename it, because FILE_SHARE_DELETE is not given.
            hFile = CreateFileW(m_wstrOpenedPath.c_str(), codes.dwAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, codes.dwCreation, codes.dwFlags, nullptr);
            if (hFile == INVALID_HANDLE_VALUE || !hFile)
                ZTSTD_THROW_LAST_ERROR_UNMAPPED();
        } else {
            ZTSTD_IO::CreateFileParams params;
            params.szwName = m_wstrOpenedPath.c_str();
            params.dwCreation = codes.dwCreation;
            params.dwAccess = codes.dwAccess;
            params.dwFlags = codes.dwFlags;
            params.phFile = &hFile;
            const DWORD dwError = ZTSTD_IO::Win32_CreateFile(codes.bReadOnly, params, m_wstrOpenedPath, L"");
            if (dwError != ERROR_SUCCESS)
                ZTSTD_THROW_WIN32(dwError);
        }
        // Checked before it is owned: a null result is no handle to close.
        ZTSTD_ASSERT_TEXT(hFile && c_invalid_fhandle_t != hFile, kHandleOpen);
        m_hFile.Reset(hFile);
        ZTSTDTRC::Trace(4, L"ZTSTD", L"File opened: '%ls'", m_wstrName.c_str());
    } catch (...) {
        // Whatever failed, the object is left closed, and the open check in the other methods will
        // stop later calls.
        m_hFile.Reset();
        ZTSTD_FILE_RETHROW_CAUGHT("ZTSTD::FileImpl::Open");
    }
}

// ReadFile and WriteFile take the same arguments in the same order and differ only in whether the
// buffer is const, which the template absorbs. The last argument, the OVERLAPPED pointer, is null,
// so the transfer starts at the current file position and moves it.
template <class Buffer, class Call>
uint32_t FileImpl::Transfer(Buffer pBuffer, uint32_t dwBuffer, const char* szFunction, Call call) {
    if (!pBuffer && dwBuffer != 0)
        ZTSTD_THROW_BAD_PARAM("pBuffer");
    ZTSTD_FILE_ASSERT_OPEN();
    ZTSTD_ASSERT(dwBuffer < UINT_MAX);
    // Comes after the open check, so a transfer of zero bytes still needs an open file. A null
    // buffer is accepted for it.
    if (dwBuffer == 0)
        return 0;
    try {
        DWORD dwDone = 0;
        if (!call(m_hFile.Get(), pBuffer, dwBuffer, &dwDone, nullptr))
            ZTSTD_THROW_LAST_ERROR();
        // Can be less than dwBuffer: a read of 100 bytes with 30 left returns 30, and the next one
        // returns 0, which marks the end of the file and is no error.
        return dwDone;
    } catch (...) {
        ZTSTD_FILE_RETHROW_CAUGHT(szFunction);
    }
}

uint32_t FileImpl::Read(void* pBuffer, uint32_t dwBuffer) {
    return Transfer(pBuffer, dwBuffer, "ZTSTD::FileImpl::Read", ReadFile);
}

uint32_t FileImpl::Write(const void* pBuffer, uint32_t dwBuffer) {
    return Transfer(pBuffer, dwBuffer, "ZTSTD::FileImpl::Write", WriteFile);
}

// The Ex forms answer by their result: 0xFFFFFFFF is a legal low half of a
// position or size, and a stale last error must not turn it into a failure.
uint64_t FileImpl::Seek(int64_t nDistance, uint32_t dwMethod) {
    ZTSTD_FILE_ASSERT_OPEN();
    try {
        LARGE_INTEGER liDistance;
        liDistance.QuadPart = nDistance;
        LARGE_INTEGER liPosition = {};
        // dwMethod goes through unchanged, so it takes the FILE_BEGIN, FILE_CURRENT and FILE_END
        // values. A distance of -10 with FILE_END in a file of 100 bytes gives position 90. A
        // position beyond the end is allowed and does not enlarge the file by itself, but one
        // before the start fails.
        if (!SetFilePointerEx(m_hFile.Get(), liDistance, &liPosition, dwMethod))
            ZTSTD_THROW_LAST_ERROR();
        return static_cast<uint64_t>(liPosition.QuadPart);
    } catch (...) {
        ZTSTD_FILE_RETHROW_CAUGHT("ZTSTD::FileImpl::Seek");
    }
}

uint64_t FileImpl::GetSize() {
    ZTSTD_FILE_ASSERT_OPEN();
    try {
        LARGE_INTEGER liSize = {};
        if (!GetFileSizeEx(m_hFile.Get(), &liSize))
            ZTSTD_THROW_LAST_ERROR();
        ZTSTDTRC::Trace(4, L"ZTSTD", L"%hs('%ls') return %lld", "ZTSTD::FileImpl::GetSize", m_wstrName.c_str(),
                        static_cast<long long>(liSize.QuadPart));
        return static_cast<uint64_t>(liSize.QuadPart);
    } catch (...) {
        ZTSTD_FILE_RETHROW_CAUGHT("ZTSTD::FileImpl::GetSize");
    }
}

std::wstring FileImpl::GetFileName() { return m_wstrName; }

void FileImpl::SetEOF(int64_t nSize) {
    ZTSTD_FILE_ASSERT_OPEN();
    try {
        LARGE_INTEGER liSize;
        liSize.QuadPart = nSize;
        // SetEndOfFile cuts or extends the file at the current position, so the position has to be
        // moved first. It is not put back: a caller that was at 500 when the file is cut to 200
        // goes on at 200.
        if (!SetFilePointerEx(m_hFile.Get(), liSize, nullptr, FILE_BEGIN))
            ZTSTD_THROW_LAST_ERROR();
        if (!SetEndOfFile(m_hFile.Get()))
            ZTSTD_THROW_LAST_ERROR();
    } catch (...) {
        ZTSTD_FILE_RETHROW_CAUGHT("ZTSTD::FileImpl::SetEOF");
    }
}

bool FileImpl::Flush(bool bThrow) {
    // Stands outside the try block and ignores bThrow: even a caller that asked for no exceptions
    // needs an open file.
    ZTSTD_FILE_ASSERT_OPEN();
    try {
        // Reports success without flushing. Write-through is left out in the same mode, so tests
        // do not wait for the disk.
        if (ZTSTD_IO::IsFileUnitTestMode())
            return true;
        if (FlushFileBuffers(m_hFile.Get()))
            return true;
        // The result is false only here, when the flush failed and the caller chose to get an
        // answer instead of an exception.
        if (bThrow)
            ZTSTD_THROW_LAST_ERROR();
        return false;
    } catch (...) {
        ZTSTD_FILE_RETHROW_CAUGHT("ZTSTD::FileImpl::Flush");
    }
}

}  // namespace ZTSTD
