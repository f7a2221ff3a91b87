// Monotonic millisecond counters since system start.
#pragma once

#include <cstdint>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"

namespace ZTSTD {

// Not reference-counted: the process holds exactly one.
class TickCount {
public:
    virtual ~TickCount() = default;
    virtual uint64_t GetTickCount64() = 0;
    virtual uint32_t GetTickCount32() = 0;
};

// Over the system's own 64-bit counter.
class TickCountNewWinImpl final : public TickCount {
public:
    typedef unsigned long long(__stdcall* Query64)();
    explicit TickCountNewWinImpl(Query64 pQuery) : m_pQuery(pQuery) {}
    uint64_t GetTickCount64() override { return m_pQuery(); }
    uint32_t GetTickCount32() override { return static_cast<uint32_t>(m_pQuery()); }

private:
    Query64 m_pQuery;
};

// Counts the wraps of the 32-bit counter; it must be asked at least once
// every 49.7 days.
class TickCountOldWinImpl final : public TickCount {
public:
    typedef unsigned long(__stdcall* Query32)();
    explicit TickCountOldWinImpl(Query32 pQuery = nullptr);
    uint64_t GetTickCount64() override;
    uint32_t GetTickCount32() override;

private:
    Query32 m_pQuery;
    uint32_t m_nWraps = 0;
    uint32_t m_nLast = 0;
    CPointer<CriticalSection> m_pLock;
};

}  // namespace ZTSTD

// Start-up and shut-down steps of the process tick source: the first start
// makes it, and it is kept to the end of the process (threads outside the
// framework's lifetime may still be reading it).
void ZTSTD_CreateTickSource();
void ZTSTD_DestroyTickSource();

// Through the process tick source (the system counter before it exists).
uint64_t ZTSTD_GetTickCount64();
uint32_t ZTSTD_GetTickCount32();

// The high-resolution counter's frequency, read once at process start; 0
// when the system has none.
int64_t ZTSTD_GetPerfFrequency();
