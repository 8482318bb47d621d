/*
 * Computes the colour the renderer gives each row of a linear vertical gradient, so an opaque one
 * can be painted as a few solid strips instead of a per-pixel gradient fill. fillVerticalShade
 * checks the gradient, gets the colours of exactly its rows, then merges runs of equal rows.
 */
#include "VerticalShade.h"

#include <cstdint>

bool hasGradientRows(const juce::ColourGradient& gradient)
{
    return !gradient.isRadial && gradient.getNumColours() >= 2 && gradient.point1.x == gradient.point2.x
           && gradient.point1.y != gradient.point2.y;
}

std::vector<juce::PixelARGB> gradientRows(const juce::ColourGradient& gradient, int firstRow, int rows)
{
    std::vector<juce::PixelARGB> colours;
    if (rows <= 0 || !hasGradientRows(gradient))
        return colours;

    // The renderer samples a gradient at pixel corners, half a pixel above pixel centres.
    const float top = gradient.point1.y - 0.5f;
    const float bottom = gradient.point2.y - 0.5f;

    // Its colour table and fixed-point row index (12 fraction bits), which spans the
    // table's last index.
    juce::HeapBlock<juce::PixelARGB> table;
    const int last = gradient.createLookupTable({}, table) - 1;
    constexpr int kFractionBits = 12;
    // This is the fixed-point row count per table step. For a 256-entry table (last 255) from y 0
    // to 64, step = 255 * 4096 / 64 = 16320 and start = -0.5 * 16320 = -8160. Row 0 then maps to
    // (0 + 8160) >> 12 = 1.
    const int step = juce::roundToInt((double)((int64_t)last << kFractionBits) / (double)(bottom - top));
    const int start = juce::roundToInt(top * (float)step);

    colours.reserve((size_t)rows);
    for (int y = firstRow; y < firstRow + rows; ++y)
        colours.push_back(table[juce::jlimit(0, last, (y * step - start) >> kFractionBits)]);
    return colours;
}

void fillVerticalShade(juce::Graphics& g, juce::Rectangle<int> r, const juce::ColourGradient& gradient)
{
    if (r.isEmpty())
        return;
    if (!gradient.isOpaque() || !hasGradientRows(gradient))
    {
        g.setGradientFill(gradient);
        g.fillRect(r);
        return;
    }

    const auto rows = gradientRows(gradient, r.getY(), r.getHeight());
    for (int i = 0; i < r.getHeight();)
    {
        const uint32_t colour = rows[(size_t)i].getInARGBMaskOrder();
        int end = i + 1;
        // Extends the run while the next row has the same packed colour, so rows A, A, B become
        // strips of height 2 and 1.
        while (end < r.getHeight() && rows[(size_t)end].getInARGBMaskOrder() == colour)
            ++end;
        g.setColour(juce::Colour(colour));
        g.fillRect(r.getX(), r.getY() + i, r.getWidth(), end - i);
        i = end;
    }
}
