// Constant tables of the reverb: primes for its line lengths, the output weights of
// its comb and feedback-network lines, and the early-reflection patterns.
#pragma once

#include <cstdint>

constexpr int kPrimeCount = 4680;        // 2 .. 45,077
constexpr int kPrimeSearchCount = 3004;  // lengths are searched among 2 .. 27,487 only

extern const int32_t nPrimes[kPrimeCount];

// Output weights of the 64 comb lines (Diffuse-1, Hall, Cathedral).
extern const float fCombGainL[64];
extern const float fCombGainR[64];
// Output weights of the 32 comb lines Room runs (the odd lines, halved index).
extern const float fChamCombGainL[32];
extern const float fChamCombGainR[32];
// Output weights of the 16 feedback-network lines (Diffuse-2).
extern const float fCombGainzL[16];
extern const float fCombGainzR[16];

// Hall and Cathedral reflections: gains and times in samples at 48 kHz.
extern const float fDlyGainsPreL[23];
extern const int32_t nDlyTimePreL[23];
extern const float fDlyGainsPreR[19];
extern const int32_t nDlyTimePreR[19];

// Room reflections: times in samples at 48 kHz from an origin of 1,599, and gains.
constexpr int32_t kRoomTimeOrigin = 1599;
extern const int32_t pd48_small_l[47];
extern const double pg48_small_l[47];
extern const int32_t pd48_small_r[47];
extern const double pg48_small_r[47];
