// Vertical gradients row by row: every row of a linear vertical gradient has one colour.
#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

// The colours (premultiplied) that the renderer's own gradient fill gives rows firstRow,
// firstRow + 1, ... of a linear vertical gradient drawn without a transform.
std::vector<juce::PixelARGB> gradientRows(const juce::ColourGradient& gradient, int firstRow, int rows);

// Whether gradientRows describes the gradient: linear, vertical and not flat.
bool hasGradientRows(const juce::ColourGradient& gradient);

// Fills r with gradient. When the gradient is opaque and has rows, they are filled as
// solid runs with the renderer's colours (exactly its colours without a transform; under
// a moved origin or a scale a row may take its neighbour's, one step away), without
// blending every pixel. Any other gradient is filled the ordinary way.
void fillVerticalShade(juce::Graphics& g, juce::Rectangle<int> r, const juce::ColourGradient& gradient);
