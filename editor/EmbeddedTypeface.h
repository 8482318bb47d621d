// The editor's typeface: Liberation Sans, regular and bold, carried in the binary data so
// that text looks and measures the same on every machine whatever fonts are installed.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

// Shared by the look-and-feels (through a juce::SharedResourcePointer). While one exists,
// the framework's default look-and-feel -- through which juce::Font finds every typeface,
// whatever component draws the text -- is a plain version-4 look that resolves "Arial"
// and the default sans-serif face to the embedded faces.
class EmbeddedTypeface
{
public:
    EmbeddedTypeface();
    ~EmbeddedTypeface();

    // The embedded face for a font named "Arial" or the default sans-serif name (bold for a
    // bold font); nullptr for any other name.
    juce::Typeface::Ptr resolve(const juce::Font& font) const;

    const juce::Typeface::Ptr regular;
    const juce::Typeface::Ptr bold;

private:
    class ResolvingLook;
    std::unique_ptr<ResolvingLook> defaultLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EmbeddedTypeface)
};
