// The main page: layout, lists, patch stepping, files through the dialog seam, the
// instrument load, the comment, polyphony and bend ranges, painting and teardown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlertRecorder.h"
#include "DialogRecorder.h"
#include "PluginEditor.h"
#include "ProcessorHarness.h"
#include "TempFolder.h"

namespace
{
using Rect = juce::Rectangle<int>;

// Lets the asynchronous change messages already posted reach their handlers.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// The page's size and the editor's margin at a window width, from the editor's layout
// rules: design lengths scale with the width, the page sits in the centre frame under
// the row of page switches.
struct PageSize
{
    int width, height, margin;
    bool operator==(const PageSize& o) const { return width == o.width && height == o.height && margin == o.margin; }
};

PageSize pageAt(int windowWidth)
{
    const auto unit = [windowWidth](int k) { return (int)((float)(k * windowWidth) / 840.0f + 0.5f); };
    const int m = unit(13), u71 = unit(71), u90 = unit(90), u120 = unit(120), u244 = unit(244), u4 = unit(4);
    const int left = -2 + u244 + 4;
    const int gap = (windowWidth - u244) - left;
    const int top = u120 + u71;
    const int bottom = u120 + u71 + 3 * u90;
    const int frameWidth = std::max(0, gap - 2 * (gap / 30));
    const int frameHeight = std::max(0, bottom - top - 2 * (gap / 15));
    const int width = std::max(0, frameWidth - 2 * (frameWidth / 10));
    const int rest = std::max(0, frameHeight - (13 * m) / 20);
    const int switchRow = std::min((3 * m) / 2, rest);
    return {width, rest - switchRow - std::min(u4, rest - switchRow), m};
}

// Where every control and area of the page belongs, worked out from the layout rules
// with plain arithmetic. Order: the eighteen controls as listed below, then the six areas.
std::vector<Rect> expectedLayout(int W, int H, int m)
{
    const int a = (12 * m) / 10, b = (24 * m) / 10, c = (14 * m) / 12;
    std::vector<Rect> out;
    // Thirds of the width, shrunk by the margin (half at the start, the rest at the end).
    const auto third = [W](int k, int margin) {
        return std::pair<int, int>{(k * W) / 3 + margin / 2, ((k + 1) * W) / 3 + margin / 2 - margin};
    };
    const auto [s0, e0] = third(0, 1);
    const auto [s1, e1] = third(1, 1);
    const auto [s2, e2] = third(2, 1);
    // The middle third in eighths: previous 1, "PATCH" 4, next 1, one empty each side.
    const int L = e1 - s1;
    const auto at = [&](int eighths) { return s1 + (eighths * L) / 8; };
    out.emplace_back(s0, 0, e0 - s0, a);                      // bankLabel
    out.emplace_back(at(1), 0, at(2) - at(1), a);             // previousButton
    out.emplace_back(at(2), 0, at(6) - at(2), a);             // patchLabel
    out.emplace_back(at(6), 0, at(7) - at(6), a);             // nextButton
    out.emplace_back(s2, 0, e2 - s2, a);                      // patchNameLabel
    std::vector<std::pair<int, int>> halves;
    for (int k = 0; k < 3; ++k)
    {
        const auto [s, e] = third(k, m / 2);
        const int h = (e - s) / 2;
        halves.push_back({s, s + h - 1});
        halves.push_back({s + h, s + 2 * h - 1});
    }
    for (int i = 0; i < 4; ++i)                               // bank and patch LOAD, SAVE
        out.emplace_back(halves[i].first, a, halves[i].second - halves[i].first, a);
    out.emplace_back(halves[4].first, a, halves[5].second - halves[4].first, a);   // instrumentButton
    out.emplace_back(0, 2 * a, W, b);                         // patchList
    const int y0 = 2 * a + b;
    const int r = H - y0 - 3 * m - 2 * c;
    out.emplace_back(2, y0 + m, W - 2, r);                    // commentsEditor
    const int y3 = y0 + 2 * m + r, y5 = y3 + c + m;
    out.emplace_back(2, y3, (25 * c) / 10, c);                // polyLabel
    out.emplace_back(2 + (25 * c) / 10, y3, (25 * c) / 10, c);
    out.emplace_back(2, y5, 4 * c, c);                        // bendUpLabel
    out.emplace_back(2 + 4 * c, y5, 2 * c, c);
    out.emplace_back(2 + 6 * c, y5, 5 * c, c);                // bendDownLabel
    out.emplace_back(2 + 11 * c, y5, 2 * c, c);
    for (const auto& [y, h] : std::vector<std::pair<int, int>>{
             {y0, m}, {y0 + m, r}, {y0 + m + r, m}, {y3, c}, {y3 + c, m}, {y5, c}})
        out.emplace_back(0, y, W, h);
    return out;
}

const char* const kControlNames[] = {"bankLabel",       "previousButton",  "patchLabel",    "nextButton",
                                     "patchNameLabel",  "bankLoadButton",  "bankSaveButton", "patchLoadButton",
                                     "patchSaveButton", "instrumentButton", "patchList",     "commentsEditor",
                                     "polyLabel",       "polyList",        "bendUpLabel",   "bendUpList",
                                     "bendDownLabel",   "bendDownList"};

// An editor on a fresh processor with the main page laid out as the editor's layout
// would at the given page size and margin. Alerts and dialogs are recorded.
struct Page
{
    // Built before the recorder: the processor installs its alert window.
    VelmoraAudioProcessor processor;
    Vexo& engine = *processor.engine;
    AlertRecorder alerts;
    DialogRecorder dialogs;
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;
    MainPanel* panel = nullptr;

    Page()
    {
        open();
        layOut(264, 193, 13);
    }

    void open()
    {
        editor = std::make_unique<VelmoraAudioProcessorEditor>(processor);
        panel = &editor->mainPanel;
        // The page is driven alone: a tick of the editor's refresh would clear the flags
        // these tests read. (The timer is a private base; a C-style cast reaches it.)
        ((juce::Timer&)*editor).stopTimer();
        settle();
    }

    void layOut(int width, int height, int m)
    {
        editor->margin = m;
        for (VelmoraLookAndFeel2* look : {static_cast<VelmoraLookAndFeel2*>(&editor->lookAndFeel2),
                                          static_cast<VelmoraLookAndFeel2*>(&editor->lookAndFeel3)})
        {
            look->labelFontHeight = (float)m;
            look->smallFontHeight = (float)((11 * m) / 13);
        }
        panel->setSize(width, height);
        panel->resized();
    }

    std::vector<Rect> controlBounds() const
    {
        const MainPanel& p = *panel;
        std::vector<Rect> out;
        for (const juce::Component* c : std::initializer_list<const juce::Component*>{
                 &p.bankLabel, &p.previousButton, &p.patchLabel, &p.nextButton, &p.patchNameLabel,
                 &p.bankLoadButton, &p.bankSaveButton, &p.patchLoadButton, &p.patchSaveButton,
                 &p.instrumentButton, &p.patchList, &p.commentsEditor, &p.polyLabel, &p.polyList,
                 &p.bendUpLabel, &p.bendUpList, &p.bendDownLabel, &p.bendDownList})
            out.push_back(c->getBounds());
        return out;
    }

    void click(juce::Button& button)
    {
        button.onClick();
        settle();
    }

    // Presses a button whose dialog answers with the file.
    void choose(juce::Button& button, const juce::File& file)
    {
        dialogs.answer = file;
        click(button);
    }

    void choose(juce::Button& button, const std::string& path) { choose(button, juce::File(path)); }

    // Whether the bank still holds exactly these bytes.
    std::vector<char> bankBytes() const
    {
        const char* bytes = reinterpret_cast<const char*>(engine.presets);
        return {bytes, bytes + sizeof(preset) * Vexo::kBankSize};
    }

    void setName(int slot, const char* name, size_t length)
    {
        std::memset(engine.presets[slot].name, 0, sizeof(engine.presets[slot].name));
        std::memcpy(engine.presets[slot].name, name, length);
    }
};

std::string repeated(char c, size_t n)
{
    return std::string(n, c);
}

// An SFZ instrument "<folder>/<name>.sfz" over a short sine "<folder>/<name>.wav".
void writeInstrument(const TempFolder& root, const std::string& folder, const std::string& name, int keyCenter)
{
    std::vector<int16_t> values(4410);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (int16_t)((i % 100) * 300 - 15000);
    root.write(folder + "/" + name + ".wav", wav::pcm16File(1, 44100, values));
    root.write(folder + "/" + name + ".sfz",
               "<region> sample=" + name + ".wav pitch_keycenter=" + std::to_string(keyCenter) + "\n");
}

uintmax_t fileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}
} // namespace

TEST(MainPanelLayout, DesignSize)
{
    EXPECT_EQ(pageAt(840), (PageSize{264, 193, 13}));
    Page page;
    const std::vector<Rect> table = {
        {0, 0, 87, 15},    {98, 0, 11, 15},    {109, 0, 44, 15},   {153, 0, 11, 15},   {176, 0, 87, 15},
        {3, 15, 40, 15},   {44, 15, 40, 15},   {91, 15, 40, 15},   {132, 15, 40, 15},  {179, 15, 81, 15},
        {0, 30, 264, 31},  {2, 74, 262, 63},   {2, 150, 37, 15},   {39, 150, 37, 15},  {2, 178, 60, 15},
        {62, 178, 30, 15}, {92, 178, 75, 15},  {167, 178, 30, 15},
    };
    const std::vector<Rect> areas = {{0, 61, 264, 13},  {0, 74, 264, 63},  {0, 137, 264, 13},
                                     {0, 150, 264, 15}, {0, 165, 264, 13}, {0, 178, 264, 15}};
    const auto bounds = page.controlBounds();
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(bounds[i], table[i]) << kControlNames[i];
    EXPECT_EQ(page.panel->areas, areas);

    // The test's own working of the rules gives the same table.
    auto worked = expectedLayout(264, 193, 13);
    EXPECT_EQ(std::vector<Rect>(worked.begin(), worked.begin() + 18), table);
    EXPECT_EQ(std::vector<Rect>(worked.begin() + 18, worked.end()), areas);

    // Headings in bold at the small height, the comment plain at the margin.
    EXPECT_EQ(page.panel->bankLabel.getFont().getHeight(), 11.0f);
    EXPECT_TRUE(page.panel->bendDownLabel.getFont().isBold());
    EXPECT_EQ(page.panel->commentsEditor.getFont().getHeight(), 13.0f);
    EXPECT_FALSE(page.panel->commentsEditor.getFont().isBold());
}

TEST(MainPanelLayout, SmallestAndLargestWindow)
{
    // 420 x 305 and 1680 x 1220 keep the window's 840:610 ratio.
    EXPECT_EQ(pageAt(420), (PageSize{132, 97, 7}));
    EXPECT_EQ(pageAt(1680), (PageSize{526, 385, 26}));
    Page page;
    for (int width : {420, 1680})
    {
        const auto size = pageAt(width);
        page.layOut(size.width, size.height, size.margin);
        const auto expected = expectedLayout(size.width, size.height, size.margin);
        const auto bounds = page.controlBounds();
        for (size_t i = 0; i < bounds.size(); ++i)
            EXPECT_EQ(bounds[i], expected[i]) << kControlNames[i] << " at window width " << width;
        EXPECT_EQ(page.panel->areas, std::vector<Rect>(expected.begin() + 18, expected.end())) << width;
    }
}

TEST(MainPanelTexts, ControlsItemsAndStartingValues)
{
    VelmoraAudioProcessor processor;
    processor.setBendRangeUp(5);
    processor.setBendRangeDown(12);
    processor.patchComments = "Typed earlier";
    VelmoraAudioProcessorEditor editor(processor);
    // The first refresh would show the patch's own comment instead.
    ((juce::Timer&)editor).stopTimer();
    settle();
    const MainPanel& p = editor.mainPanel;

    const std::pair<const juce::Label*, const char*> labels[] = {
        {&p.bankLabel, "BANK"},   {&p.patchLabel, "PATCH"},       {&p.patchNameLabel, "Patch Name"},
        {&p.polyLabel, "Poly:"}, {&p.bendUpLabel, "Bend up:"}, {&p.bendDownLabel, "Bend down:"}};
    for (const auto& [label, text] : labels)
        EXPECT_EQ(label->getText(), text);
    const std::pair<const juce::Button*, const char*> buttons[] = {
        {&p.previousButton, "<"},     {&p.nextButton, ">"},         {&p.bankLoadButton, "LOAD"},
        {&p.bankSaveButton, "SAVE"},  {&p.patchLoadButton, "LOAD"}, {&p.patchSaveButton, "SAVE"},
        {&p.instrumentButton, "LOAD SFZ/REX"}};
    for (const auto& [button, text] : buttons)
        EXPECT_EQ(button->getButtonText(), text);

    for (const juce::ComboBox* box : {&p.bendUpList, &p.bendDownList})
    {
        ASSERT_EQ(box->getNumItems(), 64);
        for (int i = 0; i < 64; ++i)
        {
            EXPECT_EQ(box->getItemId(i), i + 1);
            EXPECT_EQ(box->getItemText(i), juce::String(i + 1));
        }
    }
    EXPECT_EQ(p.bendUpList.getSelectedId(), 5);
    EXPECT_EQ(p.bendDownList.getSelectedId(), 12);
    // Selecting the engine's values writes them back unchanged.
    EXPECT_EQ(processor.getBendRangeUp(), 5);
    EXPECT_EQ(processor.getBendRangeDown(), 12);

    ASSERT_EQ(p.polyList.getNumItems(), 33);
    EXPECT_EQ(p.polyList.getItemText(0), "8");
    EXPECT_EQ(p.polyList.getItemText(32), "40");
    ASSERT_EQ(p.patchList.getNumItems(), 128);
    EXPECT_EQ(p.patchList.getItemText(127), "Init Patch");
    EXPECT_EQ(p.patchList.getItemId(127), 128);

    EXPECT_EQ(p.commentsEditor.getText(), "Typed earlier");
    EXPECT_TRUE(p.commentsEditor.isMultiLine());
    EXPECT_EQ(p.getNumChildComponents(), 18);
    for (auto* child : p.getChildren())
        EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(&p.patchList.getLookAndFeel(), &editor.lookAndFeel3);
    EXPECT_EQ(&p.commentsEditor.getLookAndFeel(), &editor.lookAndFeel2);
    EXPECT_EQ(p.previousButton.findColour(juce::TextButton::buttonColourId), juce::Colour(0x00010000));
    EXPECT_EQ(p.bendUpList.findColour(juce::ComboBox::arrowColourId), juce::Colour(0xff607890));
}

TEST(MainPanelNames, LatinOneAtMostThirtyTwoBytesAndEmptyNames)
{
    Page page;
    page.setName(0, "Pad", 3);
    page.setName(3, "Caf\xE9 Keys", 9);
    page.setName(5, "", 0);
    // A name that fills all 32 bytes runs into the comment field; only the 32 count.
    page.setName(7, repeated('N', 32).c_str(), 32);
    std::strcpy(page.engine.presets[7].comment, "comment text");
    page.panel->setAllPatchNames(page.engine.presets);

    const juce::juce_wchar cafe[] = {'C', 'a', 'f', 0xE9, ' ', 'K', 'e', 'y', 's', 0};
    const std::pair<int, juce::String> items[] = {
        {0, "Pad"},
        {3, juce::String(juce::CharPointer_UTF32(cafe))},
        {5, "---"},
        {7, juce::String(repeated('N', 32))},
        {6, "Init Patch"},
    };
    for (const auto& [slot, text] : items)
        EXPECT_EQ(page.panel->patchList.getItemText(slot), text) << "slot " << slot;
    EXPECT_EQ(page.panel->patchList.getItemText(3)[3], (juce::juce_wchar)0xE9);
    // The refill selects the first item named like record 0.
    EXPECT_EQ(page.panel->patchList.getSelectedId(), 1);

    // An empty first name matches no item: nothing is selected, and the program stays.
    page.setName(0, "", 0);
    page.processor.setCurrentProgram(9);
    page.panel->setAllPatchNames(page.engine.presets);
    settle();
    EXPECT_EQ(page.panel->patchList.getSelectedId(), 0);
    EXPECT_EQ(page.panel->patchList.getItemText(0), "---");
    EXPECT_EQ(page.processor.getCurrentProgram(), 9);
}

TEST(MainPanelPrograms, PreviousAndNextStepWithinTheBank)
{
    const struct
    {
        int start;
        bool next;
        int program;
    } cases[] = {{0, false, 0}, {127, true, 127}, {3, true, 4}, {3, false, 2}, {126, true, 127}, {1, false, 0}};
    Page page;
    for (const auto& c : cases)
    {
        page.processor.setCurrentProgram(c.start);
        page.panel->patchList.setSelectedId(c.start + 1, juce::dontSendNotification);
        page.processor.presetChanged = 0;
        page.click(c.next ? page.panel->nextButton : page.panel->previousButton);
        EXPECT_EQ(page.processor.getCurrentProgram(), c.program) << c.start << (c.next ? " next" : " previous");
        EXPECT_EQ(page.panel->patchList.getSelectedId(), c.program + 1) << c.start;
        // Stepping past either end does nothing at all.
        EXPECT_EQ(page.processor.presetChanged.load(), c.program != c.start ? 1 : 0) << c.start;
    }
}

TEST(MainPanelPrograms, ListChoiceSelectsItsProgramAndUnmatchedTextNothing)
{
    Page page;
    page.processor.setCurrentProgram(6);
    page.panel->patchList.setSelectedId(7, juce::dontSendNotification);
    page.panel->patchList.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(page.processor.getCurrentProgram(), 0);
    page.panel->patchList.setSelectedId(42, juce::sendNotificationSync);
    EXPECT_EQ(page.processor.getCurrentProgram(), 41);

    page.processor.presetChanged = 0;
    page.panel->patchList.setText("No such patch", juce::sendNotificationSync);
    EXPECT_EQ(page.panel->patchList.getSelectedId(), 0);
    EXPECT_EQ(page.processor.getCurrentProgram(), 41);
    EXPECT_EQ(page.processor.presetChanged.load(), 0);
}

// With an instrument that cannot be found, every load shows an alert: one action must
// load once, also when the list and the editor's refresh follow it.
TEST(MainPanelPrograms, OneActionLoadsOnceAndAlertsOnce)
{
    TempFolder folder;
    Page page;
    for (int slot : {0, 4, 5})
        harness::nameInstrument(page.engine, slot, folder.path() + "/", "missing.sfz");
    const std::string bank = folder / "missing.fxb";
    page.choose(page.panel->bankSaveButton, bank);
    ASSERT_EQ(fileSize(bank), 1636040u);

    const auto countAfter = [&](auto action) {
        page.alerts.clear();
        action();
        settle();
        // What the editor's refresh does after a load: refill, reselect, asynchronously.
        page.panel->setAllPatchNames(page.engine.presets);
        page.panel->patchList.setSelectedId(page.processor.getCurrentProgram() + 1, juce::sendNotificationAsync);
        settle();
        return page.alerts.alerts().size();
    };
    page.processor.setCurrentProgram(3);
    page.panel->patchList.setSelectedId(4, juce::dontSendNotification);
    EXPECT_EQ(countAfter([&] { page.click(page.panel->nextButton); }), 1u);
    EXPECT_EQ(page.processor.getCurrentProgram(), 4);
    EXPECT_EQ(countAfter([&] { page.click(page.panel->nextButton); }), 1u);
    EXPECT_EQ(countAfter([&] { page.click(page.panel->previousButton); }), 1u);
    EXPECT_EQ(countAfter([&] { page.choose(page.panel->bankLoadButton, bank); }), 1u);
    EXPECT_EQ(page.processor.getCurrentProgram(), 0);
    EXPECT_EQ(countAfter([&] { page.panel->patchList.setSelectedId(6, juce::sendNotificationAsync); }), 1u);
    EXPECT_EQ(page.processor.getCurrentProgram(), 5);
    EXPECT_EQ(page.alerts.alerts()[0], (AlertRecorder::Alert{"File not found (missing.sfz)", "Error"}));
}

TEST(MainPanelFiles, DialogTitlesAndPatternsAndCancelDoesNothing)
{
    Page page;
    MainPanel& p = *page.panel;
    const struct
    {
        juce::Button* button;
        bool save;
        const char* title;
        const char* patterns;
    } cases[] = {
        {&p.bankLoadButton, false, "Load Bank", "*.fxb;*.FXB"},
        {&p.bankSaveButton, true, "Save Bank", "*.fxb;*.FXB"},
        {&p.patchLoadButton, false, "Load Patch", "*.fxp;*.FXP"},
        {&p.patchSaveButton, true, "Save Patch", "*.fxp;*.FXP"},
        {&p.instrumentButton, false, "Load SFZ/REX", "*.sfz;*.SFZ;*.rex;*.REX;*.rx2;*.RX2;*.rcy;*.RCY"},
    };
    page.processor.setCurrentProgram(2);
    page.engine.FreeRegions();
    page.engine.regions = new region[1]();
    page.engine.regionCount = 1;
    const auto bank = page.bankBytes();
    const std::string folder(page.engine.instrumentFolder);
    for (const auto& c : cases)
    {
        page.dialogs.calls.clear();
        page.processor.presetChanged = 0;
        page.choose(*c.button, juce::File());
        ASSERT_EQ(page.dialogs.calls.size(), 1u) << c.title;
        EXPECT_EQ(page.dialogs.calls[0].save, c.save) << c.title;
        EXPECT_EQ(page.dialogs.calls[0].title, c.title);
        EXPECT_EQ(page.dialogs.calls[0].patterns, c.patterns);
        EXPECT_TRUE(page.bankBytes() == bank) << c.title;
        EXPECT_EQ(page.processor.getCurrentProgram(), 2);
        EXPECT_EQ(page.engine.regionCount, 1) << c.title;
        EXPECT_EQ(std::string(page.engine.instrumentFolder), folder);
        EXPECT_EQ(page.processor.presetChanged.load(), 0);
        EXPECT_EQ(page.processor.stateLoaded.load(), 0);
    }
    EXPECT_TRUE(page.alerts.alerts().empty());
}

TEST(MainPanelFiles, SaveAndLoadBankAndPatch)
{
    TempFolder folder;
    Page page;
    MainPanel& p = *page.panel;
    page.setName(5, "Bell", 4);
    page.processor.setCurrentProgram(5);
    // A live edit reaches the saved patch.
    page.processor.parameters.getParameter("74")->setValueNotifyingHost(0.125f);

    const std::string bank = folder / "all.fxb";
    const std::string patch = folder / "bell.fxp";
    page.choose(p.bankSaveButton, bank);
    page.choose(p.patchSaveButton, patch);
    EXPECT_EQ(fileSize(bank), 1636040u);
    EXPECT_EQ(fileSize(patch), 12880u);

    // Loading the bank brings the names back and selects program 0.
    page.setName(5, "Changed", 7);
    page.setName(9, "Other", 5);
    page.processor.setCurrentProgram(9);
    page.choose(p.bankLoadButton, bank);
    EXPECT_STREQ(page.engine.presets[5].name, "Bell");
    EXPECT_STREQ(page.engine.presets[9].name, "Init Patch");
    EXPECT_EQ(page.processor.getCurrentProgram(), 0);
    EXPECT_EQ(page.processor.stateLoaded.exchange(0), 1);

    // The patch goes back into slot 5 and makes it current, with its saved volume.
    page.setName(5, "Changed", 7);
    page.engine.presets[5].controllers[74] = 0.9f;
    page.choose(p.patchLoadButton, patch);
    EXPECT_STREQ(page.engine.presets[5].name, "Bell");
    EXPECT_EQ(page.processor.getCurrentProgram(), 5);
    EXPECT_EQ(page.engine.controllers[74], 0.125f);
    EXPECT_EQ(page.processor.stateLoaded.exchange(0), 1);
    EXPECT_TRUE(page.alerts.alerts().empty());
}

TEST(MainPanelFiles, RefusedFileChangesNothingAndAlertsOnce)
{
    TempFolder folder;
    // Another plug-in's preset: the right containers, a foreign identifier.
    std::vector<uint8_t> foreign(160 + 1635880, 0);
    std::memcpy(foreign.data(), "CcnK", 4);
    std::memcpy(foreign.data() + 8, "FBCh", 4);
    std::memcpy(foreign.data() + 16, "XXXX", 4);
    const std::string foreignBank = folder.write("foreign.fxb", foreign);
    std::vector<uint8_t> foreignPatch(foreign.begin(), foreign.begin() + 60 + 12820);
    const std::string foreignPreset = folder.write("foreign.fxp", foreignPatch);
    const std::string shortFile = folder.write("short.fxb", std::string("CcnK"));
    const std::string missing = folder / "missing.fxp";

    Page page;
    const struct
    {
        juce::Button* button;
        std::string path;
    } cases[] = {{&page.panel->bankLoadButton, foreignBank},
                 {&page.panel->patchLoadButton, foreignPreset},
                 {&page.panel->bankLoadButton, shortFile},
                 {&page.panel->patchLoadButton, missing}};
    page.processor.setCurrentProgram(3);
    page.processor.parameters.getParameter("74")->setValueNotifyingHost(0.25f);
    const auto bank = page.bankBytes();
    for (const auto& c : cases)
    {
        page.alerts.clear();
        page.processor.presetChanged = 0;
        page.choose(*c.button, c.path);
        EXPECT_TRUE(page.bankBytes() == bank) << c.path;
        EXPECT_EQ(page.processor.getCurrentProgram(), 3) << c.path;
        EXPECT_EQ(page.engine.controllers[74], 0.25f) << c.path;
        EXPECT_EQ(page.processor.presetChanged.load(), 0) << c.path;
        EXPECT_EQ(page.processor.stateLoaded.load(), 0) << c.path;
        ASSERT_EQ(page.alerts.alerts().size(), 1u) << c.path;
        EXPECT_EQ(page.alerts.alerts()[0], (AlertRecorder::Alert{"Could not load (" + c.path + ")", "Error"}));
    }
}

TEST(MainPanelFiles, PathsLongerThanTheBuffersAreRefused)
{
    TempFolder folder;
    Page page;
    MainPanel& p = *page.panel;
    // 999 bytes is the longest path the file functions take.
    const std::string longest = "/" + repeated('d', 992) + "/x.fxb";
    ASSERT_EQ(longest.size(), 999u);
    const std::string tooLong = "/" + repeated('d', 993) + "/x.fxb";
    const auto bank = page.bankBytes();
    for (juce::Button* button : {&p.bankLoadButton, &p.patchLoadButton, &p.bankSaveButton, &p.patchSaveButton})
    {
        page.alerts.clear();
        page.choose(*button, tooLong);
        ASSERT_EQ(page.alerts.alerts().size(), 1u) << button->getButtonText();
        EXPECT_EQ(page.alerts.alerts()[0], (AlertRecorder::Alert{"Path too long (" + tooLong + ")", "Error"}));
    }
    // At the limit the path reaches the file functions, which find no such file.
    page.alerts.clear();
    page.choose(p.bankLoadButton, longest);
    ASSERT_EQ(page.alerts.alerts().size(), 1u);
    EXPECT_EQ(page.alerts.alerts()[0].message, "Could not load (" + longest + ")");
    EXPECT_TRUE(page.bankBytes() == bank);

    // An instrument: 999 bytes of folder and 219 of name fit the patch; one more does not.
    harness::writeSineInstrument(folder, "kit", 440.0, 69);
    page.choose(p.instrumentButton, folder / "kit.sfz");
    ASSERT_EQ(page.engine.regionCount, 1);
    region* loaded = page.engine.regions;
    const std::string folder999 = "/" + repeated('f', 997) + "/";
    const struct
    {
        std::string path;
        bool refused;
    } instruments[] = {
        {folder999 + "kit.sfz", false},
        {"/" + folder999 + "kit.sfz", true},
        {"/tmp/" + repeated('n', 215) + ".sfz", false},
        {"/tmp/" + repeated('n', 216) + ".sfz", true},
    };
    for (const auto& c : instruments)
    {
        page.alerts.clear();
        page.choose(p.instrumentButton, c.path);
        ASSERT_EQ(page.alerts.alerts().size(), 1u) << c.path.size();
        if (c.refused)
        {
            EXPECT_EQ(page.alerts.alerts()[0], (AlertRecorder::Alert{"Path too long (" + c.path + ")", "Error"}));
            // Nothing was unloaded or recorded.
            EXPECT_EQ(page.engine.regions, loaded);
            EXPECT_EQ(page.engine.regionCount, 1);
            EXPECT_STREQ(page.engine.presets[0].fileName, "kit.sfz");
        }
        else
        {
            // The loader ran: the old instrument is gone, and the file is not there.
            EXPECT_EQ(page.alerts.alerts()[0].message.rfind("File not found (", 0), 0u);
            EXPECT_EQ(page.engine.regionCount, 0);
            // Reload the good one for the next case.
            page.choose(p.instrumentButton, folder / "kit.sfz");
            loaded = page.engine.regions;
        }
    }
}

TEST(MainPanelInstrument, ChosenPathSplitsIntoFolderAndNameOfTheCurrentPatch)
{
    TempFolder folder;
    writeInstrument(folder, "Kits/Drums", "kit", 57);
    writeInstrument(folder, "Kits/Bass", "bass", 45);
    Page page;
    page.processor.setCurrentProgram(7);
    // A live edit stays: an instrument load neither resets nor pushes the patch again.
    page.processor.parameters.getParameter("74")->setValueNotifyingHost(0.3f);
    page.processor.presetChanged = 0;

    page.choose(page.panel->instrumentButton, folder / "Kits/Drums/kit.sfz");
    EXPECT_EQ(page.engine.regionCount, 1);
    EXPECT_EQ(std::string(page.engine.presets[7].folder), folder / "Kits/Drums/");
    EXPECT_STREQ(page.engine.presets[7].fileName, "kit.sfz");
    EXPECT_STREQ(page.engine.presets[6].fileName, "");
    EXPECT_EQ(page.engine.controllers[74], 0.3f);
    EXPECT_EQ(page.processor.presetChanged.load(), 0);
    EXPECT_EQ(page.engine.loadingPatch.load(), 0);

    // A second load replaces the first.
    page.choose(page.panel->instrumentButton, folder / "Kits/Bass/bass.sfz");
    EXPECT_EQ(page.engine.regionCount, 1);
    EXPECT_EQ(page.engine.regions[0].keyCenter, 45);
    EXPECT_STREQ(page.engine.presets[7].fileName, "bass.sfz");
    EXPECT_TRUE(page.alerts.alerts().empty());

    // A file that is not there is still recorded, split at the last '/'.
    page.choose(page.panel->instrumentButton, std::string("/home/u/Kits/Drums/kit.sfz"));
    EXPECT_STREQ(page.engine.presets[7].folder, "/home/u/Kits/Drums/");
    EXPECT_STREQ(page.engine.presets[7].fileName, "kit.sfz");
    EXPECT_EQ(page.engine.regionCount, 0);
    ASSERT_EQ(page.alerts.alerts().size(), 1u);
    EXPECT_EQ(page.alerts.alerts()[0], (AlertRecorder::Alert{"File not found (kit.sfz)", "Error"}));
}

TEST(MainPanelComment, StoredOnReturnAndOnFocusLossButNotInThePatch)
{
    Page page;
    juce::TextEditor& comment = page.panel->commentsEditor;
    const std::string recordComment(page.engine.presets[0].comment);

    comment.setText("Warm pad", false);
    comment.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(page.processor.patchComments, "Warm pad");
    // Return ends the editing; it does not start a new line.
    EXPECT_EQ(comment.getText(), "Warm pad");

    comment.setText("Slow attack", false);
    comment.focusLost(juce::Component::focusChangedByMouseClick);
    settle();
    EXPECT_EQ(page.processor.patchComments, "Slow attack");
    EXPECT_EQ(std::string(page.engine.presets[0].comment), recordComment);
}

TEST(MainPanelPolyphony, OpeningTheEditorKeepsThePatchPolyphony)
{
    VelmoraAudioProcessor processor;
    auto* poly = processor.parameters.getParameter("321");
    // Choice 16 of "8".."40" is "24".
    poly->setValueNotifyingHost(poly->convertTo0to1(16.0f));
    const float before = poly->getValue();
    {
        VelmoraAudioProcessorEditor editor(processor);
        settle();
        EXPECT_EQ(editor.mainPanel.polyList.getText(), "24");
        EXPECT_EQ(poly->getValue(), before);
        EXPECT_EQ(processor.engine->polyphony, 24);

        // The list drives the parameter.
        editor.mainPanel.polyList.setSelectedId(33, juce::sendNotificationSync);
        EXPECT_EQ(processor.engine->polyphony, 40);
    }
    EXPECT_EQ(processor.engine->polyphony, 40);
}

TEST(MainPanelBend, ListsReachTheEngine)
{
    Page page;
    page.panel->bendUpList.setSelectedId(12, juce::sendNotificationSync);
    page.panel->bendDownList.setSelectedId(64, juce::sendNotificationSync);
    EXPECT_EQ(page.engine.bendRangeUp, 12);
    EXPECT_EQ(page.engine.bendRangeDown, 64);
    page.panel->bendDownList.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(page.engine.bendRangeDown, 1);
    EXPECT_EQ(page.engine.bendRangeUp, 12);
}

TEST(MainPanelPaint, HeadingStripsAndFrame)
{
    Page page;
    const auto draw = [&page] {
        juce::Image image(juce::Image::ARGB, 264, 193, true);
        juce::Graphics g(image);
        page.panel->paint(g);
        return image;
    };

    // Before the first layout nothing is drawn.
    page.panel->areas.clear();
    const auto blank = draw();
    for (int y = 0; y < 193; y += 3)
        for (int x = 0; x < 264; x += 3)
            ASSERT_EQ(blank.getPixelAt(x, y).getARGB(), 0u) << x << "," << y;

    page.layOut(264, 193, 13);
    const auto image = draw();
    const juce::Colour line(0xff607890);
    const juce::Colour strip = page.editor->lookAndFeel1.panelColour;
    for (int top : {61, 137, 165})
    {
        EXPECT_EQ(image.getPixelAt(130, top), line) << top;           // the line along the strip's top
        EXPECT_EQ(image.getPixelAt(0, top + 6), line) << top;         // the frame's left edge
        EXPECT_EQ(image.getPixelAt(263, top + 6), line) << top;       // its right edge
        // Right of the heading text the strip shows its shade only.
        EXPECT_EQ(image.getPixelAt(250, top + 12).getAlpha(), strip.getAlpha()) << top;
    }
    EXPECT_EQ(image.getPixelAt(130, 192), line);                       // the frame's bottom
    EXPECT_EQ(image.getPixelAt(130, 60).getAlpha(), 0);                // nothing above the frame
    EXPECT_EQ(image.getPixelAt(130, 100).getAlpha(), 0);               // the comment area is not painted
    EXPECT_EQ(image.getPixelAt(130, 155).getAlpha(), 0);
    // Some heading text in black at the left of the first strip.
    bool text = false;
    for (int y = 62; y < 74; ++y)
        for (int x = 5; x < 60; ++x)
            text = text || image.getPixelAt(x, y).getAlpha() > 0x80;
    EXPECT_TRUE(text);
}

TEST(MainPanelLifetime, TornDownWithMessagesPending)
{
    VelmoraAudioProcessor processor;
    AlertRecorder alerts;
    for (int round = 0; round < 3; ++round)
    {
        auto editor = std::make_unique<VelmoraAudioProcessorEditor>(processor);
        MainPanel& p = editor->mainPanel;
        p.setSize(264, 193);
        p.setAllPatchNames(processor.engine->presets);
        p.bendUpList.setSelectedId(9, juce::sendNotificationAsync);
        p.commentsEditor.setText("pending", false);
        p.commentsEditor.focusLost(juce::Component::focusChangedDirectly);
        juce::Image image(juce::Image::ARGB, 264, 193, true);
        juce::Graphics g(image);
        p.paintEntireComponent(g, false);
        editor.reset();
        settle();
    }
    // The messages died with the page: nothing reached the processor afterwards.
    EXPECT_EQ(processor.getBendRangeUp(), 2);
    EXPECT_TRUE(alerts.alerts().empty());
}

// A thread renders blocks with notes while the page loads instruments. Run under
// ThreadSanitizer and AddressSanitizer: the regions are only replaced while no block
// renders.
TEST(MainPanelThreads, InstrumentLoadWhileBlocksRender)
{
    TempFolder folder;
    harness::writeSineInstrument(folder, "low", 220.0, 57);
    harness::writeSineInstrument(folder, "high", 880.0, 81);
    Page page;
    page.processor.prepareToPlay(44100.0, 256);

    harness::RenderThread audio(page.processor, [](juce::MidiBuffer& midi, int n) {
        const int key = 40 + n % 51;
        midi.addEvent(harness::noteOn(key, 100), 0);
        midi.addEvent(harness::noteOff(key - 5), 100);
    });
    for (int i = 0; i < 60; ++i)
    {
        page.choose(page.panel->instrumentButton, folder / (i % 2 == 0 ? "low.sfz" : "high.sfz"));
        audio.waitForBlocks(2);
    }
    audio.stop();

    EXPECT_EQ(page.engine.regionCount, 1);
    EXPECT_EQ(page.engine.regions[0].keyCenter, 81);
    EXPECT_EQ(page.engine.loadingPatch.load(), 0);
    EXPECT_EQ(page.engine.renderBusy.load(), 0);
    EXPECT_TRUE(page.alerts.alerts().empty());
}
