// The process's shared random generator (MT19937) and bounded draws.
#pragma once

#include <cstdint>

// Seeds the generator the way the framework start-up does: seconds since
// 1970 plus thread id times tick count, in 32-bit arithmetic.
void ZTSTD_SeedRandomGenerator();
// Seeds with a given value (for a reproducible sequence).
void ZTSTD_SeedRandomGenerator(uint32_t nSeed);

uint32_t ZTSTD_Random32();

// Uniform in [a, b]; a > b raises "ZTSTD" 1198.
int ZTSTD_RandomInRange(int a, int b);
