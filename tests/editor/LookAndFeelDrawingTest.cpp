// The four looks drawn into images: button fills, sliding switches with their icons and
// text, the vertical bar, the main knob and the text-only value knobs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PixelProbe.h"
#include "VelmoraLookAndFeel.h"

using pixelProbe::canvas;
using pixelProbe::inkAround;
using pixelProbe::near;

namespace
{
// The knob's sweep runs clockwise from 1.16π to 2.84π radians, 1.68π in all; the main knob is set
// up with these angles and its tests find points on its arc from them.
const float rotaryStart = 1.16f * juce::MathConstants<float>::pi;
const float rotaryEnd = 2.84f * juce::MathConstants<float>::pi;

// Pairs a look with a name for failure messages; the factory gives every case its own fresh look.
struct NamedLook
{
    const char* name;
    std::function<std::unique_ptr<VelmoraLookAndFeel>()> make;
};

// Every test that loops over this list expects the same drawing from all four looks.
const NamedLook allLooks[] = {
    {"VelmoraLookAndFeel", [] { return std::make_unique<VelmoraLookAndFeel>(); }},
    {"VelmoraLookAndFeel2", [] { return std::make_unique<VelmoraLookAndFeel2>(); }},
    {"VelmoraLookAndFeel3", [] { return std::make_unique<VelmoraLookAndFeel3>(); }},
    {"VelmoraLookAndFeel4", [] { return std::make_unique<VelmoraLookAndFeel4>(); }},
};

// The cases also fix the order in which states win: disabled beats toggled, toggled beats pressed,
// pressed beats mouse over, and only with none of them does the button's own colour show.
TEST(LookAndFeelDrawing, ButtonBackgroundInEveryState)
{
    const struct
    {
        const char* state;
        bool enabled, on, over, down;
        juce::uint32 ownColour, fill;
        // Only the transparent black case expects a black outline at the corner; in every other
        // case the corner must have the centre's alpha, so nothing there differs in opacity from
        // the fill.
        bool outline;
    } cases[] = {
        {"disabled", false, true, true, true, 0xFF123456u, 0x7714161Bu, false},
        {"toggled on", true, true, true, true, 0xFF123456u, 0x99000800u, false},
        {"pressed", true, false, true, true, 0xFF123456u, 0x773A4857u, false},
        {"mouse over", true, false, true, false, 0xFF123456u, 0x77576877u, false},
        {"own colour", true, false, false, false, 0xFF123456u, 0xFF123456u, false},
        {"transparent black", true, false, false, false, 0x00000000u, 0x00000000u, true},
        {"transparent white", true, false, false, false, 0x00FFFFFFu, 0x00FFFFFFu, false},
    };

    for (const auto& look : allLooks)
        for (const auto& c : cases)
        {
            // Each case makes its own look and button, so no state set by one case reaches the
            // next.
            auto lf = look.make();
            juce::TextButton button;
            button.setBounds(0, 0, 40, 20);
            button.setEnabled(c.enabled);
            button.setToggleState(c.on, juce::dontSendNotification);
            button.setColour(juce::TextButton::buttonColourId, juce::Colour(c.ownColour));

            auto image = canvas(40, 20);
            {
                juce::Graphics g(image);
                // The colour argument is not the fill: pass one that appears nowhere above.
                lf->drawButtonBackground(g, button, juce::Colours::red, c.over, c.down);
            }
            const auto fill = juce::Colour(c.fill);
            const auto centre = image.getPixelAt(20, 10);
            const auto corner = image.getPixelAt(0, 0);
            // A fully transparent fill passes on alpha alone, since its colour channels may differ
            // from the expected colour.
            EXPECT_TRUE(near(centre, fill) || (fill.getAlpha() == 0 && centre.getAlpha() == 0))
                << look.name << ", " << c.state << ": " << pixelProbe::describe(centre);
            if (c.outline)
                EXPECT_EQ(corner, juce::Colours::black) << look.name << ", " << c.state;
            else
                EXPECT_EQ(corner.getAlpha(), centre.getAlpha()) << look.name << ", " << c.state;
        }
}

// A switch drawn 80 pixels high: s = 60, so the switch is (6, 16, 60, 48) and an icon's box
// (96, 19, 60, 42).
struct SwitchDrawing
{
    // The switch is sized by s, here 0.75 of the height: 80 high gives s = 60, and a 40-high
    // button gives 30.
    static constexpr int height = 80;
    static constexpr float s = 60.0f;
    // The icon box is vertically centred in the 80-pixel height: (80 − 42) / 2 = 19.
    static constexpr float boxX = 96.0f, boxY = 19.0f, boxW = 60.0f, boxH = 42.0f;

    VelmoraLookAndFeel look;
    juce::Component parent;
    juce::ToggleButton button;

    SwitchDrawing()
    {
        parent.setBounds(0, 0, 300, height);
        parent.addAndMakeVisible(button);
        button.setBounds(0, 0, 300, height);
        button.setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        // The text test below draws its expected text at this same height of 20.
        look.fontHeight = 20;
    }

    // Sets the text and toggle state and then draws with neither hover nor press, so a single
    // instance can be reused for any number of cases.
    juce::Image draw(const juce::String& text, bool on = false)
    {
        button.setButtonText(text);
        button.setToggleState(on, juce::dontSendNotification);
        auto image = canvas(300, height);
        juce::Graphics g(image);
        look.drawToggleButton(g, button, false, false);
        return image;
    }

    // Ink at a point of the icon's box given as fractions of its width and height.
    static int inkAt(const juce::Image& image, float fx, float fy)
    {
        // Fractions are scaled to the box and truncated: fx = 0.5 and fy = 0.5 give pixel (126,
        // 40).
        return inkAround(image, (int) (boxX + fx * boxW), (int) (boxY + fy * boxH));
    }
};

TEST(LookAndFeelDrawing, SwitchOnAndOffFills)
{
    SwitchDrawing d;
    // A switch 40 high: s = 30; the on gradient is centred at (18, 20) with radius 15.
    d.button.setBounds(0, 0, 100, 40);
    // With no text only the switch itself is drawn.
    d.button.setButtonText({});

    auto on = canvas(100, 40);
    d.button.setToggleState(true, juce::dontSendNotification);
    {
        juce::Graphics g(on);
        d.look.drawToggleButton(g, d.button, false, false);
    }
    // 3.54 pixels from the centre: 0.24 of the radius, between the two 0xFF00C6FF stops.
    EXPECT_TRUE(near(on.getPixelAt(21, 20), juce::Colour(0xFF00C6FFu)))
        << pixelProbe::describe(on.getPixelAt(21, 20));

    auto off = canvas(100, 40);
    d.button.setToggleState(false, juce::dontSendNotification);
    {
        juce::Graphics g(off);
        d.look.drawToggleButton(g, d.button, false, false);
    }
    // The off gradient is centred at (18, 32) with radius 24; pixel (18, 14) is 17.5 away,
    // 0.73 of the radius: 0.81 of the way from 0xFF455860 to 0xFF353D42.
    const auto p = off.getPixelAt(18, 14);
    // The expected colour is worked out by hand, so a wider tolerance of 3 is passed here.
    EXPECT_TRUE(near(p, juce::Colour::fromRGB(56, 66, 72), 3)) << pixelProbe::describe(p);
    // The highlight strip near the bottom edge lightens the off switch.
    EXPECT_GT(off.getPixelAt(18, 30).getBrightness(), off.getPixelAt(18, 27).getBrightness());
}

// Each icon is told apart by where it leaves ink and where it leaves none, with both lists checked
// with the switch off and on.
TEST(LookAndFeelDrawing, SwitchIcons)
{
    // Points of the icon box (fractions of width, height from the top) that carry ink and
    // that stay clear, for each icon.
    struct Point { float fx, fy; };
    const struct
    {
        const char* text;
        std::vector<Point> ink, clear;
    } cases[] = {
        {"S", {{0.25f, 0.0f}, {0.75f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.5f}},
              {{0.25f, 1.0f}, {0.75f, 0.0f}, {0.0f, 0.1f}, {0.5f, 0.1f}}},
        {"N", {{0.0f, 0.5f}, {0.0f, 0.1f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.9f}},
              {{0.25f, 0.9f}, {0.75f, 0.1f}, {0.5f, 0.0f}, {0.5f, 1.0f}}},
        {"~", {{0.0f, 0.5f}, {1.0f / 7.0f, 0.9f}, {2.0f / 7.0f, 0.1f}, {5.0f / 7.0f, 1.0f}, {1.0f, 0.49f}},
              {{0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}}},
        {"Q", {{0.0f, 0.5f}, {0.0f, 0.1f}, {0.25f, 0.0f}, {0.5f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.5f}},
              {{0.25f, 1.0f}, {0.75f, 0.0f}, {0.25f, 0.5f}, {0.75f, 0.5f}}},
    };

    // One drawing object serves every case, since draw sets the text and toggle state each time.
    SwitchDrawing d;
    for (bool on : {false, true})
        for (const auto& c : cases)
        {
            const auto image = d.draw(c.text, on);
            // A point counts as inked above 100 and as clear below 20; values between those two
            // pass neither list.
            for (const auto& p : c.ink)
                EXPECT_GT(SwitchDrawing::inkAt(image, p.fx, p.fy), 100)
                    << c.text << (on ? " on" : " off") << " at " << p.fx << ", " << p.fy;
            for (const auto& p : c.clear)
                EXPECT_LT(SwitchDrawing::inkAt(image, p.fx, p.fy), 20)
                    << c.text << (on ? " on" : " off") << " at " << p.fx << ", " << p.fy;
        }
}

// No toggle state is passed, so draw() uses its default and the switch is off.
TEST(LookAndFeelDrawing, SwitchTextInArialAtTheEditorsSize)
{
    SwitchDrawing d;
    const auto image = d.draw("Sync");

    // Text goes from round(1.3 s) = 78, in "Arial" of fontHeight, vertically centred.
    auto expected = canvas(300, SwitchDrawing::height);
    {
        juce::Graphics g(expected);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font("Arial", 20.0f, juce::Font::plain));
        // The text box is 300 − 78 − 2 = 220 wide and spans the full height, allowing up to 10
        // lines.
        g.drawFittedText("Sync", 78, 0, 300 - 78 - 2, SwitchDrawing::height, juce::Justification::centredLeft, 10);
    }
    // Only x from 70 onward is compared, which leaves out the switch at x 6 to 66.
    EXPECT_TRUE(pixelProbe::samePixels(image, expected, {70, 0, 230, SwitchDrawing::height}));
    // No icon: the square wave's left edge would be at the box's left.
    EXPECT_EQ(SwitchDrawing::inkAt(image, 0.0f, 0.1f), 0);
}

TEST(LookAndFeelDrawing, DisabledSwitchDrawsTextAndIconAtHalfOpacity)
{
    const struct { const char* text; bool viaParent; } cases[] = {
        {"N", false}, {"N", true}, {"Sync", false}, {"Sync", true},
    };
    for (const auto& c : cases)
    {
        SwitchDrawing d;
        const auto enabled = d.draw(c.text);
        (c.viaParent ? static_cast<juce::Component&>(d.parent) : d.button).setEnabled(false);
        const auto disabled = d.draw(c.text);

        // Counts the pixels that were compared, so the test cannot pass on a drawing that has no
        // ink.
        int inked = 0;
        for (int y = 0; y < SwitchDrawing::height; ++y)
            for (int x = 70; x < 300; ++x)
            {
                const int full = enabled.getPixelAt(x, y).getAlpha();
                // Pixels that are empty when enabled must stay empty, and they carry no ratio to
                // check.
                if (full == 0)
                    continue;
                ++inked;
                // Every inked pixel must drop to half its alpha, within 1.5 to allow for rounding.
                ASSERT_NEAR(disabled.getPixelAt(x, y).getAlpha(), full / 2.0, 1.5)
                    << c.text << (c.viaParent ? " (parent disabled)" : "") << " at " << x << ", " << y;
            }
        EXPECT_GT(inked, 20) << c.text;
    }
}

TEST(LookAndFeelDrawing, LowSwitchStaysFourPixelsWide)
{
    // Both heights must still give a switch four pixels wide.
    for (int height : {4, 2})
    {
        VelmoraLookAndFeel look;
        juce::ToggleButton button;
        button.setBounds(0, 0, 30, height);
        auto image = canvas(30, height);
        {
            juce::Graphics g(image);
            look.drawToggleButton(g, button, false, false);
        }
        // s = 4: the switch spans x 0.4 to 4.4 and its outline reaches 4.9; at 0.75 h it
        // would end before x = 4.
        int column4 = 0;
        for (int y = 0; y < height; ++y)
            column4 = std::max(column4, (int) image.getPixelAt(4, y).getAlpha());
        EXPECT_GT(column4, 100) << height;
        // Anything drawn from x = 5 rightward would mean the switch spread past its fixed width.
        for (int y = 0; y < height; ++y)
            for (int x = 5; x < 30; ++x)
                ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << height << " at " << x << ", " << y;
    }
}

TEST(LookAndFeelDrawing, BarThumbFollowsTheValue)
{
    // A bar 100 high: the thumb is 20 high at t = 80 * p / 100, p being the framework's
    // pixel position of the value (the bottom for 0, the top for 1).
    const int w = 10, h = 100;
    VelmoraLookAndFeel look;
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);

    auto drawAt = [&](double value) {
        auto image = canvas(w, h);
        juce::Graphics g(image);
        // Turns a value into the framework's pixel position: 0 gives 100 (the bottom), 0.5 gives
        // 50, and 1 gives 0.
        const float pos = (float) ((1.0 - value) * h);
        look.drawLinearSlider(g, 0, 0, w, h, pos, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
        return image;
    };
    auto rowsThatDiffer = [&](const juce::Image& a, const juce::Image& b) {
        juce::Array<int> rows;
        // Rows 0 and h − 1 are skipped, so a thumb edge lying on them is never expected to differ.
        for (int y = 1; y < h - 1; ++y)   // the outline rows are the same in every drawing
            if (a.getPixelAt(w / 2, y) != b.getPixelAt(w / 2, y))
                rows.add(y);
        return rows;
    };

    const auto atZero = drawAt(0.0), atHalf = drawAt(0.5), atOne = drawAt(1.0);
    // The thumb rows come from t = 80 p / 100: p = 100 gives 80, p = 50 gives 40, and p = 0 gives
    // 0.
    const struct { const juce::Image* a; const juce::Image* b; int thumbA, thumbB; } pairs[] = {
        {&atZero, &atOne, 80, 0}, {&atHalf, &atZero, 40, 80}, {&atHalf, &atOne, 40, 0},
    };
    for (const auto& p : pairs)
    {
        const auto rows = rowsThatDiffer(*p.a, *p.b);
        // Any row that differs between two drawings must lie inside one of the two 20-row thumbs.
        for (int y : rows)
            EXPECT_TRUE((y >= p.thumbA && y < p.thumbA + 20) || (y >= p.thumbB && y < p.thumbB + 20))
                << "row " << y << " for thumbs at " << p.thumbA << " and " << p.thumbB;
        // Both thumbs' top and bottom rows (the gradient's ends) stand out from the bar.
        for (int edge : {p.thumbA, p.thumbA + 19, p.thumbB, p.thumbB + 19})
            if (edge > 0 && edge < h - 1)
            {
                EXPECT_TRUE(rows.contains(edge)) << "row " << edge;
            }
    }
    // The bar is outlined in black.
    EXPECT_EQ(atHalf.getPixelAt(0, h / 2), juce::Colours::black);
}

// The main knob, 112 wide: r = 42, arc 6 wide at radius 36 around (56, 42).
struct MainKnob
{
    VelmoraLookAndFeel look;
    juce::Slider knob;

    MainKnob()
    {
        // The destructor clears this pointer before either member is destroyed.
        knob.setLookAndFeel(&look);
        knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        knob.setRotaryParameters(rotaryStart, rotaryEnd, true);
        knob.setRange(0.0, 1.0);
        knob.setValue(0.75, juce::dontSendNotification);
        knob.setBounds(0, 0, 112, 130);
        // A transparent background is the knob's resting state; the glow tests below show the
        // value only when its alpha is raised.
        knob.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    }
    ~MainKnob() { knob.setLookAndFeel(nullptr); }

    juce::Image paint()
    {
        auto image = canvas(112, 130);
        juce::Graphics g(image);
        knob.paintEntireComponent(g, false);
        return image;
    }

    // The pixel on the arc's centre line at angle a.
    static juce::Colour arcPixel(const juce::Image& image, float a)
    {
        // The angle is measured clockwise from straight up: at a = π the point is (56, 42 + 36) =
        // (56, 78).
        const float x = 56.0f + 36.0f * std::sin(a), y = 42.0f - 36.0f * std::cos(a);
        return image.getPixelAt((int) std::floor(x), (int) std::floor(y));
    }
};

TEST(LookAndFeelDrawing, MainKnobArcs)
{
    MainKnob k;
    // At value 0.75, a = 1.16π + 0.75 × 1.68π = 2.42π; the two probes at 1.79π and 2.63π are the
    // midpoints of the filled arc and of the track left after it.
    const float a = rotaryStart + 0.75f * (rotaryEnd - rotaryStart);
    const float onValue = (rotaryStart + a) / 2.0f, onTrack = (a + rotaryEnd) / 2.0f;
    const juce::Colour blue(0xFF00C6FFu), grey(0xFF5F5F5Fu);

    const auto enabled = k.paint();
    EXPECT_TRUE(near(MainKnob::arcPixel(enabled, onValue), blue))
        << pixelProbe::describe(MainKnob::arcPixel(enabled, onValue));
    EXPECT_TRUE(near(MainKnob::arcPixel(enabled, onTrack), grey))
        << pixelProbe::describe(MainKnob::arcPixel(enabled, onTrack));

    k.knob.setEnabled(false);
    const auto disabled = k.paint();
    // A disabled knob draws its filled arc in the track's grey as well.
    EXPECT_TRUE(near(MainKnob::arcPixel(disabled, onValue), grey))
        << pixelProbe::describe(MainKnob::arcPixel(disabled, onValue));
    EXPECT_TRUE(near(MainKnob::arcPixel(disabled, onTrack), grey));
}

TEST(LookAndFeelDrawing, MainKnobShowsItsValueOnlyWhileGlowing)
{
    MainKnob k;
    // A fixed text makes the value, when it is drawn, the same in every paint.
    k.knob.textFromValueFunction = [](double) { return juce::String("88"); };
    // A 40 by 40 square centred on the knob at (56, 42), where the value text appears.
    const juce::Rectangle<int> face(56 - 20, 42 - 20, 40, 40);

    const auto resting = k.paint();
    k.knob.setColour(juce::Slider::backgroundColourId, juce::Colours::blue.withAlpha((juce::uint8) 40));
    const auto faint = k.paint();
    EXPECT_FALSE(pixelProbe::samePixels(resting, faint, face)) << "a faint glow already shows the value";

    // Blue at zero alpha must draw exactly as the resting knob, so only the background's alpha
    // decides whether the value shows.
    k.knob.setColour(juce::Slider::backgroundColourId, juce::Colours::blue.withAlpha((juce::uint8) 0));
    EXPECT_TRUE(pixelProbe::samePixels(resting, k.paint(), {0, 0, 112, 130}));

    k.knob.setColour(juce::Slider::backgroundColourId, juce::Colours::blue);
    const auto glowing = k.paint();
    k.knob.setEnabled(false);
    const auto disabledGlowing = k.paint();
    k.knob.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    // Disabled and glowing must match disabled and resting over the whole knob.
    EXPECT_TRUE(pixelProbe::samePixels(disabledGlowing, k.paint(), {0, 0, 112, 130}))
        << "a disabled knob shows no value";
    EXPECT_FALSE(pixelProbe::samePixels(glowing, resting, face));
}

TEST(LookAndFeelDrawing, MainKnobNameUnderTheKnob)
{
    MainKnob k;
    k.look.fontHeight = 12;
    const auto unnamed = k.paint();
    k.knob.setName("Cutoff");
    const auto named = k.paint();
    // The name's box: y from cy + r + 7 - 6 = 85, 12 high.
    EXPECT_TRUE(pixelProbe::samePixels(unnamed, named, {0, 0, 112, 85}));
    // Rows 85 to 96 must change and nothing else: the next check covers rows 97 to 129, which is
    // 130 − 97 = 33 rows.
    EXPECT_FALSE(pixelProbe::samePixels(unnamed, named, {0, 85, 112, 12}));
    EXPECT_TRUE(pixelProbe::samePixels(unnamed, named, {0, 97, 112, 33}));
}

// The text-only knobs draw exactly one string; compare with that string drawn directly.
TEST(LookAndFeelDrawing, TextKnobsDrawTheirValueText)
{
    VelmoraLookAndFeel2 look2;
    VelmoraLookAndFeel3 look3;
    VelmoraLookAndFeel4 look4;
    // A value text of the knob's own; in the "own text" case the sign is still added in front of
    // it, giving "Oct +2 st".
    const auto units = [](double v) { return juce::String((int) v) + " st"; };

    const struct
    {
        const char* what;
        VelmoraLookAndFeel2* look;
        const char* name;
        double low, high, value;
        std::function<juce::String(double)> valueText;
        const char* expected;
        juce::Justification justification;
    } cases[] = {
        {"bipolar", &look2, "Pan ", -64, 64, 5, nullptr, "Pan +5", juce::Justification::centred},
        {"zero", &look2, "Pan ", -64, 64, 0, nullptr, "Pan ---", juce::Justification::centred},
        {"from zero", &look2, "Vel ", 0, 128, 5, nullptr, "Vel 5", juce::Justification::centred},
        {"own text", &look2, "Oct ", -3, 3, 2, units, "Oct +2 st", juce::Justification::centred},
        {"note", &look3, "Key ", 0, 128, 61, nullptr, "C-6", juce::Justification::centred},
        {"tie", &look3, "Key ", 0, 128, 128, nullptr, "Tie", juce::Justification::centred},
        {"percent", &look4, "Length: ", -100, 100, -20, nullptr, "Length: -20%", juce::Justification::left},
        {"plus percent", &look4, "Swing: ", -75, 75, 20, nullptr, "Swing: +20%", juce::Justification::left},
        {"steps", &look4, "Steps: ", 1, 32, 16, units, "Steps: 16 st", juce::Justification::left},
    };

    for (const auto& c : cases)
    {
        // This matches the 13-point font of the expected drawing.
        c.look->labelFontHeight = 13.0f;
        juce::Slider knob(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel(c.look);
        knob.setName(c.name);
        // An interval of 1 keeps each value whole, as the expected strings show it.
        knob.setRange(c.low, c.high, 1.0);
        knob.setValue(c.value, juce::dontSendNotification);
        if (c.valueText)
            knob.textFromValueFunction = c.valueText;
        knob.setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
        knob.setBounds(0, 0, 120, 30);

        auto drawn = canvas(120, 30);
        {
            juce::Graphics g(drawn);
            knob.paintEntireComponent(g, false);
        }
        auto expected = canvas(120, 30);
        {
            juce::Graphics g(expected);
            g.setColour(juce::Colours::white);
            g.setFont(juce::Font(13.0f));
            // The expected image is the string alone drawn on one line: the note look shows no
            // name prefix, and the percent look draws left-justified.
            g.drawFittedText(c.expected, 0, 0, 120, 30, c.justification, 1);
        }
        EXPECT_TRUE(pixelProbe::samePixels(drawn, expected, {0, 0, 120, 30})) << c.what << ": " << c.expected;
        // Each knob is detached from its look at the end of its case.
        knob.setLookAndFeel(nullptr);
    }
}

TEST(LookAndFeelDrawing, ListChevronFadesWhenDisabled)
{
    VelmoraLookAndFeel2 look;
    juce::ComboBox box;
    box.setBounds(0, 0, 80, 19);
    box.setColour(juce::ComboBox::arrowColourId, juce::Colours::white);

    auto draw = [&] {
        auto image = canvas(80, 19);
        juce::Graphics g(image);
        // The box is drawn unpressed, with no button area, at its full 80 by 19 size.
        look.drawComboBox(g, 80, 19, false, 0, 0, 80, 19, box);
        return image;
    };
    auto strongest = [](const juce::Image& image) {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max(best, (int) image.getPixelAt(x, y).getAlpha());
        return best;
    };

    const auto enabled = draw();
    // Only the chevron: nothing left of x = 71, its first point.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(enabled.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;
    // Ink near (74, 12) shows the chevron really was drawn.
    EXPECT_GT(inkAround(enabled, 74, 12), 0);

    box.setEnabled(false);
    const auto disabled = draw();
    // Disabling scales the chevron's strongest alpha by about 0x33 / 0xE6, roughly 0.22, within
    // 0.03.
    EXPECT_NEAR((double) strongest(disabled) / strongest(enabled), 0x33 / (double) 0xE6, 0.03);
}
} // namespace

// The knob's body comes from a picture kept per size: knobs of several sizes at several
// places look as when drawn outright, over an opaque ground as in the editor.
TEST(LookAndFeelDrawing, KeptKnobFacesLookAsDrawn)
{
    // The same look, one drawing faces from kept pictures and one drawing them outright, so any
    // difference lies in the kept pictures.
    VelmoraLookAndFeel kept;
    VelmoraLookAndFeel drawn;
    drawn.keepKnobFaces = false;
    juce::Slider knob(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange(0.0, 1.0);
    knob.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    const auto paint = [&knob](VelmoraLookAndFeel& look, int x, int y, int w, int h) {
        auto image = canvas(200, 200);
        // An opaque ground, as in the editor, so the two ways are compared where a kept picture
        // cannot blend differently over transparency.
        image.clear(image.getBounds(), juce::Colour(0xff2a2a2a));
        juce::Graphics g(image);
        look.drawRotarySlider(g, x, y, w, h, 0.3f, rotaryStart, rotaryEnd, knob);
        return image;
    };
    // The cases include one size at two places, sizes one pixel apart (50 by 70 and 51 by 71), and
    // a return to the first size after the others were drawn.
    for (auto [x, y, w, h] : {std::array{0, 0, 112, 130}, std::array{7, 4, 112, 130}, std::array{3, 9, 50, 70},
                              std::array{30, 31, 51, 71}, std::array{0, 0, 112, 130}})
    {
        const auto expected = paint(drawn, x, y, w, h);
        const auto actual = paint(kept, x, y, w, h);
        // Every pixel of the canvas is compared, within 1 per pixel, so drawing outside the knob's
        // bounds would also be caught.
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 200; ++px)
                ASSERT_TRUE(near(expected.getPixelAt(px, py), actual.getPixelAt(px, py), 1))
                    << w << " wide at " << x << "," << y << ": pixel " << px << "," << py;
    }
}
