// Small helpers for reading back what a look drew into an image.
#pragma once

#include <cmath>
#include <cstdlib>

#include <juce_graphics/juce_graphics.h>

namespace pixelProbe
{
// A cleared ARGB image to draw into.
inline juce::Image canvas(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}

// Colours equal within tol per channel (alpha included); partly transparent colours
// round a little on their way through premultiplied pixels.
inline bool near(juce::Colour a, juce::Colour b, int tol = 2)
{
    return std::abs(a.getAlpha() - b.getAlpha()) <= tol && std::abs(a.getRed() - b.getRed()) <= tol
           && std::abs(a.getGreen() - b.getGreen()) <= tol && std::abs(a.getBlue() - b.getBlue()) <= tol;
}

// Largest alpha in the 3 x 3 block around (x, y): thin antialiased strokes spread over
// neighbouring pixels.
inline int inkAround(const juce::Image& image, int x, int y)
{
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (juce::isPositiveAndBelow(x + dx, image.getWidth()) && juce::isPositiveAndBelow(y + dy, image.getHeight()))
                best = std::max(best, (int) image.getPixelAt(x + dx, y + dy).getAlpha());
    return best;
}

// Whether two images have the same pixels inside area.
inline bool samePixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

inline juce::String describe(juce::Colour c)
{
    return c.toDisplayString(true);
}
} // namespace pixelProbe
