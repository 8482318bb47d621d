// Pictures of the main knob's body, face and rim. They depend on nothing but the knob's
// size, so one picture per size is drawn once and copied into every knob of that size.
#pragma once

#include <functional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

class KnobFaces
{
public:
    KnobFaces() = default;

    // The picture for knobs of that size, covering area (in the knob's own coordinates).
    // The first time, drawFace draws it onto a canvas whose origin is the knob's.
    const juce::Image& get(int width, int height, juce::Rectangle<int> area,
                           const std::function<void(juce::Graphics&)>& drawFace);

    // Sizes kept at once: a resize drag passes through many sizes.
    static constexpr size_t kKeptSizes = 4;

private:
    struct Face
    {
        int width;
        int height;
        juce::Image image;
    };
    std::vector<Face> faces;   // the most recently made last

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KnobFaces)
};
