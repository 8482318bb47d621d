// The engine's one pseudo-random generator: range 0..2^31-1, never seeded.
// The C library's rand takes a lock; the audio thread draws from this one.
#pragma once

#include <cstdint>

namespace vexo
{
constexpr int32_t kRandMax = 0x7fffffff;

// Next number of the shared sequence, 0..2^31-1. Lock-free and allocation-free.
int32_t rand31();

// Restarts the sequence from its first number (tests only).
void rand31Restart();
} // namespace vexo
