// The editor's text is set in the embedded typeface, whatever fonts the machine has.
#include <gtest/gtest.h>

#include "EmbeddedTypeface.h"
#include "VelmoraLookAndFeel.h"

namespace
{
TEST(EmbeddedTypeface, ArialAndTheDefaultSansAreTheEmbeddedFaces)
{
    VelmoraLookAndFeel look;
    juce::SharedResourcePointer<EmbeddedTypeface> faces;
    ASSERT_NE(faces->regular, nullptr);
    ASSERT_NE(faces->bold, nullptr);
    EXPECT_EQ(faces->regular->getName(), "Liberation Sans");
    EXPECT_EQ(faces->bold->getStyle(), "Bold");

    const struct { const char* what; juce::Font font; bool bold; } cases[] = {
        {"Arial", juce::Font("Arial", 12.0f, juce::Font::plain), false},
        {"Arial bold", juce::Font("Arial", 12.0f, juce::Font::bold), true},
        {"default sans", juce::Font(12.0f), false},
        {"default sans bold", juce::Font(15.0f, juce::Font::bold), true},
        {"default font", juce::Font(), false},
    };
    for (const auto& c : cases)
    {
        // Through the framework's own lookup, which asks the default look-and-feel ...
        EXPECT_EQ(c.font.getTypefacePtr(), c.bold ? faces->bold : faces->regular) << c.what;
        // ... and through the editor's look-and-feel.
        EXPECT_EQ(look.getTypefaceForFont(c.font), c.bold ? faces->bold : faces->regular) << c.what;
    }
    EXPECT_NE(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain).getTypefacePtr(),
              faces->regular);
}

TEST(EmbeddedTypeface, TextMeasuresTheSameOnEveryMachine)
{
    // Widths measured once with the embedded Liberation Sans; another face (DejaVu Sans, the
    // usual Linux default) gives different widths.
    VelmoraLookAndFeel look1;
    VelmoraLookAndFeel2 look2;
    look2.labelFontHeight = 13.0f;

    juce::Label label;
    label.setLookAndFeel(&look2);
    EXPECT_NEAR(look2.getLabelFont(label).getStringWidthFloat("MOD MATRIX"), 73.4773, 0.01);

    juce::TextButton button;
    button.setLookAndFeel(&look2);
    EXPECT_NEAR(look2.getTextButtonFont(button, 20).getStringWidthFloat("SEQUENCER"), 90.7203, 0.01);

    // The switches' and knob names' font.
    EXPECT_NEAR(juce::Font("Arial", 12.0f, juce::Font::plain).getStringWidthFloat("Fade In"), 36.4248, 0.01);

    label.setLookAndFeel(nullptr);
    button.setLookAndFeel(nullptr);
}

TEST(EmbeddedTypeface, InstalledWhileAnyLookExists)
{
    const juce::Font arial("Arial", 12.0f, juce::Font::plain);
    juce::Typeface::Ptr first;
    {
        VelmoraLookAndFeel2 a;
        VelmoraLookAndFeel3 b;
        juce::SharedResourcePointer<EmbeddedTypeface> faces;
        first = faces->regular;
        EXPECT_EQ(juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont(arial), first);
    }
    // With every look gone the framework's own default look is back: it knows no "Arial".
    EXPECT_NE(juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont(arial), first);

    VelmoraLookAndFeel again;
    juce::SharedResourcePointer<EmbeddedTypeface> faces;
    EXPECT_EQ(juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont(arial), faces->regular);
}
} // namespace
