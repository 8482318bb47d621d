// The textured plate behind the publisher's logo: an 8 x 8 texture tiled from the
// window's origin, darkened from the top by a translucent vertical shade.
#pragma once

#include <juce_graphics/juce_graphics.h>

// The texture's tile.
juce::Image plateTexture();

// The plate's pixels over area (window coordinates) as the renderer gives them when it
// fills the tiled texture and then the shade: an opaque picture to copy. The shade must
// be a linear vertical gradient.
juce::Image shadedPlate(juce::Rectangle<int> area, const juce::ColourGradient& shade);
