/*
 * Loads parameters from a file or a memory block by wrapping either one in a read stream and
 * passing it to the common stream deserializer. The flags it reports are copied to the caller only
 * once it has returned normally.
 */
#include "std/err/errapi.h"
#include "std/io/ztfile.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"

namespace ZTPAR {

CFileReadStream::CFileReadStream(ZTSTD::File* pFile) : m_pFile(pFile) {
    if (m_pFile)
        m_pFile->AddRef();
}

CFileReadStream::~CFileReadStream() {
    if (m_pFile)
        m_pFile->Release();
}

uint32_t CFileReadStream::Read(void* pBuffer, uint32_t nSize) { return m_pFile->Read(pBuffer, nSize); }

// There is no memory block to hand out, so the content has to come through Read.
bool CFileReadStream::GetBuffer(const void**, uint32_t*) { return false; }

}  // namespace ZTPAR

void ZTPAR_DeserializeFromFile(const wchar_t* szwPath, uint32_t* pdwFlags, ZTPAR::Params** ppParams) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    ZTSTD::CPointer<ZTSTD::File> pFile;
    ZTSTD_OpenFileReadStream(szwPath ? szwPath : L"", &pFile);
    ZTPAR::CFileReadStream stream(pFile);
    // The stream took its own reference, which now alone keeps the file open.
    pFile.Release();
    const uint64_t nFileSize = stream.GetFile()->GetSize();
    // Sizes beyond 32 bits are capped, so a 5 GB file gives the hint UINT32_MAX.
    const uint32_t nHint = nFileSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(nFileSize);
    ZTPAR::SerFormat format{sizeof(ZTPAR::SerFormat), 1, 0};
    ZTPAR_DeserializeFromStream(&stream, 0, &format, ppParams, nullptr, nHint);
    if (pdwFlags)
        *pdwFlags = format.dwFlags;
}

void ZTPAR_DeserializeFromMemory(const void* pData, uint32_t nSize, uint32_t* pdwFlags, ZTPAR::Params** ppParams,
                                 uint32_t* pCrc) {
    ZTSTD_CHECK_OUT_PARAM(ppParams);
    if (pCrc)
        *pCrc = 0;
    // Empty input is no error: nothing is parsed, the checksum is 0 and the caller's flags stay as
    // they were.
    if (!pData || nSize == 0)
        return;
    ZTPAR::CMemoryReadStream stream(pData, nSize);
    ZTPAR::SerFormat format{sizeof(ZTPAR::SerFormat), 1, pdwFlags ? *pdwFlags : 0};
    ZTPAR_DeserializeFromStream(&stream, 0, &format, ppParams, pCrc, nSize);
    if (pdwFlags)
        *pdwFlags = format.dwFlags;
}
