// The controller id space and the constant tables that belong to it.
#pragma once

#include <cstdint>

struct CtlInf
{
    char name[36];       // display name, at most 35 characters
    int32_t stepCount;   // integer step = (int)(stepCount * value), single precision
};

constexpr int kControllerCount = 386;   // catalogue entries 0..385
constexpr int kPatchControllers = 337;  // 0..336 are stored in a patch
constexpr int kControllerSlots = 512;   // ids that can be recorded

extern const CtlInf g_CtlInf[kControllerCount];

// Modulation source choice index (0..23) -> engine source id.
extern const int32_t allsrc[24];
// Modulation destination choice index (0..31) -> engine destination code.
extern const int32_t alldest[32];
// Tempo-sync note lengths in 64ths of a whole note (16 = a quarter note).
extern const double lengths[27];
