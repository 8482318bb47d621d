#include "VerticalShade.h"

#include <cstdint>

void fillVerticalShade(juce::Graphics& g, juce::Rectangle<int> r, const juce::ColourGradient& gradient)
{
    if (r.isEmpty())
        return;
    // The renderer samples a gradient at pixel corners, half a pixel above and left of
    // pixel centres.
    const float top = gradient.point1.y - 0.5f;
    const float bottom = gradient.point2.y - 0.5f;
    if (gradient.isRadial || !gradient.isOpaque() || gradient.point1.x != gradient.point2.x || top == bottom)
    {
        g.setGradientFill(gradient);
        g.fillRect(r);
        return;
    }

    // The renderer's colour table and its fixed-point row index (12 fraction bits), which
    // spans the table's last index.
    juce::HeapBlock<juce::PixelARGB> table;
    const int last = gradient.createLookupTable({}, table) - 1;
    constexpr int kFractionBits = 12;
    const int step = juce::roundToInt((double)((int64_t)last << kFractionBits) / (double)(bottom - top));
    const int start = juce::roundToInt(top * (float)step);
    const auto rowColour = [&](int y) {
        return table[juce::jlimit(0, last, (y * step - start) >> kFractionBits)].getInARGBMaskOrder();
    };

    for (int y = r.getY(); y < r.getBottom();)
    {
        const uint32_t colour = rowColour(y);
        int end = y + 1;
        while (end < r.getBottom() && rowColour(end) == colour)
            ++end;
        g.setColour(juce::Colour(colour));
        g.fillRect(r.getX(), y, r.getWidth(), end - y);
        y = end;
    }
}
