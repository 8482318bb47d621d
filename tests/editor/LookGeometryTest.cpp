// Sizes and shapes the looks are drawn with.
#include <gtest/gtest.h>

#include "LookGeometry.h"

namespace
{
TEST(LookGeometry, KnobRadiusAndArcWidth)
{
    const struct { int width; float radius; int arc; } cases[] = {
        {112, 42.0f, 6},   // (3 * 112 + 1) / 56 = 337 / 56
        {56, 21.0f, 3},
        {62, 23.25f, 3},   // the editor's large knob at 840 x 610
        {50, 18.75f, 2},   // and its small knob
        {18, 6.75f, 0},
        {0, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(lookGeometry::knobRadius(c.width), c.radius) << c.width;
        EXPECT_EQ(lookGeometry::knobArcWidth(c.width), c.arc) << c.width;
    }
}

TEST(LookGeometry, ComboChevron)
{
    // A box 19 high: s = 3, y0 = (19 - 6) / 2 = 6.
    const auto p = lookGeometry::comboChevron(80, 19);
    EXPECT_EQ(p[0], juce::Point<float>(71.0f, 9.0f));
    EXPECT_EQ(p[1], juce::Point<float>(74.0f, 12.0f));
    EXPECT_EQ(p[2], juce::Point<float>(77.0f, 9.0f));

    // Below 5 pixels s stays 1; y0 truncates toward zero.
    const auto low = lookGeometry::comboChevron(10, 3);
    EXPECT_EQ(low[0], juce::Point<float>(7.0f, 1.0f));
    EXPECT_EQ(low[1], juce::Point<float>(8.0f, 2.0f));
    EXPECT_EQ(low[2], juce::Point<float>(9.0f, 1.0f));
}

TEST(LookGeometry, ArrowTriangles)
{
    // Font height 12: inset 2 left and right, 4 top and bottom.
    const juce::Rectangle<float> area(10.0f, 20.0f, 30.0f, 24.0f);
    const auto right = lookGeometry::arrowTriangle(area, 12.0f, true);
    EXPECT_EQ(right[0], juce::Point<float>(12.0f, 24.0f));
    EXPECT_EQ(right[1], juce::Point<float>(12.0f, 40.0f));
    EXPECT_EQ(right[2], juce::Point<float>(38.0f, 32.0f));
    const auto left = lookGeometry::arrowTriangle(area, 12.0f, false);
    EXPECT_EQ(left[0], juce::Point<float>(38.0f, 24.0f));
    EXPECT_EQ(left[1], juce::Point<float>(38.0f, 40.0f));
    EXPECT_EQ(left[2], juce::Point<float>(12.0f, 32.0f));
}

TEST(LookGeometry, SwitchSizes)
{
    const struct { int height; float s; int textLeft; } cases[] = {
        {20, 15.0f, 20},   // round(19.5)
        {18, 13.5f, 18},   // round(17.55)
        {6, 4.5f, 6},
        {5, 4.0f, 5},      // 0.75 * 5 is below 4
        {4, 4.0f, 5},
        {0, 4.0f, 5},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(lookGeometry::switchSize(c.height), c.s) << c.height;
        EXPECT_EQ(lookGeometry::switchTextLeft(c.height), c.textLeft) << c.height;
    }
    EXPECT_EQ(lookGeometry::switchBounds(20), juce::Rectangle<float>(1.5f, 4.0f, 15.0f, 12.0f));
    EXPECT_EQ(lookGeometry::switchIconBox(20), juce::Rectangle<float>(24.0f, 4.75f, 15.0f, 10.5f));
}

TEST(LookGeometry, BarThumb)
{
    const struct { int y, height; float pos; juce::Rectangle<int> thumb; } cases[] = {
        {0, 100, 100.0f, {3, 80, 10, 20}},   // value 0: the position is the bottom
        {0, 100, 50.0f, {3, 40, 10, 20}},
        {0, 100, 0.0f, {3, 0, 10, 20}},
        {0, 99, 33.0f, {3, 26, 10, 19}},     // 80 * 33 / 99 = 26.67, truncated
        {0, 4, 2.0f, {3, 2, 10, 0}},         // under 5 pixels: no thumb height
        {7, 0, 7.0f, {3, 7, 10, 0}},         // an empty bar: no division by its height
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookGeometry::barThumb(3, c.y, 10, c.height, c.pos), c.thumb)
            << c.height << " at " << c.pos;
}
} // namespace
