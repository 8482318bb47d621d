/*
 * Caches knob pictures by width and height: a hit returns the stored image; a miss evicts the
 * oldest once kKeptSizes are held, draws a new one with drawFace and appends it. A returned
 * reference lasts only until the next miss.
 */
#include "KnobFaces.h"

const juce::Image& KnobFaces::get(int width, int height, juce::Rectangle<int> area,
                                  const std::function<void(juce::Graphics&)>& drawFace)
{
    for (const auto& face : faces)
        if (face.width == width && face.height == height)
            return face.image;

    if (faces.size() >= kKeptSizes)
        faces.erase(faces.begin());
    // Sizes are clamped to at least 1 by 1, so an empty area still yields a valid image.
    juce::Image image(juce::Image::ARGB, std::max(1, area.getWidth()), std::max(1, area.getHeight()), true,
                      juce::SoftwareImageType());
    {
        juce::Graphics canvas(image);
        canvas.setOrigin(-area.getPosition());
        drawFace(canvas);
    }
    faces.push_back({width, height, image});
    return faces.back().image;
}
