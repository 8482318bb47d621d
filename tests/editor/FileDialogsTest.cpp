// The file dialogs' seam and the extension a save adds.
#include <gtest/gtest.h>

#include "DialogRecorder.h"
#include "FileDialogs.h"

// When the chosen file already ends in an extension the patterns name, in either case, it is kept
// as it is. Otherwise the first pattern's extension is added to the whole name, so "bank.txt"
// becomes "bank.txt.fxb" and ".txt" is kept.
TEST(FileDialogs, SaveAddsTheExtensionOnlyWhenItIsMissing)
{
    const struct
    {
        const char* chosen;
        const char* patterns;
        const char* written;
    } cases[] = {
        {"/tmp/v/bank", "*.fxb;*.FXB", "/tmp/v/bank.fxb"},
        {"/tmp/v/bank.fxb", "*.fxb;*.FXB", "/tmp/v/bank.fxb"},
        {"/tmp/v/BANK.FXB", "*.fxb;*.FXB", "/tmp/v/BANK.FXB"},
        {"/tmp/v/bank.txt", "*.fxb;*.FXB", "/tmp/v/bank.txt.fxb"},
        {"/tmp/v/lead", "*.fxp;*.FXP", "/tmp/v/lead.fxp"},
        {"/tmp/v/lead.fxb", "*.fxp;*.FXP", "/tmp/v/lead.fxb.fxp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withSaveExtension(juce::File(c.chosen), c.patterns).getFullPathName(), juce::String(c.written))
            << c.chosen;
    // A cancelled dialog stays cancelled.
    EXPECT_EQ(withSaveExtension(juce::File(), "*.fxb;*.FXB"), juce::File());
}

TEST(FileDialogs, InstalledDialogsAnswerUntilRemoved)
{
    {
        DialogRecorder outer;
        outer.answer = juce::File("/tmp/v/outer.fxb");
        {
            DialogRecorder inner;
            inner.answer = juce::File("/tmp/v/inner.fxp");
            // The innermost recorder that is still alive answers.
            EXPECT_EQ(chooseFileToSave("Save Patch", "*.fxp"), inner.answer);
        }
        // With inner gone, the dialogs are handed back to outer.
        EXPECT_EQ(chooseFileToOpen("Load Bank", "*.fxb"), outer.answer);
        // Only this open reaches outer; the earlier save went to inner.
        ASSERT_EQ(outer.calls.size(), 1u);
        EXPECT_FALSE(outer.calls[0].save);
        EXPECT_EQ(outer.calls[0].title, "Load Bank");
    }
    // The system's dialogs are back.
    DialogRecorder probe;
    // A new recorder installs itself, so setting nullptr returns it. Installing it again then
    // returns the nullptr that was just set.
    EXPECT_EQ(setFileDialogs(nullptr), &probe);
    EXPECT_EQ(setFileDialogs(&probe), nullptr);
}
