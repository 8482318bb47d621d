// Filling a rectangle with an opaque vertical gradient as runs of rows of one colour.
#pragma once

#include <juce_graphics/juce_graphics.h>

// Fills r with gradient. When the gradient is linear, vertical and opaque, every row has
// one colour: the rows are filled as solid runs with the colours the renderer's own
// gradient fill gives them, without blending every pixel. Any other gradient is filled
// the ordinary way.
void fillVerticalShade(juce::Graphics& g, juce::Rectangle<int> r, const juce::ColourGradient& gradient);
