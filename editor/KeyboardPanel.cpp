/*
 * The panel below the main page holds the on-screen keyboard, which is bound to the processor's
 * keyboard state, and a pitch bender and mod wheel that write through the processor. It paints a
 * flat one-pixel top line over a vertical gradient. A KeptComponentPicture keeps that drawing so
 * repaints copy pixels instead of drawing it again. resized sets the wheel column, margin and
 * keyboard from the panel's own size.
 */
#include "KeyboardPanel.h"

#include "KeptPicture.h"

#include "PluginEditor.h"
#include "Spans.h"

void BenderSlider::mouseUp(const juce::MouseEvent& event)
{
    juce::Slider::mouseUp(event);
    // Spring back to the centre; the change callback then writes 0 to the engine.
    setValue(0.0, juce::sendNotificationAsync);
}

KeyboardPanel::KeyboardPanel(VelmoraAudioProcessorEditor* e)
    : editor(e), keyboard(e->processor.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel(&editor->lookAndFeel1);
    // Opaque, the panel's kept picture gets a black base and is copied without blending.
    setOpaque(true);
    setCachedComponentImage(new KeptComponentPicture(*this));

    keyboard.setKeyWidth(22.0f);
    addAndMakeVisible(keyboard);

    // The bender runs from -1 to 1 with its centre at 0; the wheel runs from 0 to 1.
    bender.setRange(-1.0, 1.0, 0.0);
    wheel.setRange(0.0, 1.0, 0.0);
    bender.setSliderStyle(juce::Slider::LinearVertical);
    wheel.setSliderStyle(juce::Slider::LinearVertical);

    // The engine's wheel values belong to the audio thread: write through the processor.
    wheel.onValueChange = [this] { editor->processor.setModWheel(wheel.getValue()); };
    bender.onValueChange = [this] { editor->processor.setPitchBend(bender.getValue()); };

    addAndMakeVisible(bender);
    addAndMakeVisible(wheel);
}

KeyboardPanel::~KeyboardPanel()
{
    setLookAndFeel(nullptr);
}

void KeyboardPanel::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The top line is one pixel high, or none when the height is 0.
    const int t = std::min(h, 1);
    g.setColour(juce::Colour(0xff444444));
    g.fillRect(0, 0, w, t);
    // With a height of 1 the line fills the panel and no gradient is drawn.
    if (h - t <= 0)
        return;
    juce::ColourGradient gradient(juce::Colour(0xff2e2e2e), 0.0f, (float)t, juce::Colour(0xff262626), 0.0f,
                                  (float)h, false);
    gradient.addColour(0.5, juce::Colour(0xff2a2a2a));
    g.setGradientFill(gradient);
    g.fillRect(0, t, w, h - t);
}

void KeyboardPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // For a 840 x 120 panel, c = 105, e = 6, h0 = 108 and top = 10, so the keyboard sits at (111,
    // 16) and is 723 wide and 98 high.
    const int c = std::min(W / 8, W);   // the wheel column
    const int e = H / 20;               // the margin
    const int h0 = std::max(H - 2 * e, 0);
    const int top = std::min(h0 / 10, h0);

    keyboard.setBounds(c + e, e + top, std::max(W - c - 2 * e, 0), h0 - top);

    // The wheel column is divided by the weights 2, 1, 1, 1, 2, and the bender and wheel take
    // cells 1 and 3.
    const spans columns = fromProportionalSplit({0, c}, {2, 1, 1, 1, 2});
    const int rowStart = e + top + e;
    // The row starts one margin below the keyboard's top and is clamped to zero height.
    const spans rows{{rowStart, rowStart + std::max(0, h0 - top - 2 * e)}};
    const auto cells = GridLayoutWithWidthsAndHeightsVertical(columns, rows);
    bender.setBounds(cells[1]);
    wheel.setBounds(cells[3]);
}
