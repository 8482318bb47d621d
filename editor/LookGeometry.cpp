/*
 * Computes drawing geometry from raw sizes: knob radius and arc width, the toggle switch's
 * rectangle, icon box and text start, wave icon paths, a bar thumb, a list chevron and arrow
 * triangles. Each function is stateless, and the switch helpers all derive from switchSize, so
 * they scale together.
 */
#include "LookGeometry.h"

#include <algorithm>

namespace lookGeometry
{
float knobRadius(int width)
{
    return 0.375f * (float) width;
}

int knobArcWidth(int width)
{
    // Integer division rounds down: width 56 gives 169 / 56 = 3, and width 100 gives 301 / 56 = 5.
    return (3 * width + 1) / 56;
}

float switchSize(int height)
{
    // The 4-pixel floor keeps a tiny button's switch from collapsing; h = 20 gives 15.
    return std::max(0.75f * (float) height, 4.0f);
}

juce::Rectangle<float> switchBounds(int height)
{
    const float s = switchSize(height);
    const float cy = (float) height / 2.0f;
    // For h = 20, s = 15 and cy = 10, giving x 1.5, y 4, width 15 and height 12, centred
    // vertically.
    return {0.1f * s, cy - 0.4f * s, s, 0.8f * s};
}

juce::Rectangle<float> switchIconBox(int height)
{
    const float s = switchSize(height);
    const float cy = (float) height / 2.0f;
    // Begins at 1.6 s, past the switch's right edge at 1.1 s, and is 0.7 s tall around the
    // vertical centre.
    return {1.6f * s, cy - 0.35f * s, s, 0.7f * s};
}

int switchTextLeft(int height)
{
    return juce::roundToInt(1.3f * switchSize(height));
}

juce::Path switchIcon(juce::juce_wchar letter, juce::Rectangle<float> box)
{
    const float x = box.getX(), w = box.getWidth(), h = box.getHeight();
    const float top = box.getY(), bottom = box.getBottom(), mid = box.getCentreY();
    juce::Path p;

    switch (letter)
    {
        case 'S':
        {
            // Two half-ellipses, each its own sub-path: over the top, then under the bottom.
            const float pi = juce::MathConstants<float>::pi;
            p.addCentredArc(x + w / 4.0f, mid, w / 4.0f, h / 2.0f, 0.0f, -pi / 2.0f, pi / 2.0f, true);
            p.addCentredArc(x + 3.0f * w / 4.0f, mid, w / 4.0f, h / 2.0f, 0.0f, pi / 2.0f,
                            3.0f * pi / 2.0f, true);
            break;
        }
        case 'N':
            p.startNewSubPath(x, bottom);
            p.lineTo(x, top);
            p.lineTo(x + w, bottom);
            p.lineTo(x + w, top);
            break;
        case '~':
        {
            // Eight points spaced w / 7 apart, so the first sits at x and the last at x + w; each
            // height is a fraction of the box measured up from its bottom.
            static const float heights[8] = {0.5f, 0.1f, 0.9f, 0.4f, 0.6f, 0.0f, 0.4f, 0.51f};
            for (int i = 0; i < 8; ++i)
            {
                const juce::Point<float> pt(x + (float) i * w / 7.0f, bottom - heights[i] * h);
                if (i == 0)
                    p.startNewSubPath(pt);
                else
                    p.lineTo(pt);
            }
            break;
        }
        default:
            // Square wave: up the left edge, across half the top, down the middle, along the
            // bottom half, then up the right edge.
            p.startNewSubPath(x, bottom);
            p.lineTo(x, top);
            p.lineTo(x + w / 2.0f, top);
            p.lineTo(x + w / 2.0f, bottom);
            p.lineTo(x + w, bottom);
            p.lineTo(x + w, top);
            break;
    }
    return p;
}

juce::Rectangle<int> barThumb(int x, int y, int width, int height, float sliderPos)
{
    const int b = std::max(height / 5, 0);
    if (height <= 0)   // no room for a thumb; avoids dividing by the height
        return {x, y, width, 0};
    // Scales the position into the room left once the thumb is taken: h = 50 and p = 25 give b =
    // 10 and t = (int)(40 * 25 / 50) = 20.
    const int t = (int) ((float) (height - b) * sliderPos / (float) height);
    return {x, t, width, b};
}

std::array<juce::Point<float>, 3> comboChevron(int width, int height)
{
    // For height 20: s = 4 and y0 = 6, so the points are (w - 12, 10), (w - 8, 14) and (w - 4,
    // 10).
    const int s = std::max(height / 5, 1);
    const int y0 = (height - 2 * s) / 2;
    return {{{(float) (width - 3 * s), (float) (y0 + s)},
             {(float) (width - 2 * s), (float) (y0 + 2 * s)},
             {(float) (width - s), (float) (y0 + s)}}};
}

std::array<juce::Point<float>, 3> arrowTriangle(juce::Rectangle<float> area, float fontHeight,
                                                bool pointsRight)
{
    // Insets the area by a sixth of the font height horizontally and a third vertically before
    // placing the triangle's three points.
    const auto r = area.reduced(fontHeight / 6.0f, fontHeight / 3.0f);
    if (pointsRight)
        return {{r.getTopLeft(), r.getBottomLeft(), {r.getRight(), r.getCentreY()}}};
    return {{r.getTopRight(), r.getBottomRight(), {r.getX(), r.getCentreY()}}};
}
} // namespace lookGeometry
