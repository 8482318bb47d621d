#include <gtest/gtest.h>

#include "PixelProbe.h"
#include "PlateSurface.h"

// The plate picture holds exactly the pixels of the tiled texture filled and then the
// shade filled over it, for areas starting anywhere in the texture's tile.
TEST(PlateSurface, SamePixelsAsTextureThenShade)
{
    for (const juce::Rectangle<int> area : {juce::Rectangle<int>(0, 0, 64, 40), juce::Rectangle<int>(13, 7, 301, 97),
                                             juce::Rectangle<int>(26, 26, 5, 3)})
    {
        juce::ColourGradient shade;
        shade.point1 = {0.0f, (float)area.getY()};
        shade.point2 = {0.0f, (float)area.getBottom()};
        shade.addColour(0.0, juce::Colour(0x99000000));
        shade.addColour(0.1, juce::Colour(0x55000000));
        shade.addColour(1.0, juce::Colour(0x00000000));

        auto expected = pixelProbe::canvas(area.getRight(), area.getBottom());
        {
            juce::Graphics g(expected);
            g.setTiledImageFill(plateTexture(), 0, 0, 1.0f);
            g.fillRect(area);
            g.setGradientFill(shade);
            g.fillRect(area);
        }
        const auto picture = shadedPlate(area, shade);
        ASSERT_EQ(picture.getBounds(), area.withZeroOrigin());
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                ASSERT_EQ(picture.getPixelAt(x, y), expected.getPixelAt(area.getX() + x, area.getY() + y))
                    << area.toString() << ": " << x << "," << y;
    }
}
