// Read by the SOAP runtime's header before anything else (WITH_SOAPDEFS_H):
// the hooks the build rewrites the runtime to call, and every allocation of
// the runtime and of its generated serializers moved to the private heap.
// In C++ mode SOAP_MALLOC alone is not enough: objects come from SOAP_NEW and
// its family, contexts from SOAP_NEW_UNMANAGED.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <new>

struct soap;

// Stores the code as the context's error and returns it; a non-zero code is
// traced with the runtime's line and function.
int soap_set_error_traced(struct soap* soap, int nCode, int nLine, const char* szFunction);

// The runtime's socket() and accept(): their sockets are never inheritable.
SOCKET ZTSOAP_CreateSocket(int nFamily, int nType, int nProtocol);
SOCKET ZTSOAP_AcceptSocket(SOCKET sListener, struct sockaddr* pAddress, int* pnLength);

// Called by the runtime's base64 reader before each group of four digits:
// decodes at *ppOut the groups, at most nMaxGroups, that lie whole in the
// receive buffer and hold only digits and blanks; moves *ppOut and the
// buffer position past them and returns how many there were.
size_t ZTSOAP_DecodeBase64Groups(struct soap* soap, char** ppOut, size_t nMaxGroups);

// Blocks of the private heap (the general heap when there is none).
void* ZTSOAP_Malloc(size_t nSize);
void ZTSOAP_Free(void* pBlock);

namespace ZTSOAP {

// Objects on the private heap with the runtime's nothrow semantics: null when
// there is no room or the constructor throws.
template <class T>
T* New() noexcept {
    void* p = ZTSOAP_Malloc(sizeof(T));
    if (!p)
        return nullptr;
    try {
        return ::new (p) T;
    } catch (...) {
        ZTSOAP_Free(p);
        return nullptr;
    }
}

template <class T>
void Delete(T* p) noexcept {
    if (!p)
        return;
    p->~T();
    ZTSOAP_Free(p);
}

// Arrays keep their length in front of the elements; the header is as large
// as the heap's alignment, so the elements stay aligned as the heap aligns.
constexpr size_t kArrayHeader = 2 * sizeof(size_t);

template <class T>
T* NewArray(size_t nCount) noexcept {
    if (nCount > (SIZE_MAX - kArrayHeader) / sizeof(T))
        return nullptr;
    auto* pBlock = static_cast<unsigned char*>(ZTSOAP_Malloc(kArrayHeader + nCount * sizeof(T)));
    if (!pBlock)
        return nullptr;
    *reinterpret_cast<size_t*>(pBlock) = nCount;
    T* pFirst = reinterpret_cast<T*>(pBlock + kArrayHeader);
    size_t nMade = 0;
    try {
        for (; nMade < nCount; ++nMade)
            ::new (static_cast<void*>(pFirst + nMade)) T;
    } catch (...) {
        while (nMade > 0)
            pFirst[--nMade].~T();
        ZTSOAP_Free(pBlock);
        return nullptr;
    }
    return pFirst;
}

template <class T>
void DeleteArray(T* pFirst) noexcept {
    if (!pFirst)
        return;
    unsigned char* pBlock = reinterpret_cast<unsigned char*>(pFirst) - kArrayHeader;
    for (size_t n = *reinterpret_cast<size_t*>(pBlock); n > 0; --n)
        pFirst[n - 1].~T();
    ZTSOAP_Free(pBlock);
}

}  // namespace ZTSOAP

#define SOAP_MALLOC(soap, size) ZTSOAP_Malloc((size))
#define SOAP_FREE(soap, ptr) ZTSOAP_Free((void*)(ptr))
#define SOAP_MALLOC_UNMANAGED(size) ZTSOAP_Malloc((size))
#define SOAP_FREE_UNMANAGED(ptr) ZTSOAP_Free((void*)(ptr))
#define SOAP_NEW(soap, type) ZTSOAP::New<type>()
#define SOAP_NEW_ARRAY(soap, type, n) ZTSOAP::NewArray<type>((n))
#define SOAP_DELETE(soap, obj, type) ZTSOAP::Delete<type>((obj))
#define SOAP_DELETE_ARRAY(soap, obj, type) ZTSOAP::DeleteArray<type>((obj))
#define SOAP_NEW_UNMANAGED(soap) ZTSOAP::New<soap>()
#define SOAP_DELETE_UNMANAGED(soap) ZTSOAP::Delete((soap))
