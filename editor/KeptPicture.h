// Drawing kept as a picture between paints, so that a repaint copies pixels instead of
// building gradients, paths and text again, and a repaint of a small dirty area copies
// only that area.
//
// A picture is made only once the same drawing has been asked for twice at one size with
// nothing changed in between. Drawing that changes at every paint (a window being
// resized, a knob fading in) goes straight to the target and costs what it would cost
// without a picture.
#pragma once

#include <cmath>

#include <juce_gui_basics/juce_gui_basics.h>

class KeptPicture
{
public:
    KeptPicture() = default;

    // Draws into g what draw(canvas, intoPicture) paints over (0, 0, width, height).
    // With an opaque base the drawing covers every pixel, as an opaque component's does;
    // its picture is then opaque (filled with base first) and copies onto any target
    // without blending. A transparent base keeps a picture with transparency that is
    // blended onto the target. A picture is shown at the given opacity; drawing straight
    // to g (intoPicture false) applies any opacity itself.
    template <typename Draw>
    void paint(juce::Graphics& g, int width, int height, juce::Colour base, float opacity, Draw&& draw)
    {
        if (width <= 0 || height <= 0)
            return;
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (scale != std::floor(scale))
        {
            // At a fractional scale the drawing need not start on a physical pixel, and a
            // picture would be shown resampled, blurred by half a pixel: draw it outright.
            forget();
            draw(g, false);
            return;
        }
        const Key key{width, height, scale, base};
        if (!(image.isValid() && kept == key))
        {
            if (!(askedOnce && asked == key))
            {
                askedOnce = true;
                asked = key;
                image = {};
                draw(g, false);
                return;
            }
            juce::Graphics canvas(start(key));
            canvas.addTransform(juce::AffineTransform::scale(scale));
            draw(canvas, true);
        }
        show(g, opacity);
    }

    // The drawing has changed: the next paint draws it anew.
    void forget();

    bool holdsPicture() const { return image.isValid(); }

private:
    struct Key
    {
        int width = 0;
        int height = 0;
        float scale = 0.0f;
        juce::Colour base;
        bool operator==(const Key& other) const
        {
            return width == other.width && height == other.height && scale == other.scale && base == other.base;
        }
    };

    juce::Image& start(const Key& key);
    void show(juce::Graphics& g, float opacity) const;

    juce::Image image;
    Key kept;
    Key asked;
    bool askedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KeptPicture)
};

// A component's whole drawing (its children included) kept as a KeptPicture. Any repaint
// of the component or of a child forgets it.
class KeptComponentPicture : public juce::CachedComponentImage
{
public:
    explicit KeptComponentPicture(juce::Component& owner);

    void paint(juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    bool holdsPicture() const { return picture.holdsPicture(); }

private:
    juce::Component& owner;
    KeptPicture picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KeptComponentPicture)
};
