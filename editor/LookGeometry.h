// Sizes and shapes the looks draw with: the knob's radius and arc width, the sliding
// switch and its wave icons, the bar's thumb, the list's chevron and the arrow triangles.
// Pure functions of the sizes they are given.
#pragma once

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace lookGeometry
{
// Main knob of width w: radius 0.375 w, value arc (3 w + 1) / 56 wide.
float knobRadius(int width);
int knobArcWidth(int width);

// Switch of a toggle button h high: size s = max(0.75 h, 4), the switch rectangle, the box
// an icon is drawn in and where the text starts.
float switchSize(int height);
juce::Rectangle<float> switchBounds(int height);
juce::Rectangle<float> switchIconBox(int height);
int switchTextLeft(int height);

// The wave icon for a one-letter switch text: "S" sine, "N" saw, "~" random steps, any
// other letter a square wave.
juce::Path switchIcon(juce::juce_wchar letter, juce::Rectangle<float> box);

// Thumb of a vertical bar over (x, y, w, h) at slider position p: b = h / 5 high, at
// t = (h - b) * p / h (truncated).
juce::Rectangle<int> barThumb(int x, int y, int width, int height, float sliderPos);

// Down-chevron at the right end of a list box.
std::array<juce::Point<float>, 3> comboChevron(int width, int height);

// Play triangle inside area for text of the given font height, pointing right or left.
std::array<juce::Point<float>, 3> arrowTriangle(juce::Rectangle<float> area, float fontHeight,
                                                bool pointsRight);
} // namespace lookGeometry
