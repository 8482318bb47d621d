// Integer intervals and the six helpers every editor page cuts its area with. Pure
// functions: no state, no rounding other than truncating integer division.
#pragma once

#include <cstdint>
#include <vector>

#include <juce_graphics/juce_graphics.h>

struct span
{
    int32_t start;
    int32_t end;   // exclusive
};

using spans = std::vector<span>;

// n parts of almost equal length covering s; boundaries from the running product, so
// the last part ends exactly at s.end.
spans fromSplit(span s, int n);
// n parts of exactly equal length, centred in s (the smaller half of the rest before).
spans fromSplitWithEqualHeights(span s, int n);
// One part per weight, lengths in proportion; adjacent parts share their boundary.
spans fromProportionalSplit(span s, const std::vector<int>& weights);
// Every span shrunk by m in total: m/2 from the start, the rest from the end.
spans withMargin(const spans& input, int m);
// Rectangles row by row: columns give x and width, rows y and height.
std::vector<juce::Rectangle<int>> GridLayoutWithWidthsAndHeights(const spans& columns, const spans& rows);
// The same rectangles column by column.
std::vector<juce::Rectangle<int>> GridLayoutWithWidthsAndHeightsVertical(const spans& columns, const spans& rows);
