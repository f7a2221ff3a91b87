/*
 * Shares one Mersenne Twister generator across the process, with seeding and drawing both done
 * under the same global lock. A given seed repeats the same sequence, but threads that draw at the
 * same time divide it between them in no fixed order.
 */
#include "std/win32/ztrandom.h"

#include <windows.h>

#include <ctime>
#include <random>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/base/ztinitorder.h"

namespace
{
    // Guarded by the first global lock.
    std::mt19937 g_generator __attribute__((init_priority(ZTSTD_INIT_ORDER_RANDOM_GENERATOR)));

    ZTSTD::CPointer<ZTSTD::CriticalSection> GeneratorLock()
    {
        ZTSTD::CPointer<ZTSTD::CriticalSection> pLock;
        ZTSTD_GetGlobalCS1(&pLock);
        return pLock;
    }
}

void ZTSTD_SeedRandomGenerator()
{
    // The low 32 bits of the 64-bit tick count are what GetTickCount gives.
    const uint32_t nSeed = GetCurrentThreadId() * GetTickCount() + static_cast<uint32_t>(time(nullptr));
    ZTSTD_SeedRandomGenerator(nSeed);
}

void ZTSTD_SeedRandomGenerator(uint32_t nSeed)
{
    // Declared before the guard, so the pointer is released only after the lock has been left.
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = GeneratorLock();
    ZTSTD::AutoCriticalSection acs(pLock);
    g_generator.seed(nSeed);
}

uint32_t ZTSTD_Random32()
{
    const ZTSTD::CPointer<ZTSTD::CriticalSection> pLock = GeneratorLock();
    ZTSTD::AutoCriticalSection acs(pLock);
    return static_cast<uint32_t>(g_generator());
}

int ZTSTD_RandomInRange(int a, int b)
{
    ZTSTD_ASSERT(a <= b);
    // Widened to 64 bits first, as b - a can overflow an int.
    const uint64_t nSpan = static_cast<uint64_t>(static_cast<int64_t>(b) - a + 1);
    // Scales the draw to 0 through nSpan - 1. For 1 to 6 the span is 6, and a draw of 2147483648
    // gives offset 3, so 4. Even the full int range, a span of 2^32, keeps the product within 64
    // bits.
    const uint64_t nOffset = (nSpan * ZTSTD_Random32()) >> 32;
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(nOffset));
}
