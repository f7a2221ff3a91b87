// Writing and reading containers through memory streams, and building the
// values the tables of these tests use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unit/par/par_fixture.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"

using Bytes = std::vector<uint8_t>;

inline Bytes Serialize(ZTPAR::Params* pParams, uint32_t dwFlags = ZTPAR_SF_BINARY, uint32_t* pCrc = nullptr,
                       int nBufferSize = -1) {
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat format{12, 1, dwFlags};
    ZTPAR_SerializeToStream(&stream, &format, pParams, pCrc, nBufferSize);
    Bytes bytes(stream.GetLength());
    stream.CopyTo(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

inline ZTSTD::CPointer<ZTPAR::Params> Deserialize(const Bytes& bytes, uint32_t* pCrc = nullptr) {
    ZTSTD::CPointer<ZTPAR::Params> pParams;
    uint32_t dwFlags = 0;
    ZTPAR_DeserializeFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &dwFlags, &pParams, pCrc);
    return pParams;
}

// The code of the framework error a read raises, 0 when it succeeds.
inline int ReadCode(const Bytes& bytes) {
    return RaisedBy([&] { Deserialize(bytes); }).nCode;
}

inline ZTSTD::CPointer<ZTPAR::Params> One(const wchar_t* szwName, ZTPAR::Value* pValue) {
    ZTSTD::CPointer<ZTPAR::Params> p = NewParams();
    p->AddValue(szwName, pValue);
    return p;
}

// The marker and a header of version 1 with the binary flag.
inline Bytes Header(uint32_t dwFlags = ZTPAR_SF_BINARY) {
    const char szMarker[] = "<!--ZTPARBIN -->";
    Bytes bytes(szMarker, szMarker + 16);
    for (uint32_t n : {28u, 1u, dwFlags})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    return bytes;
}

inline void Append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

inline Bytes U32(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
}

// A header and a root container of one entry "v" whose value record follows.
inline Bytes OneEntry(const Bytes& record) {
    Bytes bytes = Header();
    Append(bytes, {1, 0, 0, 0, 1, 0, 0, 0, 'v', 0});
    Append(bytes, record);
    return bytes;
}
