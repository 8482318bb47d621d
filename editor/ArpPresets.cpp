/*
 * Holds the built-in arpeggiator patterns as plain rows: a name, a stored step count, a stored
 * mode number, and rows of step keys and velocities. arppresets turns these rows, once, into
 * preset records whose controller slots carry the values the way the panel reads them. Step counts
 * are kept as a fraction of 32, step keys and velocities as a fraction of 129, and the mode as its
 * raw number. The decoding functions undo each scaling, adding a small bias before flooring so
 * float error cannot drop a value by one. The pattern panel takes record r as item r + 1 and
 * decodes each step through arpStepKey and arpStepVel.
 */
#include "ArpPresets.h"

#include <cmath>
#include <cstring>

#include "ControllerIds.h"

namespace
{
// A tie: the step holds the note before it (shown as 128 on the step knob).
constexpr uint8_t T = 129;
} // namespace

// Steps not listed are rests (0). Keys count semitones from 1 (the lowest held key):
// 8 is the fifth, 13 the octave, 25 two octaves. In "Duophonic" rows the velocity row is
// a second line of keys counted the same way. Rows with the mode number 5 play their keys
// with every velocity at 0, so their velocity values are never heard.
const std::array<ArpPatternRow, kArpPatternCount> arpPatternRows{{
    // name, stored steps, stored mode, keys, velocities
    {"User Pattern", 15, 5, {}, {}},
    {"Street Dreams", 15, 1,
     {1, 0, 1, 0, 25, 0, 1, 0, 25, 25, 1, 0, 25, 0, 1, 0},
     {95, 0, 16, 0, 74, 0, 16, 0, 119, 80, 77, 0, 98, 0, 23, 0}},
    {"Aggro Lizard", 15, 1,
     {1, 1, 13, 1, 1, 13, 1, 11, 1, 1, 13, 1, 8, 1, 11, 13},
     {127, 40, 100, 40, 127, 90, 40, 100, 127, 40, 100, 40, 110, 40, 100, 120}},
    {"Funky Findings", 15, 1,
     {1, 0, 0, 1, 0, 1, 13, 0, 0, 1, 0, 11, 13, 0, 8, 0},
     {120, 0, 0, 70, 0, 90, 110, 0, 0, 75, 0, 95, 115, 0, 60, 0}},
    {"The Odd Encounter", 15, 1,
     {1, 0, 7, 0, 2, 0, 12, T, 1, 0, 7, 0, 14, 0, 2, 0},
     {100, 0, 60, 0, 80, 0, 120, 0, 100, 0, 60, 0, 127, 0, 50, 0}},
    {"Rhythmic Rapture", 15, 1,
     {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 13, 0, 13, 0},
     {127, 60, 0, 90, 127, 0, 60, 90, 0, 127, 60, 0, 110, 0, 80, 0}},
    {"Cycling with Mr. Toad", 15, 1,
     {1, 5, 8, 13, 1, 5, 8, 13, 1, 5, 8, 13, 17, 13, 8, 5},
     {110, 70, 80, 90, 100, 70, 80, 90, 110, 70, 80, 90, 120, 90, 80, 70}},
    {"Gremlins Behind The Wheel", 15, 1,
     {1, 25, 0, 13, 0, 20, 1, 0, 25, 0, 11, 13, 0, 1, 25, 0},
     {100, 127, 0, 60, 0, 110, 50, 0, 127, 0, 70, 90, 0, 60, 127, 0}},
    {"Arcade Reveries", 15, 1,
     {1, 5, 8, 13, 8, 5, 1, 5, 8, 13, 8, 5, 1, 13, 25, 13},
     {120, 60, 70, 100, 70, 60, 110, 60, 70, 100, 70, 60, 120, 90, 127, 80}},
    {"Magic Mushroom Machine", 15, 1,
     {1, 8, 15, 22, 13, T, 0, 8, 1, 8, 15, 22, 25, T, T, 0},
     {90, 70, 80, 100, 120, 0, 0, 60, 90, 70, 80, 100, 127, 0, 0, 0}},
    {"Hedgehog Stampede", 15, 1,
     {1, 0, 1, 1, 1, 0, 1, 1, 13, 0, 13, 13, 8, 0, 11, 11},
     {127, 0, 60, 80, 127, 0, 60, 80, 127, 0, 60, 80, 110, 0, 70, 90}},
    {"Cosmic Stardust", 15, 1,
     {25, 0, 20, 0, 32, 0, 25, 0, 37, T, T, 0, 32, 0, 20, 0},
     {80, 0, 60, 0, 100, 0, 70, 0, 127, 0, 0, 0, 90, 0, 50, 0}},
    {"Psychedelic Pathway", 15, 1,
     {1, 2, 3, 0, 8, 7, 6, 0, 13, 14, 15, T, 11, 0, 8, 0},
     {100, 70, 90, 0, 110, 70, 90, 0, 120, 80, 100, 0, 90, 0, 70, 0}},
    {"Duophonic Discovery ", 15, 1,
     {1, 13, 1, 13, 8, 20, 8, 20, 6, 18, 6, 18, 8, 20, 11, 23},
     {120, 70, 100, 70, 120, 70, 100, 70, 120, 70, 100, 70, 120, 70, 100, 90}},
    {"Arcade Tactics ", 15, 1,
     {1, 0, 13, 0, 1, 13, 0, 13, 4, 0, 16, 0, 6, 18, 8, 20},
     {127, 0, 90, 0, 110, 90, 0, 80, 127, 0, 90, 0, 110, 90, 100, 120}},
    {"Rhythmic Rodents ", 15, 1,
     {1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1},
     {127, 50, 70, 0, 110, 50, 0, 90, 127, 0, 50, 90, 0, 110, 50, 70}},
    {"Pied Piper's Spell", 15, 1,
     {13, 15, 17, 20, 22, T, 20, 17, 15, T, 13, 0, 10, T, 13, 0},
     {90, 70, 80, 100, 120, 0, 90, 70, 100, 0, 80, 0, 70, 0, 100, 0}},
    {"Navigating The Unknown", 15, 1,
     {1, 0, 0, 7, 0, 0, 12, 0, 0, 3, 0, 0, 10, 0, 0, 0},
     {110, 0, 0, 70, 0, 0, 127, 0, 0, 60, 0, 0, 90, 0, 0, 0}},
    {"Street Sharks", 15, 1,
     {1, 1, 0, 13, 1, 0, 11, 0, 1, 1, 0, 13, 8, 0, 6, 0},
     {127, 60, 0, 100, 80, 0, 110, 0, 127, 60, 0, 100, 90, 0, 70, 0}},
    {"Follow the Piper's Path", 15, 1,
     {13, T, 15, 17, 20, T, 17, 15, 13, T, 12, 10, 8, T, T, 0},
     {100, 0, 70, 80, 120, 0, 80, 70, 100, 0, 70, 60, 90, 0, 0, 0}},
    {"Mushroom Mayhem", 15, 1,
     {1, 25, 4, 20, 8, 15, 1, 25, 11, 22, 4, 20, 13, T, 0, 0},
     {120, 80, 100, 70, 110, 90, 120, 80, 127, 80, 100, 70, 127, 0, 0, 0}},
    {"Speedway Showdown", 15, 1,
     {1, 1, 1, 1, 1, 1, 1, 1, 6, 6, 6, 6, 8, 8, 11, 13},
     {127, 60, 90, 60, 127, 60, 90, 60, 127, 60, 90, 60, 127, 90, 110, 127}},
    {"Realm Of Mystery", 15, 1,
     {1, T, 4, T, 8, T, 7, T, 1, T, 4, T, 12, T, 11, 0},
     {90, 0, 70, 0, 110, 0, 80, 0, 90, 0, 70, 0, 120, 0, 100, 0}},
    {"Ultimate Power-up", 15, 1,
     {1, 5, 8, 13, 3, 7, 10, 15, 5, 9, 12, 17, 13, 17, 20, 25},
     {40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 110, 120, 127}},
    {"Echoes From The Music Box", 15, 1,
     {25, 20, 17, 20, 25, 0, 24, 0, 22, 17, 13, 17, 22, 0, 20, 0},
     {100, 60, 70, 60, 110, 0, 80, 0, 100, 60, 70, 60, 110, 0, 80, 0}},
    {"Secrets Unveiled", 15, 1,
     {1, 0, 8, 0, 4, 0, 11, 0, 13, 0, 16, T, 20, T, T, 0},
     {70, 0, 80, 0, 90, 0, 100, 0, 110, 0, 120, 0, 127, 0, 0, 0}},
    {"Wonkadelic Mindrave", 15, 1,
     {1, 13, 2, 14, 1, 25, 0, 13, 3, 15, 1, 13, 8, 20, 11, 23},
     {127, 60, 110, 60, 127, 100, 0, 70, 120, 60, 110, 60, 127, 80, 110, 90}},
    {"Chatterbox", 15, 1,
     {13, 13, 0, 13, 13, 0, 15, 13, 13, 13, 0, 11, 13, 0, 13, 0},
     {110, 60, 0, 80, 100, 0, 120, 60, 110, 60, 0, 90, 100, 0, 70, 0}},
    {"Chicken Teriyaki", 15, 1,
     {1, 0, 13, 1, 0, 13, 0, 1, 11, 0, 1, 13, 0, 8, 0, 0},
     {120, 0, 80, 100, 0, 90, 0, 110, 100, 0, 70, 120, 0, 90, 0, 0}},
    {"Hoverboard Syndicate", 15, 1,
     {1, 8, 13, 8, 1, 8, 13, 8, 4, 11, 16, 11, 6, 13, 18, 13},
     {127, 70, 100, 70, 120, 70, 100, 70, 127, 70, 100, 70, 120, 80, 110, 80}},
    {"Street Teams", 15, 1,
     {1, 0, 1, 13, 0, 1, 0, 11, 1, 0, 1, 13, 0, 8, 11, 0},
     {127, 0, 70, 110, 0, 90, 0, 100, 127, 0, 70, 110, 0, 90, 100, 0}},
    // Bass lines in eighths.
    {"Bass Roller 1", 7, 5, {1, 0, 1, 0, 13, 0, 13, 0}, {5, 0, 0, 0, 16, 0, 24, 14}},
    {"Bass Roller 2", 7, 5, {1, 1, 13, 1, 1, 13, 11, 13}, {}},
    // Two lines at once: the key row and, in the velocity row, a second line above it.
    {"Duo 1", 7, 6, {1, 0, 1, 0, 8, 0, 1, 0}, {25, 0, 20, 0, 23, 0, 20, 0}},
    {"Duo 2", 15, 6,
     {8, T, T, T, T, T, T, T, T, T, T, T, 3, 4, 5, 7},
     {27, 0, 23, 0, 22, 0, 20, 0, 27, 0, 23, 0, 22, 0, 20, 0}},
    {"Duo 3", 32, 6,
     {1, T, T, T, 0, 0, 1, 0, 4, T, T, T, 0, 0, 4, 0,
      6, T, T, T, 0, 0, 6, 0, 8, T, 6, T, 4, T, 3, 0},
     {13, 16, 20, 16, 25, 20, 16, 20, 16, 20, 23, 20, 28, 23, 20, 23,
      18, 22, 25, 22, 30, 25, 22, 25, 20, 23, 27, 23, 32, T, T, 0}},
    {"Duo 4", 32, 6,
     {1, 0, 1, 0, 1, 0, 1, 0, 9, 0, 9, 0, 9, 0, 9, 0,
      6, 0, 6, 0, 6, 0, 6, 0, 8, 0, 8, 0, 8, 0, 8, 0},
     {20, T, T, T, 18, T, 17, T, 21, T, T, T, 20, T, 18, T,
      18, T, T, T, 17, T, 15, T, 20, T, T, T, T, T, T, 0}},
    {"Duo 5", 16, 6,
     {1, 0, 13, 0, 1, 0, 13, 0, 11, 0, 23, 0, 8, 0, 20, 0},
     {20, 17, 20, 25, 20, 17, 20, 25, 18, 15, 18, 23, 15, 13, 15, 20}},
    {"Harp-ish", 32, 2,
     {1, 3, 5, 6, 8, 10, 12, 13, T, T, T, T, T, 0, 0, 0,
      13, 12, 10, 8, 6, 5, 3, 1, T, T, T, T, T, 0, 0, 0},
     {}},
    // Riffs, played with the held key's own velocity.
    {"Riff 1", 32, 5,
     {1, 0, 1, 13, 0, 1, 11, 0, 1, 0, 1, 8, 0, 11, 13, 0,
      1, 0, 1, 13, 0, 1, 11, 0, 6, 0, 6, 8, 0, 4, 3, 0},
     {}},
    {"Riff 2", 15, 5, {1, 1, 4, 0, 1, 6, 0, 7, 8, 0, 7, 6, 4, 0, 1, 0}, {}},
    {"Riff 3", 11, 5, {1, 0, 13, 1, 0, 11, 1, 0, 8, 0, 6, 4}, {}},
    // Chord hits: the key row and the second line strike together and rest together.
    {"Stabs 1", 15, 6,
     {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
     {8, 0, 0, 8, 0, 0, 8, 0, 0, 0, 8, 0, 8, 0, 0, 0}},
    {"Stabs 2", 16, 6,
     {1, 0, 1, 0, 0, 1, 0, 0, 6, 0, 6, 0, 0, 8, 0, 0},
     {13, 0, 13, 0, 0, 13, 0, 0, 11, 0, 11, 0, 0, 13, 0, 0}},
    {"Stabs 3", 15, 6,
     {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 6, 0},
     {0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 8, 0, 0, 0, 11, 0}},
    // The held key jumping between octaves.
    {"Octaver 1", 15, 5, {1, 13, 1, 13, 1, 13, 1, 13, 1, 13, 1, 13, 1, 13, 1, 13}, {}},
    {"Octaver 2", 15, 5, {1, 1, 13, 13, 1, 1, 13, 13, 1, 1, 13, 13, 1, 13, 25, 13}, {}},
    {"Octaver 3", 15, 5, {1, 13, 25, 13, 1, 13, 25, 13, 1, 13, 25, 37, 25, 13, 1, 0}, {}},
    {"Skippy", 15, 5, {1, 0, 13, 1, 0, 13, 1, 0, 8, 0, 20, 8, 0, 20, 13, 0}, {}},
    // Velocity shapes for the "Arp Vel" modulation source.
    {"Vel Echo", 8, 0, {1, 0, 1, 0, 13, 0, 13, 0}, {129, 0, 30, 0, 129, 0, 30, 0}},
    {"Vel Rise", 16, 0,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128}},
}};

const std::vector<preset>& arppresets()
{
    // A function-local static: the lambda runs on the first call only, and every later call
    // returns the same vector. Row order is kept, so record r comes from row r.
    static const std::vector<preset> records = [] {
        std::vector<preset> out(arpPatternRows.size());
        for (size_t r = 0; r < arpPatternRows.size(); ++r)
        {
            const ArpPatternRow& row = arpPatternRows[r];
            preset& p = out[r];
            // Zeroing the whole record first leaves every controller the rows do not set at 0.
            // strncpy with one byte less than the field never writes the last byte, so the name
            // always ends in a zero byte and a longer name is cut one byte short of the field.
            std::memset(&p, 0, sizeof(p));
            std::strncpy(p.name, row.name, sizeof(p.name) - 1);
            // Fraction of 32: a stored 15 becomes 0.46875, 7 becomes 0.21875 and 32 becomes 1.0.
            p.controllers[ctl::kArpSteps] = (float)row.storedSteps / 32.0f;
            // The mode number is kept as it is, not normalised.
            p.controllers[ctl::kArpMode] = (float)row.storedMode;
            for (int i = 0; i < ctl::kArpStepCount; ++i)
            {
                // Each step is divided by 129, so the tie value 129 maps to exactly 1.0 and a rest
                // to 0. Example: key 13 is stored as about 0.10078, and arpStepValue gives
                // floor(129 × 0.10078 + 0.001) = 13.
                p.controllers[ctl::kArpStepKeys + i] = (float)row.keys[(size_t)i] / 129.0f;
                // Velocities scale the same way. The 129 used as a velocity in "Vel Echo" is
                // stored as 1.0, decodes to 129, and the panel's 0..128 velocity knob shows it as
                // 128.
                p.controllers[ctl::kArpStepVels + i] = (float)row.vels[(size_t)i] / 129.0f;
            }
        }
        return out;
    }();
    return records;
}

int arpStoredStepCount(const preset& record)
{
    // Multiplies back by 32. The 0.001 bias keeps a product that lands a hair under a whole number
    // from flooring one short. The results in the rows are 7, 8, 11, 15, 16 and 32, and the panel
    // plays 7, 11 and 15 one step longer.
    return (int)std::floor(32.0f * record.controllers[ctl::kArpSteps] + 0.001f);
}

int arpStoredMode(const preset& record)
{
    // The mode is stored unscaled, so only a tiny bias is needed to keep 5.0 from flooring to 4 if
    // it reads back as 4.99999. These are the stored numbers 0, 1, 2, 5 and 6, not the panel's
    // mode items.
    return (int)std::floor(record.controllers[ctl::kArpMode] + 0.0001f);
}

int arpStepValue(float normalised)
{
    // Inverse of the /129 scaling for step keys and velocities: 1.0 gives 129 (the tie), 0 gives
    // 0, and 128/129 gives 128. Nothing is clamped here; the step knobs' 0..128 range caps what
    // the panel shows.
    return (int)std::floor(129.0f * normalised + 0.001f);
}

int arpStepKey(const preset& record, int step)
{
    // The key of step lives at ctl::kArpStepKeys + step. The panel passes steps 0..31 from its
    // loop over kSteps.
    return arpStepValue(record.controllers[ctl::kArpStepKeys + step]);
}

int arpStepVel(const preset& record, int step)
{
    // Same layout as the keys, starting at ctl::kArpStepVels. In rows with stored mode 6 this
    // value is the second line's key, counted from 1 like the key row.
    return arpStepValue(record.controllers[ctl::kArpStepVels + step]);
}
