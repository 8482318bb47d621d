/*
 * Checks fillVerticalShade against the renderer's own gradient fill. For the gradients it handles,
 * the pixels must match exactly, and for the rest it must still draw what an ordinary fill draws.
 * Each case is drawn both ways into its own cleared canvas and the whole canvases are compared, so
 * stray pixels outside the rectangle also count.
 */
#include <gtest/gtest.h>

#include "PixelProbe.h"
#include "VerticalShade.h"

namespace
{
// point1 and point2 share x = 0, so the colour changes only with y; each stop is a position and an
// ARGB value.
juce::ColourGradient verticalGradient(float top, float bottom, std::initializer_list<std::pair<double, uint32_t>> stops)
{
    juce::ColourGradient gradient;
    gradient.point1 = {0.0f, top};
    gradient.point2 = {0.0f, bottom};
    for (const auto& [position, colour] : stops)
        gradient.addColour(position, juce::Colour(colour));
    return gradient;
}

juce::Image filledBy(bool runs, juce::Rectangle<int> r, const juce::ColourGradient& gradient, juce::Point<int> origin)
{
    // 120 x 700 holds the largest case under the larger origin: 9 + 7 + 80 = 96 wide and 31 + 20 +
    // 600 = 651 tall.
    auto image = pixelProbe::canvas(120, 700);
    juce::Graphics g(image);
    // The origin moves the rectangle and the gradient alike, so both ways draw in the same shifted
    // coordinates.
    g.setOrigin(origin);
    if (runs)
        fillVerticalShade(g, r, gradient);
    else
    {
        g.setGradientFill(gradient);
        g.fillRect(r);
    }
    return image;
}
} // namespace

// Runs of solid rows must give exactly the pixels of the renderer's gradient fill, for
// short and tall rectangles, several stops, a gradient reaching past the rectangle and
// a shifted origin.
TEST(VerticalShade, SamePixelsAsTheGradientFill)
{
    const struct
    {
        juce::Rectangle<int> r;
        juce::ColourGradient gradient;
    } cases[] = {
        {{3, 10, 50, 40}, verticalGradient(10, 50, {{0.0, 0xff2e2e2e}, {0.5, 0xff2a2a2a}, {1.0, 0xff262626}})},
        {{0, 0, 100, 3}, verticalGradient(0, 3, {{0.0, 0xff2e2e2e}, {0.5, 0xff2a2a2a}, {1.0, 0xff262626}})},
        {{7, 20, 80, 600}, verticalGradient(20, 620, {{0.0, 0xff000000}, {0.3, 0xffff8000}, {1.0, 0xff00ffff}})},
        {{5, 100, 60, 90}, verticalGradient(80, 300, {{0.0, 0xff102030}, {1.0, 0xffa0b0c0}})},
    };
    for (const auto& c : cases)
        for (const auto origin : {juce::Point<int>(0, 0), juce::Point<int>(9, 31)})
        {
            const auto expected = filledBy(false, c.r, c.gradient, origin);
            const auto actual = filledBy(true, c.r, c.gradient, origin);
            EXPECT_TRUE(pixelProbe::samePixels(expected, actual, expected.getBounds()))
                << c.r.toString() << " at origin " << origin.toString();
        }
}

// A gradient the rows cannot take (translucent, slanted, radial) is filled the ordinary way.
TEST(VerticalShade, OtherGradientsFillAsUsual)
{
    auto translucent = verticalGradient(0, 50, {{0.0, 0x80ff0000}, {1.0, 0xff0000ff}});
    auto slanted = verticalGradient(0, 50, {{0.0, 0xffff0000}, {1.0, 0xff0000ff}});
    // Moving point2 off x = 0 tilts the gradient, so the colour depends on x as well as y.
    slanted.point2.x = 40.0f;
    auto radial = verticalGradient(0, 50, {{0.0, 0xffff0000}, {1.0, 0xff0000ff}});
    radial.isRadial = true;
    for (const auto& gradient : {translucent, slanted, radial})
    {
        const juce::Rectangle<int> r(4, 4, 60, 50);
        const auto expected = filledBy(false, r, gradient, {});
        EXPECT_TRUE(pixelProbe::samePixels(expected, filledBy(true, r, gradient, {}), expected.getBounds()));
    }
}
