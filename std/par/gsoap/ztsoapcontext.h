// One SOAP context of the XML form for one call, and blocks in its memory.
#pragma once

#include <cstddef>

#include "std/base/ztnoncopyable.h"
#include "stdsoap2.h"

namespace ZTPAR {

// Holds a context made on the runtime's private heap, set up for the XML
// form: its namespace table, plain XML without an HTTP header on input,
// nesting bounded so that hostile input cannot exhaust the stack. Releasing
// it has the runtime free everything the context made, then the context.
class CSoapContext : ZTSTD::NonCopyable {
public:
    // "ZTSTD" 1183 when the context cannot be made.
    CSoapContext();
    ~CSoapContext();

    struct soap* Get() const { return m_pSoap; }
    // Set by the context's ignore hook when a "data" element was dropped:
    // its type is unknown, undeclared or missing.
    bool DroppedData() const { return m_bDroppedData; }

private:
    static int IgnoreElement(struct soap* soap, const char* szTag);

    struct soap* m_pSoap;
    bool m_bDroppedData = false;
};

class Allocator {
public:
    virtual void* Alloc(size_t nSize) = 0;

protected:
    ~Allocator() = default;
};

// Blocks freed with the context; none to be had: "ZTSTD" 1183.
class CAllocator final : public Allocator {
public:
    explicit CAllocator(struct soap* soap) : m_pSoap(soap) {}
    void* Alloc(size_t nSize) override;

private:
    struct soap* m_pSoap;
};

}  // namespace ZTPAR
