#include "MainPanel.h"

#include <algorithm>
#include <string>

#include "Alert.h"
#include "ControllerIds.h"
#include "FileDialogs.h"
#include "PluginEditor.h"
#include "Spans.h"

namespace
{
const juce::Colour kArrowColour{0xff607890};
const juce::Colour kLineColour{0xff607890};
constexpr const char* kHeadings[] = {"PATCH COMMENTS", "PATCH SETTINGS", "GLOBAL SETTINGS"};
constexpr int kBendRangeItems = 64;

struct Dialog
{
    const char* title;
    const char* patterns;
};
// Upper and lower case, since file names on this system are case-sensitive.
constexpr Dialog kLoadBank{"Load Bank", "*.fxb;*.FXB"};
constexpr Dialog kSaveBank{"Save Bank", "*.fxb;*.FXB"};
constexpr Dialog kLoadPatch{"Load Patch", "*.fxp;*.FXP"};
constexpr Dialog kSavePatch{"Save Patch", "*.fxp;*.FXP"};
constexpr Dialog kLoadInstrument{"Load SFZ/REX", "*.sfz;*.SFZ;*.rex;*.REX;*.rx2;*.RX2;*.rcy;*.RCY"};

// The file functions take the path in a buffer of this size, terminator included.
constexpr size_t kPathBuffer = 1000;

// A patch name: at most its 32 bytes, up to the first zero, each byte a Latin-1 character.
juce::String patchName(const preset& record)
{
    juce::juce_wchar characters[sizeof(record.name) + 1] = {};
    for (size_t i = 0; i < sizeof(record.name) && record.name[i] != 0; ++i)
        characters[i] = (juce::juce_wchar)(uint8_t)record.name[i];
    return juce::String(juce::CharPointer_UTF32(characters));
}

void alertPathTooLong(const std::string& path)
{
    MessageBox(("Path too long (" + path + ")").c_str(), "Error");
}

void placeInRow(std::initializer_list<std::pair<juce::Component*, int>> controls, juce::Rectangle<int> area)
{
    // Left to right from x = 2; a control narrower than its share when the row runs out.
    int x = 2;
    int free = std::max(0, area.getWidth() - 2);
    for (const auto& [control, width] : controls)
    {
        const int w = std::min(width, free);
        control->setBounds(x, area.getY(), w, area.getHeight());
        x += w;
        free -= w;
    }
}
} // namespace

MainPanel::MainPanel(VelmoraAudioProcessorEditor* e)
    : HasAttachments(e->processor.parameters), editor(e)
{
    auto& processor = editor->processor;
    auto& look2 = editor->lookAndFeel2;

    bankLabel.setText("BANK", juce::dontSendNotification);
    patchLabel.setText("PATCH", juce::dontSendNotification);
    patchNameLabel.setText("Patch Name", juce::dontSendNotification);
    previousButton.setButtonText("<");
    nextButton.setButtonText(">");
    bankLoadButton.setButtonText("LOAD");
    bankSaveButton.setButtonText("SAVE");
    patchLoadButton.setButtonText("LOAD");
    patchSaveButton.setButtonText("SAVE");
    instrumentButton.setButtonText("LOAD SFZ/REX");

    for (auto* label : {&bankLabel, &patchLabel, &patchNameLabel})
    {
        label->setColour(juce::Label::textColourId, juce::Colours::black);
        label->setLookAndFeel(&look2);
        label->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(*label);
    }

    patchList.setLookAndFeel(&editor->lookAndFeel3);
    setAllPatchNames(processor.engine->presets);
    patchList.setColour(juce::ComboBox::arrowColourId, kArrowColour);
    patchList.setColour(juce::ComboBox::textColourId, juce::Colours::black);
    patchList.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(patchList);

    commentsEditor.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    commentsEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    commentsEditor.setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    commentsEditor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
    commentsEditor.setMultiLine(true, true);
    commentsEditor.setLookAndFeel(&look2);
    commentsEditor.addListener(this);
    addAndMakeVisible(commentsEditor);

    for (auto* button : {&previousButton, &nextButton, &bankLoadButton, &bankSaveButton, &patchLoadButton,
                         &patchSaveButton, &instrumentButton})
    {
        button->setColour(juce::TextButton::textColourOnId, juce::Colours::white);
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::black);
        button->setLookAndFeel(&look2);
        addAndMakeVisible(*button);
    }
    previousButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0x00010000));
    nextButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0x00010000));

    for (auto* box : {&polyList, &bendUpList, &bendDownList})
        addAndMakeVisible(*box);
    polyLabel.setText("Poly:", juce::dontSendNotification);
    bendUpLabel.setText("Bend up:", juce::dontSendNotification);
    bendDownLabel.setText("Bend down:", juce::dontSendNotification);
    for (auto* label : {&polyLabel, &bendUpLabel, &bendDownLabel})
    {
        addAndMakeVisible(*label);
        label->setColour(juce::Label::textColourId, juce::Colours::black);
        label->setLookAndFeel(&look2);
        label->setJustificationType(juce::Justification::centredLeft);
    }

    for (int n = 1; n <= kBendRangeItems; ++n)
    {
        bendUpList.addItem(juce::String(n), n);
        bendDownList.addItem(juce::String(n), n);
    }
    for (auto* box : {&polyList, &bendUpList, &bendDownList})
    {
        box->setLookAndFeel(&look2);
        box->setColour(juce::ComboBox::arrowColourId, kArrowColour);
        box->setColour(juce::ComboBox::textColourId, juce::Colours::black);
    }
    bendUpList.setSelectedId(processor.getBendRangeUp(), juce::sendNotificationAsync);
    bendDownList.setSelectedId(processor.getBendRangeDown(), juce::sendNotificationAsync);

    // The engine's bend ranges are read by the audio thread: written through the
    // processor. An unselected list (id 0) leaves them as they are.
    bendUpList.onChange = [this] {
        if (const int id = bendUpList.getSelectedId(); id > 0)
            editor->processor.setBendRangeUp(id);
    };
    bendDownList.onChange = [this] {
        if (const int id = bendDownList.getSelectedId(); id > 0)
            editor->processor.setBendRangeDown(id);
    };

    // The list shows the polyphony parameter's own value; opening the editor must not
    // change the patch's polyphony.
    attach(ctl::kPolyphony, polyList);

    bankLoadButton.onClick = [this] { loadFile(false); };
    bankSaveButton.onClick = [this] { saveFile(false); };
    patchLoadButton.onClick = [this] { loadFile(true); };
    patchSaveButton.onClick = [this] { saveFile(true); };
    instrumentButton.onClick = [this] { loadInstrument(); };
    previousButton.onClick = [this] { stepProgram(-1); };
    nextButton.onClick = [this] { stepProgram(1); };
    patchList.onChange = [this] { selectChosenProgram(); };

    commentsEditor.setText(processor.patchComments, false);
}

MainPanel::~MainPanel()
{
    DiscardAttachments();
    commentsEditor.removeListener(this);
    for (auto* component : getChildren())
        component->setLookAndFeel(nullptr);
}

void MainPanel::setAllPatchNames(const preset* bank)
{
    patchList.clear(juce::sendNotificationAsync);
    if (bank == nullptr)
        return;
    for (int i = 0; i < Vexo::kBankSize; ++i)
    {
        const auto name = patchName(bank[i]);
        patchList.addItem(name.isEmpty() ? juce::String("---") : name, i + 1);
    }
    // Selects the first item of that name; an empty name matches no item.
    patchList.setText(patchName(bank[0]), juce::sendNotificationAsync);
}

void MainPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int m = editor->margin;
    const auto& look2 = editor->lookAndFeel2;

    const juce::Font labelFont(look2.smallFontHeight, juce::Font::bold);
    for (auto* label : {&bankLabel, &patchLabel, &patchNameLabel, &polyLabel, &bendUpLabel, &bendDownLabel})
        label->setFont(labelFont);
    const juce::Font commentFont(look2.labelFontHeight, juce::Font::plain);
    commentsEditor.setFont(commentFont);
    commentsEditor.applyFontToAllText(commentFont);

    const int a = (12 * m) / 10;
    const int b = (24 * m) / 10;
    const int c = (14 * m) / 12;

    // Row 1: the headings, and the previous and next buttons around "PATCH".
    const auto thirds = withMargin(fromSplit({0, W}, 3), 1);
    bankLabel.setBounds(thirds[0].start, 0, thirds[0].end - thirds[0].start, a);
    patchNameLabel.setBounds(thirds[2].start, 0, thirds[2].end - thirds[2].start, a);
    const auto middle = fromProportionalSplit(thirds[1], {1, 1, 4, 1, 1});
    previousButton.setBounds(middle[1].start, 0, middle[1].end - middle[1].start, a);
    patchLabel.setBounds(middle[2].start, 0, middle[2].end - middle[2].start, a);
    nextButton.setBounds(middle[3].start, 0, middle[3].end - middle[3].start, a);

    // Row 2: each third halved; the last two halves join for the instrument button.
    spans halves;
    for (const auto& third : withMargin(fromSplit({0, W}, 3), m / 2))
    {
        const int h = (third.end - third.start) / 2;
        halves.push_back({third.start, third.start + h});
        halves.push_back({third.start + h, third.start + 2 * h});
    }
    halves = withMargin(halves, 1);
    halves[4].end = halves[5].end;
    juce::TextButton* row2[] = {&bankLoadButton, &bankSaveButton, &patchLoadButton, &patchSaveButton,
                                &instrumentButton};
    for (size_t i = 0; i < std::size(row2); ++i)
        row2[i]->setBounds(halves[i].start, a, halves[i].end - halves[i].start, a);

    patchList.setBounds(0, 2 * a, W, b);

    // Heading strips and their contents, the comment taking what the others leave.
    const int rest = std::max(0, H - (2 * a + b) - (3 * m + 2 * c));
    areas.clear();
    int y = 2 * a + b;
    for (int height : {m, rest, m, c, m, c})
    {
        areas.emplace_back(0, y, W, height);
        y += height;
    }

    const auto& commentArea = areas[1];
    commentsEditor.setBounds(commentArea.getX() + 2, commentArea.getY(), std::max(0, commentArea.getWidth() - 2),
                             commentArea.getHeight());
    placeInRow({{&polyLabel, (25 * c) / 10}, {&polyList, (25 * c) / 10}}, areas[3]);
    placeInRow({{&bendUpLabel, 4 * c}, {&bendUpList, 2 * c}, {&bendDownLabel, 5 * c}, {&bendDownList, 2 * c}},
               areas[5]);
}

void MainPanel::paint(juce::Graphics& g)
{
    if (areas.empty())
        return;
    const float f = editor->lookAndFeel2.smallFontHeight;
    const int inset = (int)f / 2;
    g.setFont(juce::Font(f, juce::Font::bold));
    for (size_t k = 0; k < areas.size(); k += 2)
    {
        const auto& area = areas[k];
        g.setColour(editor->lookAndFeel1.panelColour);
        g.fillRect(area);
        g.setColour(kLineColour);
        g.fillRect(area.getX(), area.getY(), area.getWidth(), 1);
        g.setColour(juce::Colours::black);
        g.drawText(kHeadings[k / 2], area.getX() + inset, area.getY(), std::max(0, area.getWidth() - 2 * inset),
                   std::max(0, area.getHeight()), juce::Justification::topLeft, true);
    }
    g.setColour(kLineColour);
    g.drawRect(juce::Rectangle<int>(areas.front().getTopLeft(), areas.back().getBottomRight()), 1);
}

void MainPanel::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return ends the editing instead of starting a new line.
    storeComment();
    juce::Component::unfocusAllComponents();
}

void MainPanel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    storeComment();
    juce::Component::unfocusAllComponents();
}

void MainPanel::textEditorFocusLost(juce::TextEditor&)
{
    storeComment();
}

void MainPanel::storeComment()
{
    editor->processor.patchComments = commentsEditor.getText();
}

// The chosen file's full path, and a copy in the buffer the engine's file code takes;
// false when nothing was chosen or the path does not fit (which is said in an alert).
static bool chosenPath(const juce::File& file, std::string& path, char (&buffer)[kPathBuffer])
{
    if (file == juce::File())
        return false;
    path = file.getFullPathName().toStdString();
    if (path.size() >= kPathBuffer)
    {
        alertPathTooLong(path);
        return false;
    }
    path.copy(buffer, path.size());
    return true;
}

void MainPanel::loadFile(bool patch)
{
    const auto& dialog = patch ? kLoadPatch : kLoadBank;
    const auto file = chooseFileToOpen(dialog.title, dialog.patterns);
    std::string path;
    char buffer[kPathBuffer] = {};
    if (!chosenPath(file, path, buffer))
        return;

    auto& processor = editor->processor;
    Vexo& engine = *processor.engine;
    // A file that was not read leaves the bank, the program and the live edits alone.
    if (!engine.LoadSave(buffer, patch ? 2 : 0))
    {
        MessageBox(("Could not load (" + path + ")").c_str(), "Error");
        return;
    }
    // A patch goes back into the slot it was saved from, which the load made current.
    processor.setCurrentProgram(patch ? engine.currentProgram : 0);
    processor.stateLoaded = 1;
}

void MainPanel::saveFile(bool patch)
{
    const auto& dialog = patch ? kSavePatch : kSaveBank;
    const auto file = chooseFileToSave(dialog.title, dialog.patterns);
    std::string path;
    char buffer[kPathBuffer] = {};
    if (!chosenPath(file, path, buffer))
        return;
    // The file's header holds the polyphony and bend ranges just set, also while the
    // audio thread has not taken them yet. A failed write is reported by the writer.
    editor->processor.saveBankOrPatch(buffer, patch);
}

void MainPanel::loadInstrument()
{
    const auto file = chooseFileToOpen(kLoadInstrument.title, kLoadInstrument.patterns);
    if (file != juce::File())
        editor->processor.loadInstrument(file.getFullPathName().toStdString());
}

void MainPanel::stepProgram(int step)
{
    auto& processor = editor->processor;
    const int next = processor.getCurrentProgram() + step;
    if (next < 0 || next >= Vexo::kBankSize)
        return;
    processor.setCurrentProgram(next);
    // The program is loaded already; the list only follows.
    patchList.setSelectedId(next + 1, juce::dontSendNotification);
}

void MainPanel::selectChosenProgram()
{
    // The list's change message also comes after a refill or a selection made by code
    // for the program that is already current; loading it again would repeat the load,
    // and any alert with it, of the action that made it current.
    const int program = patchList.getSelectedId() - 1;
    if (program != editor->processor.getCurrentProgram())
        editor->processor.setCurrentProgram(program);
}
