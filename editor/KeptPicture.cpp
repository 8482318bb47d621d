#include "KeptPicture.h"

#include <cmath>

void KeptPicture::forget()
{
    image = {};
    askedOnce = false;
}

juce::Image& KeptPicture::start(const Key& key)
{
    const int w = std::max(1, (int)std::ceil((float)key.width * key.scale));
    const int h = std::max(1, (int)std::ceil((float)key.height * key.scale));
    const bool opaque = key.base.isOpaque();
    image = juce::Image(opaque ? juce::Image::RGB : juce::Image::ARGB, w, h, !opaque, juce::SoftwareImageType());
    if (opaque)
        image.clear(image.getBounds(), key.base);
    kept = key;
    return image;
}

void KeptPicture::show(juce::Graphics& g, float opacity) const
{
    // The picture holds one pixel per physical pixel, so scaled back it lands on them
    // unresampled: at scale 1 this is a plain copy.
    juce::Graphics::ScopedSaveState keep(g);
    g.setOpacity(opacity);
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / kept.scale));
}

KeptComponentPicture::KeptComponentPicture(juce::Component& c) : owner(c)
{
}

void KeptComponentPicture::paint(juce::Graphics& g)
{
    const juce::Colour base = owner.isOpaque() ? juce::Colours::black : juce::Colours::transparentBlack;
    picture.paint(g, owner.getWidth(), owner.getHeight(), base, owner.getAlpha(),
                  [this](juce::Graphics& canvas, bool intoPicture) {
                      // A picture takes the drawing at full opacity; its alpha is applied when shown.
                      owner.paintEntireComponent(canvas, intoPicture);
                  });
}

bool KeptComponentPicture::invalidateAll()
{
    picture.forget();
    return true;
}

bool KeptComponentPicture::invalidate(const juce::Rectangle<int>&)
{
    // Any change inside the component redraws all of it: a picture is whole or none.
    return invalidateAll();
}

void KeptComponentPicture::releaseResources()
{
    picture.forget();
}
