#include "EmbeddedTypeface.h"

#include <BinaryData.h>

class EmbeddedTypeface::ResolvingLook : public juce::LookAndFeel_V4
{
public:
    explicit ResolvingLook(const EmbeddedTypeface& faces) : faces(faces) {}

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override
    {
        if (auto face = faces.resolve(font))
            return face;
        return juce::LookAndFeel_V4::getTypefaceForFont(font);
    }

private:
    const EmbeddedTypeface& faces;
};

EmbeddedTypeface::EmbeddedTypeface()
    : regular(juce::Typeface::createSystemTypefaceFor(BinaryData::LiberationSansRegular_ttf,
                                                      (size_t) BinaryData::LiberationSansRegular_ttfSize)),
      bold(juce::Typeface::createSystemTypefaceFor(BinaryData::LiberationSansBold_ttf,
                                                   (size_t) BinaryData::LiberationSansBold_ttfSize)),
      defaultLook(std::make_unique<ResolvingLook>(*this))
{
    juce::LookAndFeel::setDefaultLookAndFeel(defaultLook.get());
    // Fonts resolved before now are cached under their names; look them up afresh.
    juce::Typeface::clearTypefaceCache();
}

EmbeddedTypeface::~EmbeddedTypeface()
{
    // The desktop holds its default look by weak reference, so it falls back to the
    // framework's own once defaultLook is gone; handing it back first tells the windows.
    // Past the GUI shutdown there is no desktop to tell (and none must be made).
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && &juce::LookAndFeel::getDefaultLookAndFeel() == defaultLook.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

juce::Typeface::Ptr EmbeddedTypeface::resolve(const juce::Font& font) const
{
    const auto name = font.getTypefaceName();
    if (name != juce::Font::getDefaultSansSerifFontName() && !name.equalsIgnoreCase("Arial"))
        return nullptr;
    return font.isBold() ? bold : regular;
}
