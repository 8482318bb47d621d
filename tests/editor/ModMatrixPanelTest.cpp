#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControllerIds.h"
#include "PageRig.h"

namespace
{
using R = juce::Rectangle<int>;

// The grid worked out for a panel of w x h: columns weighted 1, 3, 4, 4; thirteen rows
// of h / 13, the spare pixels split with the smaller half above.
struct MatrixLayout
{
    int w, h;
    int columnStart(int c) const
    {
        static const int weight[] = {0, 1, 4, 8, 12};
        return (weight[c] * w) / 12;
    }
    int rowH() const { return h / 13; }
    int rowStart(int r) const { return (h - 13 * rowH()) / 2 + r * rowH(); }
    R cell(int column, int row) const
    {
        return {columnStart(column), rowStart(row), columnStart(column + 1) - columnStart(column), rowH()};
    }
};

bool isTextPixel(juce::Colour c)
{
    return c.getAlpha() > 0xa0 && c.getRed() < 0x40 && c.getGreen() < 0x40 && c.getBlue() < 0x40;
}

int textPixels(const juce::Image& image, R area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += isTextPixel(image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST(ModMatrixPanel, ThirtySixControlsWithTheirItems)
{
    pages::Rig rig;
    auto& panel = rig.editor->modMatrixPanel;
    EXPECT_EQ(panel.getNumChildComponents(), 36);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        auto& source = panel.sourceBoxes[(size_t)i];
        auto& destination = panel.destinationBoxes[(size_t)i];
        auto& amount = panel.amountSliders[(size_t)i];
        ASSERT_EQ(source.getNumItems(), 24);
        EXPECT_EQ(source.getItemText(0), "---");
        EXPECT_EQ(source.getItemText(2), "Note #");
        EXPECT_EQ(source.getItemText(23), "Amp Env");
        EXPECT_EQ(source.getItemId(23), 24);
        ASSERT_EQ(destination.getNumItems(), 32);
        EXPECT_EQ(destination.getItemText(4), "Mod Relase");
        EXPECT_EQ(destination.getItemText(31), "Volume");
        for (auto* box : {&source, &destination})
        {
            EXPECT_EQ(box->getJustificationType(), juce::Justification(juce::Justification::centred));
            EXPECT_EQ(box->findColour(juce::ComboBox::arrowColourId), juce::Colour(0xff607890));
            EXPECT_EQ(box->findColour(juce::ComboBox::textColourId), juce::Colours::black);
            EXPECT_EQ(&box->getLookAndFeel(), &rig.editor->lookAndFeel2);
            EXPECT_TRUE(box->isVisible());
        }
        EXPECT_EQ(amount.getMinimum(), -100.0);
        EXPECT_EQ(amount.getMaximum(), 100.0);
        EXPECT_EQ(amount.getInterval(), 1.0);
        EXPECT_EQ(amount.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ(amount.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(amount.findColour(juce::Slider::textBoxTextColourId), juce::Colours::black);
        EXPECT_EQ(&amount.getLookAndFeel(), &rig.editor->lookAndFeel2);
        EXPECT_TRUE(amount.isVisible());
    }
}

TEST(ModMatrixPanel, LayoutAtDesignAndWindowSizes)
{
    pages::Rig rig;
    auto& panel = rig.editor->modMatrixPanel;

    // As the layout rules give them: 1200 x 650 has columns at 100, 400, 800 and rows of
    // 50 from the top; 264 x 193 rows of 14 from y = 5.
    rig.layOut(panel, 1200, 650, 13);
    EXPECT_EQ(panel.sourceBoxes[0].getBounds(), R(100, 50, 300, 50));
    EXPECT_EQ(panel.amountSliders[0].getBounds(), R(400, 50, 400, 50));
    EXPECT_EQ(panel.destinationBoxes[11].getBounds(), R(800, 600, 400, 50));
    rig.layOut(panel, 264, 193, 13);
    EXPECT_EQ(panel.sourceBoxes[0].getBounds(), R(22, 19, 66, 14));
    EXPECT_EQ(panel.amountSliders[5].getBounds(), R(88, 89, 88, 14));
    EXPECT_EQ(panel.destinationBoxes[11].getBounds(), R(176, 173, 88, 14));

    const auto smallest = pages::windowLayout(420, 305).mainPage;
    const auto largest = pages::windowLayout(1680, 1220).mainPage;
    for (const auto& size : {R(0, 0, 1200, 650), R(0, 0, 264, 193), smallest, largest})
    {
        const MatrixLayout expected{size.getWidth(), size.getHeight()};
        SCOPED_TRACE(juce::String(expected.w) + " x " + juce::String(expected.h));
        rig.layOut(panel, size, 13);
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ(panel.sourceBoxes[(size_t)i].getBounds(), expected.cell(1, i + 1)) << i;
            EXPECT_EQ(panel.amountSliders[(size_t)i].getBounds(), expected.cell(2, i + 1)) << i;
            EXPECT_EQ(panel.destinationBoxes[(size_t)i].getBounds(), expected.cell(3, i + 1)) << i;
        }
    }
    EXPECT_EQ(smallest, R(145, 119, 132, 97));
    EXPECT_EQ(largest, R(578, 475, 526, 385));
}

TEST(ModMatrixPanel, ChoicesReachTheEngine)
{
    pages::Rig rig;
    auto& panel = rig.editor->modMatrixPanel;
    const float* controllers = rig.processor->engine->controllers;

    panel.sourceBoxes[0].setSelectedId(3, juce::sendNotificationSync);   // "Note #"
    EXPECT_EQ(rig.parameter(ctl::kModSources).getCurrentValueAsText(), "Note #");
    EXPECT_FLOAT_EQ(controllers[ctl::kModSources], 2.0f / 23.0f);

    panel.destinationBoxes[11].setSelectedId(32, juce::sendNotificationSync);   // "Volume"
    EXPECT_FLOAT_EQ(controllers[ctl::kModDests + 11], 1.0f);

    panel.amountSliders[4].setValue(-50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(controllers[ctl::kModAmounts + 4], 0.25f);

    // And the other way: a parameter moved elsewhere shows in its row.
    rig.setValue(ctl::kModSources + 7, 12.0f);
    EXPECT_EQ(panel.sourceBoxes[7].getText(), "LFO 1");
}

TEST(ModMatrixPanel, PaintsShadeGridHeadingsAndNumbers)
{
    pages::Rig rig;
    auto& panel = rig.editor->modMatrixPanel;
    rig.layOut(panel, 264, 193, 13);
    const MatrixLayout grid{264, 193};
    juce::Image image(juce::Image::ARGB, 264, 193, true);
    {
        juce::Graphics g(image);
        panel.paint(g);
    }
    const auto pixel = [&](int x, int y) { return image.getPixelAt(x, y).getARGB(); };
    const juce::uint32 shade = rig.editor->lookAndFeel1.panelColour.getARGB();
    const juce::uint32 line = 0xff607890;
    ASSERT_EQ(shade, 0x20000000u);

    // Nothing above the first row: the spare pixels stay clear.
    EXPECT_EQ(pixel(2, grid.rowStart(0) - 2), 0u);
    // Shade over the heading band and down the number column; none in the slot cells.
    EXPECT_EQ(pixel(grid.columnStart(1) + 2, grid.rowStart(0) + 3), shade);
    EXPECT_EQ(pixel(2, grid.rowStart(6) + 3), shade);
    EXPECT_EQ(pixel(grid.columnStart(2) + 3, grid.rowStart(4) + 3), 0u);
    // Grid lines at the top of every row, the left of every column and the far edges.
    EXPECT_EQ(pixel(50, grid.rowStart(3)), line);
    EXPECT_EQ(pixel(50, grid.rowStart(12) + grid.rowH() - 1), line);
    EXPECT_EQ(pixel(grid.columnStart(2), 60), line);
    EXPECT_EQ(pixel(263, 60), line);

    // Headings in black over columns 1..3, none over the number column; a number in
    // every slot row.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(textPixels(image, grid.cell(c, 0).reduced(1)) > 0, c > 0) << "heading " << c;
    for (int r = 1; r <= 12; ++r)
        EXPECT_GT(textPixels(image, grid.cell(0, r).reduced(1)), 0) << "row " << r;
    // The numbers keep to the left five sixths of their column.
    for (int r = 1; r <= 12; ++r)
        EXPECT_EQ(textPixels(image, {(5 * 22) / 6, grid.rowStart(r), 22 - (5 * 22) / 6, grid.rowH()}), 0);
}
