/*
 * Builds the panel background: an 8 by 8 tile taken from the style's texture rows, and a plate
 * picture in which that texture is blended row by row with a vertical gradient.
 */
#include "PlateSurface.h"

#include "EditorStyle.h"
#include "VerticalShade.h"

namespace
{
juce::PixelARGB texturePixel(int x, int y)
{
    // Each two-row band picks a texture row and each four-pixel half picks one of its colours, so
    // the pattern repeats every 8 pixels.
    return juce::Colour(editorstyle::kTextureRows[(y & 7) / 2][(x & 7) / 4]).getPixelARGB();
}
} // namespace

juce::Image plateTexture()
{
    juce::Image texture(juce::Image::ARGB, 8, 8, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.setPixelAt(x, y, juce::Colour(texturePixel(x, y)));
    return texture;
}

juce::Image shadedPlate(juce::Rectangle<int> area, const juce::ColourGradient& shade)
{
    const int w = std::max(1, area.getWidth());
    const int h = std::max(1, area.getHeight());
    juce::Image picture(juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    const auto rows = gradientRows(shade, area.getY(), h);
    // If the gradient rows do not match the height, the picture is returned without being drawn
    // on.
    if (rows.size() != (size_t)h)
        return picture;

    juce::Image::BitmapData bits(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        // Each row has two colours, four pixels each in turn: the texture's, shaded.
        juce::PixelARGB shaded[2] = {texturePixel(0, area.getY() + y), texturePixel(4, area.getY() + y)};
        for (auto& pixel : shaded)
            pixel.blend(rows[(size_t)y]);
        for (int x = 0; x < w; ++x)
            reinterpret_cast<juce::PixelRGB*>(bits.getPixelPointer(x, y))->set(shaded[((area.getX() + x) & 7) / 4]);
    }
    return picture;
}
