// The text an LFO rate knob shows: a note length while the LFO follows the tempo,
// otherwise its frequency.
#pragma once

#include <string>

// Labels of the 27 tempo-synced periods, parallel to the engine's note-length table; a
// star marks the dotted value, T the triplet.
extern const char ddlengths[27][16];

// Text of the rate at normalised value x (the value the engine receives): the note
// length of index (int)(x * 26.001) clamped to 0..26 when synced, otherwise
// 0.1 * e^(6.9077554 x) formatted "%.1f Hz". x is taken within 0..1.
std::string lfoRateText(float x, bool synced);
