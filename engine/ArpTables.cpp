// The arpeggiator's per-tick key and velocity tables, built from its 32 steps.
#include <algorithm>

#include "Truncate.h"
#include "Vexo.h"

namespace
{
constexpr int kTicksPerStep = 32;
constexpr int kSteps = 32;
constexpr float kUnwritten = 1.0f;   // a key value of 128 and above changes nothing
constexpr float kNoteStepAbove = 0.00001f;
} // namespace

void Vexo::RebuildArpTables()
{
    std::fill(arpKeyTable, arpKeyTable + kArpTableSize, kUnwritten);
    std::fill(arpVelTable, arpVelTable + kArpTableSize, kUnwritten);

    // Swing moves the third step of every four by up to 24 ticks either way.
    const int swing = vexo::truncateInto(((double)arpSwing - 0.5) * 32.0 * 1.5, -24, 24);
    const int gate = std::min(31, std::max(-31, arpGate));

    for (int i = 0; i < kSteps; ++i)
    {
        // A note step starts at its step; a rest releases there moved by the gate.
        int position = kTicksPerStep * i + (i % 4 == 2 ? swing : 0);
        if (!(arpStepKeys[i] > kNoteStepAbove))
            position += gate;
        position = std::min(kArpTableSize - 1, std::max(0, position));
        arpKeyTable[position] = arpStepKeys[i];
        arpVelTable[position] = arpStepVels[i];
    }
}
