// The built-in "Init Patch" record.
#include <cstring>

#include "Vexo.h"

namespace
{
struct InitValue
{
    int first, last;   // controller id range, inclusive
    float value;
};

// The non-zero controllers of "Init Patch"; every other controller is 0.
// 128, 160 and 192 lie above 1 on purpose: they are stored and sent as they are.
constexpr InitValue kInitValues[] = {
    {1, 2, 0.5f},              // Osc 1 Coarse, Fine
    {6, 7, 0.5f},              // Osc 2 Coarse, Fine
    {16, 16, 0.5f},            // Osc Common PW
    {19, 19, 0.505f},          // Amp Decay
    {20, 20, 1.0f},            // Amp Sustain
    {23, 23, 0.495f},          // Filter Decay
    {24, 24, 1.0f},            // Filter Sustain
    {28, 28, 1.0f},            // Filter Cutoff
    {31, 31, 0.5f},            // Filter Offset
    {33, 33, 0.6666667f},      // LFO 1 Shape
    {42, 42, 0.6666667f},      // LFO 2 Shape
    {51, 51, 0.6666667f},      // LFO 3 Shape
    {34, 35, 0.5f},            // LFO 1 Rate, Skew
    {43, 44, 0.5f},            // LFO 2 Rate, Skew
    {52, 53, 0.5f},            // LFO 3 Rate, Skew
    {58, 58, 0.5f},            // Mod Decay
    {71, 71, 0.65f},           // Arp Rate
    {72, 73, 0.5f},            // Arp Length, Swing
    {74, 74, 0.365001f},       // Volume
    {81, 81, 0.505f},          // FX Phaser Freq
    {83, 83, 1.0f},            // FX Phaser Amt
    {86, 86, 0.505f},          // FX Delay Colour
    {88, 89, 0.5f},            // FX Delay Amt, Rate-L
    {90, 90, 0.515f},          // FX Delay Rate-R
    {92, 92, 0.51f},           // FX Reverb Damp
    {93, 93, 0.58f},           // FX Reverb Decay
    {94, 94, 0.505f},          // FX Reverb Amt
    {98, 98, 1.0f},            // FX Dist Colour
    {99, 99, 0.5f},            // FX Dist Drive
    {100, 100, 1.0f},          // FX Dist Amt
    {102, 105, 0.5f},          // FX EQ-1 Freq, Q, Gain, reserved
    {107, 110, 0.5f},          // FX EQ-2 Freq, Q, Gain, reserved
    {114, 114, 1.0f},          // Arp Sync
    {128, 128, 1.000001f},     // ModSrc1
    {160, 160, 1.000001f},     // ModAmt1
    {161, 191, 0.5f},          // the other mod amounts
    {192, 192, 3.000001f},     // ModDst1
    {256, 256, 0.007815f},     // Arp1
    {258, 258, 0.007815f},     // Arp3
    {260, 260, 0.007815f},     // Arp5
    {262, 262, 0.01f},         // Arp7
    {288, 288, 0.5f},          // ArpFinger1
    {320, 320, 0.230003f},     // Arp Steps
    {321, 321, 0.140001f},     // Poly
};

preset makeInitPatch()
{
    preset p;
    std::memset(&p, 0, sizeof(p));
    std::strcpy(p.name, "Init Patch");
    for (const auto& entry : kInitValues)
        for (int id = entry.first; id <= entry.last; ++id)
            p.controllers[id] = entry.value;
    return p;
}
} // namespace

const preset initpatch = makeInitPatch();
