// The stored forms of the parameter container: the streams they pass
// through, the format block, and the entry points that write and read them.
#pragma once

#include <cstdint>

#include "std/par/ztparams.h"

namespace ZTPAR {

// The creator owns a stream; failures are raised.
class WriteStream {
public:
    virtual ~WriteStream() = default;
    virtual void Write(const void* pData, uint32_t nSize) = 0;
};

class ReadStream {
public:
    virtual ~ReadStream() = default;
    // Fewer bytes than asked only at the end of the input.
    virtual uint32_t Read(void* pBuffer, uint32_t nSize) = 0;
    // True, with the whole input, when it is one block in memory.
    virtual bool GetBuffer(const void** ppData, uint32_t* pnSize) = 0;
};

struct SerFormat {
    uint32_t nSize;
    uint32_t nVersion;
    uint32_t dwFlags;
};

}  // namespace ZTPAR

inline constexpr uint32_t ZTPAR_SF_BINARY = 0x1;
inline constexpr uint32_t ZTPAR_SF_COMPRESS = 0x00020000;
inline constexpr uint32_t ZTPAR_SF_BEST_COMPRESSION = 0x00040000;
inline constexpr uint32_t ZTPAR_SF_SENSITIVE = 0x00080000;

// Writes pParams (null: the null container) in the form pFormat asks for.
// pFs may be null when pCrc is given: then only the CRC-32 of the
// uncompressed bytes is computed. nBufferSize -1 means 65536.
void ZTPAR_SerializeToStream(ZTPAR::WriteStream* pFs, const ZTPAR::SerFormat* pFormat, ZTPAR::Params* pParams,
                             uint32_t* pCrc, int nBufferSize);
void ZTPAR_SerializeToStream(ZTPAR::WriteStream* pFs, const ZTPAR::SerFormat* pFormat, ZTPAR::Params* pParams,
                             uint32_t* pCrc);

// Reads one container of either form, compressed or not. dwOptions bit 0:
// equal string values of this read share one object. nSizeHint is the
// number of bytes the stream holds (0: unknown); it sizes the read buffer
// and bounds the counts. *ppParams stays null for the null container.
void ZTPAR_DeserializeFromStream(ZTPAR::ReadStream* pFs, uint32_t dwOptions, ZTPAR::SerFormat* pFormat,
                                 ZTPAR::Params** ppParams, uint32_t* pCrc, uint32_t nSizeHint);

// A container from a file; *pdwFlags gets the flags of a binary header
// (0 for the XML form).
void ZTPAR_DeserializeFromFile(const wchar_t* szwPath, uint32_t* pdwFlags, ZTPAR::Params** ppParams);
// A container from a block of memory; null data or size 0 reads nothing and
// leaves the flags as they are. *pCrc, when asked, is 0 for no input.
void ZTPAR_DeserializeFromMemory(const void* pData, uint32_t nSize, uint32_t* pdwFlags, ZTPAR::Params** ppParams,
                                 uint32_t* pCrc);
