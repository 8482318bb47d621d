/*
 * Lays out and draws a grid of twelve modulation slots, each made of a source list, an amount knob
 * and a destination list tied to parameters by attach. paint and resized both rebuild the same
 * grid from the current size with matrixGrid, so the drawn lines and the controls stay aligned.
 * Row 0 holds the headings and rows 1 to 12 hold the slots.
 */
#include "ModMatrixPanel.h"

#include "ControllerIds.h"
#include "PluginEditor.h"
#include "Spans.h"

namespace
{
const juce::Colour kGridColour{0xff607890};

struct MatrixGrid
{
    spans columns;   // slot number, source, amount, destination
    spans rows;      // headings, then slots 0..11
};

MatrixGrid matrixGrid(int width, int height)
{
    // Four columns weighted 1, 3, 4 and 4 across the width, and thirteen rows, the first for the
    // headings.
    return {fromProportionalSplit({0, width}, {1, 3, 4, 4}), fromSplitWithEqualHeights({0, height}, 13)};
}
} // namespace

ModMatrixPanel::ModMatrixPanel(VelmoraAudioProcessorEditor* e)
    : HasAttachments(e->processor.parameters), editor(e)
{
    for (int i = 0; i < kRows; ++i)
    {
        auto& source = sourceBoxes[(size_t)i];
        auto& destination = destinationBoxes[(size_t)i];
        auto& amount = amountSliders[(size_t)i];

        // Slot i binds to the i-th parameter after each block's base id, so the three controls of
        // a row share one index.
        attach(ctl::kModSources + i, source);
        attach(ctl::kModDests + i, destination);
        attach(ctl::kModAmounts + i, amount);

        for (auto* box : {&source, &destination})
        {
            box->setColour(juce::ComboBox::arrowColourId, kGridColour);
            box->setColour(juce::ComboBox::textColourId, juce::Colours::black);
            box->setJustificationType(juce::Justification::centred);
            box->setLookAndFeel(&editor->lookAndFeel2);
            addAndMakeVisible(*box);
        }

        amount.setLookAndFeel(&editor->lookAndFeel2);
        // Whole steps from -100 to 100, and no text box, so the knob alone shows the value.
        amount.setRange(-100.0, 100.0, 1.0);
        amount.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        amount.setColour(juce::Slider::textBoxTextColourId, juce::Colours::black);
        amount.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible(amount);
    }
}

ModMatrixPanel::~ModMatrixPanel()
{
    DiscardAttachments();
}

void ModMatrixPanel::paint(juce::Graphics& g)
{
    const MatrixGrid grid = matrixGrid(getWidth(), getHeight());
    const int x0 = grid.columns[0].start;
    const int w0 = grid.columns[0].end - grid.columns[0].start;
    const int xEnd = grid.columns[3].end;
    const int y0 = grid.rows[0].start;
    const int yEnd = grid.rows[12].end;
    const int h = grid.rows[0].end - grid.rows[0].start;

    g.setColour(editor->lookAndFeel1.panelColour);
    // Shades the heading row right of the number column, then the whole number column including
    // the corner cell, leaving the slot cells unshaded.
    g.fillRect(x0 + w0, y0, xEnd - x0 - w0, h);
    g.fillRect(x0, y0, w0, yEnd - y0);

    g.setColour(kGridColour);
    for (const span& row : grid.rows)
        g.fillRect(x0, row.start, xEnd, 1);
    g.fillRect(x0, yEnd - 1, xEnd, 1);
    for (const span& column : grid.columns)
        g.fillRect(column.start, y0, 1, yEnd - y0);
    g.fillRect(xEnd - 1, y0, 1, yEnd - y0);

    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(editor->lookAndFeel2.smallFontHeight, juce::Font::bold));
    for (int r = 1; r <= kRows; ++r)
        g.drawText(juce::String(r), x0, grid.rows[(size_t)r].start, (5 * w0) / 6, h, juce::Justification::right, true);

    // One heading per column; the empty first entry leaves the number column's heading cell blank.
    static const char* const headings[] = {"", "SOURCE", "AMOUNT", "DESTINATION"};
    for (size_t c = 0; c < grid.columns.size(); ++c)
    {
        const span& column = grid.columns[c];
        g.drawText(headings[c], column.start, y0, column.end - column.start, h, juce::Justification::centred, true);
    }
}

void ModMatrixPanel::resized()
{
    const MatrixGrid grid = matrixGrid(getWidth(), getHeight());
    // Each call gives one cell per row for a single column, so index 0 is the heading cell and
    // slot i takes index i + 1.
    const auto source = GridLayoutWithWidthsAndHeights({grid.columns[1]}, grid.rows);
    const auto amount = GridLayoutWithWidthsAndHeights({grid.columns[2]}, grid.rows);
    const auto destination = GridLayoutWithWidthsAndHeights({grid.columns[3]}, grid.rows);
    for (size_t i = 0; i < (size_t)kRows; ++i)
    {
        sourceBoxes[i].setBounds(source[i + 1]);
        amountSliders[i].setBounds(amount[i + 1]);
        destinationBoxes[i].setBounds(destination[i + 1]);
    }
}
