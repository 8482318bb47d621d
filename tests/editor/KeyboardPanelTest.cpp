#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "PageRig.h"

namespace
{
using R = juce::Rectangle<int>;

using pages::drag;
using pages::mouseEvent;

// Outside an application JUCE leaves Xlib's default error handler in place, which ends
// the process on the first harmless error of a window property; the app installs its own.
void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    static juce::DynamicLibrary x11;   // kept open: the handler lives in the library
    if (x11.open("libX11.so.6"))
        if (auto set = (SetHandler)x11.getFunction("XSetErrorHandler"))
            set([](void*, void*) { return 0; });
}

struct Expected
{
    R keyboard, bender, wheel;
};

// The strip's layout for a size, worked out from its rules: a wheel column of an eighth
// of the width, a margin of a twentieth of the height.
Expected expectedLayout(int W, int H)
{
    const int c = W / 8, e = H / 20, h0 = H - 2 * e, top = h0 / 10;
    const int rowY = 2 * e + top, rowH = h0 - top - 2 * e;
    const auto column = [c](int from, int to) { return std::make_pair((from * c) / 7, (to * c) / 7); };
    const auto b = column(2, 3), w = column(4, 5);
    return {{c + e, e + top, W - c - 2 * e, h0 - top},
            {b.first, rowY, b.second - b.first, rowH},
            {w.first, rowY, w.second - w.first, rowH}};
}
} // namespace

TEST(KeyboardPanel, ControlsAndRanges)
{
    pages::Rig rig;
    auto& panel = rig.editor->keyboardPanel;
    EXPECT_EQ(panel.keyboard.getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
    EXPECT_FLOAT_EQ(panel.keyboard.getKeyWidth(), 22.0f);
    EXPECT_EQ(panel.bender.getMinimum(), -1.0);
    EXPECT_EQ(panel.bender.getMaximum(), 1.0);
    EXPECT_EQ(panel.bender.getInterval(), 0.0);
    EXPECT_EQ(panel.wheel.getMinimum(), 0.0);
    EXPECT_EQ(panel.wheel.getMaximum(), 1.0);
    EXPECT_EQ(panel.wheel.getInterval(), 0.0);
    EXPECT_EQ(panel.bender.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(panel.wheel.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(&panel.getLookAndFeel(), &rig.editor->lookAndFeel1);
    EXPECT_TRUE(panel.isOpaque());
    for (juce::Component* child : {(juce::Component*)&panel.keyboard, (juce::Component*)&panel.bender,
                                   (juce::Component*)&panel.wheel})
    {
        EXPECT_EQ(child->getParentComponent(), &panel);
        EXPECT_TRUE(child->isVisible());
    }
}

TEST(KeyboardPanel, LayoutAtDesignAndWindowSizes)
{
    pages::Rig rig;
    auto& panel = rig.editor->keyboardPanel;
    struct Case
    {
        int w, h;
        Expected expected;
    };
    const auto smallest = pages::windowLayout(420, 305).keyboardPage;
    const auto largest = pages::windowLayout(1680, 1220).keyboardPage;
    const Case cases[] = {
        {840, 129, {{111, 17, 723, 106}, {30, 23, 15, 94}, {60, 23, 15, 94}}},
        {1680, 258, {{222, 35, 1446, 211}, {60, 47, 30, 187}, {120, 47, 30, 187}}},
        {smallest.getWidth(), smallest.getHeight(), expectedLayout(smallest.getWidth(), smallest.getHeight())},
        {largest.getWidth(), largest.getHeight(), expectedLayout(largest.getWidth(), largest.getHeight())},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        rig.layOut(panel, c.w, c.h, 13);
        EXPECT_EQ(panel.keyboard.getBounds(), c.expected.keyboard);
        EXPECT_EQ(panel.bender.getBounds(), c.expected.bender);
        EXPECT_EQ(panel.wheel.getBounds(), c.expected.wheel);
    }
    // The window's strip at its smallest and largest sizes.
    EXPECT_EQ(smallest, R(0, 241, 420, 64));
    EXPECT_EQ(largest, R(0, 962, 1680, 258));

    // No height: every control gets empty bounds.
    rig.layOut(panel, 840, 0, 13);
    EXPECT_TRUE(panel.keyboard.getBounds().isEmpty());
    EXPECT_TRUE(panel.bender.getBounds().isEmpty());
    EXPECT_TRUE(panel.wheel.getBounds().isEmpty());
}

TEST(KeyboardPanel, BenderSpringsBackAndTheWheelStays)
{
    pages::Rig rig;
    auto& panel = rig.editor->keyboardPanel;
    rig.layOut(panel, 840, 129, 13);
    auto& bender = panel.bender;
    auto& wheel = panel.wheel;
    const float x = (float)bender.getWidth() / 2;

    // Dragging up bends up, and the engine follows while the button is held.
    drag(bender, {x, (float)bender.getHeight() / 2}, {x, 0.0f}, false);
    EXPECT_GT(bender.getValue(), 0.5);
    EXPECT_EQ(rig.processor->getPitchBend(), bender.getValue());

    drag(wheel, {x, (float)wheel.getHeight() / 2}, {x, (float)wheel.getHeight() / 4}, true);
    const double wheelValue = wheel.getValue();
    EXPECT_GT(wheelValue, 0.0);
    EXPECT_EQ(rig.processor->getModWheel(), wheelValue);

    // Releasing: the bender goes back to the centre at once, the engine after the
    // asynchronous notification.
    bender.mouseUp(mouseEvent(bender, {x, 0.0f}, {x, (float)bender.getHeight() / 2}, true));
    EXPECT_EQ(bender.getValue(), 0.0);
    EXPECT_TRUE(pages::pumpUntil([&] { return rig.processor->getPitchBend() == 0.0; }));

    pages::pump();
    EXPECT_EQ(wheel.getValue(), wheelValue);
    EXPECT_EQ(rig.processor->getModWheel(), wheelValue);

    // Dragging down and releasing below the slider also springs back.
    drag(bender, {x, (float)bender.getHeight() / 2}, {x, (float)bender.getHeight() + 40.0f}, false);
    EXPECT_EQ(rig.processor->getPitchBend(), -1.0);
    bender.mouseUp(mouseEvent(bender, {x, 500.0f}, {x, (float)bender.getHeight() / 2}, true));
    EXPECT_TRUE(pages::pumpUntil([&] { return rig.processor->getPitchBend() == 0.0; }));
}

// A click needs a window: the keyboard finds the key under the mouse only in a component
// that is on the screen. Runs where there is a display (CTest runs it under xvfb-run).
TEST(KeyboardPanelOnScreen, ClickingAKeyPlaysItThroughTheKeyboardState)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";
    ignoreXErrors();
    pages::Rig rig;
    auto& panel = rig.editor->keyboardPanel;
    juce::Component* window = panel.getParentComponent() != nullptr ? (juce::Component*)rig.editor.get() : &panel;
    rig.layOut(panel, pages::windowLayout(840, 610).keyboardPage, 13);
    if (window == &panel)
        panel.setTopLeftPosition(0, 0);
    panel.setVisible(true);
    window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible(true);
    pages::pump(100);

    auto& keyboard = panel.keyboard;
    auto& state = rig.processor->keyboardState;
    const int channel = keyboard.getMidiChannel();
    // The middle of the white key C4, shown at the start, low enough to miss the black
    // keys and clear of the scroll button at the left end.
    const int note = 60;
    ASSERT_LE(keyboard.getLowestVisibleKey(), note - 2);
    const juce::Point<float> at(keyboard.getKeyStartPosition(note) + 11.0f, (float)keyboard.getHeight() * 0.9f);
    ASSERT_EQ(keyboard.getNoteAndVelocityAtPosition(at).note, note);
    EXPECT_FALSE(state.isNoteOn(channel, note));

    keyboard.mouseDown(mouseEvent(keyboard, at, at, false));
    EXPECT_TRUE(state.isNoteOn(channel, note));
    keyboard.mouseUp(mouseEvent(keyboard, at, at, false));
    EXPECT_FALSE(state.isNoteOn(channel, note));
    window->removeFromDesktop();
}

TEST(KeyboardPanel, PaintsATopLineOverAGradient)
{
    pages::Rig rig;
    auto& panel = rig.editor->keyboardPanel;
    rig.layOut(panel, 840, 129, 13);
    juce::Image image(juce::Image::ARGB, 840, 129, true);
    {
        juce::Graphics g(image);
        panel.paint(g);
    }
    for (int x = 0; x < 840; ++x)
        ASSERT_EQ(image.getPixelAt(x, 0).getARGB(), 0xff444444u) << "x " << x;
    // From 0x2e2e2e under the line to 0x262626 at the bottom, 0x2a2a2a half way.
    EXPECT_NEAR(image.getPixelAt(5, 1).getRed(), 0x2e, 1);
    EXPECT_NEAR(image.getPixelAt(5, 65).getRed(), 0x2a, 1);
    EXPECT_NEAR(image.getPixelAt(5, 128).getRed(), 0x26, 1);
    EXPECT_EQ(image.getPixelAt(5, 128).getAlpha(), 0xff);

    // The whole strip with its children draws without touching row 0.
    const auto snapshot = panel.createComponentSnapshot(panel.getLocalBounds());
    EXPECT_EQ(snapshot.getPixelAt(400, 0).getARGB(), 0xff444444u);
}

TEST(KeyboardPanel, TeardownWithASpringBackPending)
{
    auto rig = std::make_unique<pages::Rig>();
    auto& panel = rig->editor->keyboardPanel;
    rig->layOut(panel, 840, 129, 13);
    const float x = (float)panel.bender.getWidth() / 2;
    drag(panel.bender, {x, 40.0f}, {x, 0.0f}, true);   // queues the spring-back
    rig->editor.reset();
    pages::pump();
    EXPECT_NE(rig->processor->getPitchBend(), 0.0);   // the editor went before it could run
    rig.reset();
}

// The bender written from the message thread while another thread renders blocks: the
// seam carries the value without a race (run under ThreadSanitizer).
TEST(KeyboardPanelThreads, BenderMovedWhileBlocksRender)
{
    pages::Rig rig;
    auto& panel = rig.editor->keyboardPanel;
    rig.layOut(panel, 840, 129, 13);
    rig.processor->prepareToPlay(44100.0, 256);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        while (!stop.load())
        {
            midi.clear();
            rig.processor->processBlock(buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite(buffer.getSample(ch, i)))
                        finite = false;
            ++blocks;
        }
    });

    auto& bender = panel.bender;
    const float x = (float)bender.getWidth() / 2;
    for (int round = 0; round < 50; ++round)
    {
        const float y = (float)((round * 7) % bender.getHeight());
        drag(bender, {x, (float)bender.getHeight() / 2}, {x, y}, true);
        pages::pump(2);
    }
    EXPECT_TRUE(pages::pumpUntil([&] { return rig.processor->getPitchBend() == 0.0; }));
    EXPECT_TRUE(pages::pumpUntil([&] { return blocks.load() > 10; }, 5000));
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());
    rig.processor->releaseResources();
}
