// The "MAIN" page: bank and patch files, the patch list, the instrument, the comment,
// polyphony and bend ranges.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "HasAttachments.h"
#include "Vexo.h"

class VelmoraAudioProcessorEditor;

// Builds and lays out the MAIN page's controls. The bend lists write through the processor,
// polyphony goes through an attachment, and the file buttons call the engine's load and save.
class MainPanel : public juce::Component,
                  public HasAttachments,
                  public juce::TextEditor::Listener
{
public:
    explicit MainPanel(VelmoraAudioProcessorEditor* editor);
    // Discards the attachments and clears every child's look and feel, which points at the
    // editor's looks.
    ~MainPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    // Return, Escape and focus loss each store the comment text in the processor; Return and
    // Escape also drop keyboard focus.
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    // Refills patchList from the bank's 128 records.
    void setAllPatchNames(const preset* bank);

    // Members in declaration order.
    juce::Label bankLabel;
    juce::Label patchLabel;
    juce::Label patchNameLabel;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::TextButton bankLoadButton;
    juce::TextButton bankSaveButton;
    juce::TextButton patchLoadButton;
    juce::TextButton patchSaveButton;
    juce::TextButton instrumentButton;
    juce::ComboBox patchList;
    juce::TextEditor commentsEditor;
    juce::Label polyLabel;
    juce::Label bendUpLabel;
    juce::Label bendDownLabel;
    juce::ComboBox polyList;
    juce::ComboBox bendUpList;
    juce::ComboBox bendDownList;
    // Filled by resized with six strips: the even entries are the heading strips that paint fills
    // and titles, and the odd entries hold the comment and the two settings rows.
    std::vector<juce::Rectangle<int>> areas;
    VelmoraAudioProcessorEditor* editor;

private:
    // patch picks the .fxp dialogs and engine mode 2 on load; otherwise the .fxb bank dialogs and
    // mode 0.
    void loadFile(bool patch);
    void saveFile(bool patch);
    void loadInstrument();
    // Moves by step within 0 to kBankSize - 1, doing nothing at either end.
    void stepProgram(int step);
    // Loads the list's chosen program unless it is already current.
    void selectChosenProgram();
    void storeComment();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainPanel)
};
