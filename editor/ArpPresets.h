// The sequencer's built-in pattern presets: 51 rows of name, stored step count, stored
// mode number and the key and velocity values of the 32 steps, kept as readable
// integers and turned into patch records the way the sequencer page reads them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Vexo.h"

struct ArpPatternRow
{
    const char* name;        // Latin-1, at most 31 bytes
    int storedSteps;         // 7, 11 and 15 are played as 8, 12 and 16 steps
    int storedMode;          // 0, 1, 2, 5 or 6; see ArpPanel's preset handler
    std::array<uint8_t, 32> keys;   // 0 rest, 1 the lowest held key, 13 an octave up, 129 tie
    std::array<uint8_t, 32> vels;   // 0..129
};

constexpr int kArpPatternCount = 51;
extern const std::array<ArpPatternRow, kArpPatternCount> arpPatternRows;

// The rows as patch records (name and the step, mode and step-count controllers; every
// other field zero), indexed by list item id - 1. Built on first use.
const std::vector<preset>& arppresets();

// What the sequencer page reads back from a record's normalised controllers.
int arpStoredStepCount(const preset& record);
int arpStoredMode(const preset& record);
int arpStepKey(const preset& record, int step);
int arpStepVel(const preset& record, int step);

// A step value 0..129 from its normalised controller value (key values are stored
// over 129 like the velocities).
int arpStepValue(float normalised);
