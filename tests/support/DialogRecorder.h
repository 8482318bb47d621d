// Replaces the file dialogs while it lives: every dialog is recorded and answered with
// the file the test set (a default File answers as a cancelled dialog).
#pragma once

#include <vector>

#include "FileDialogs.h"

class DialogRecorder : public FileDialogs
{
public:
    struct Call
    {
        bool save;
        juce::String title;
        juce::String patterns;
    };

    DialogRecorder() { previous = setFileDialogs(this); }
    ~DialogRecorder() override { setFileDialogs(previous); }

    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    juce::File chooseFileToOpen(const juce::String& title, const juce::String& patterns) override
    {
        calls.push_back({false, title, patterns});
        return answer;
    }
    juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns) override
    {
        calls.push_back({true, title, patterns});
        return answer;
    }

    juce::File answer;
    std::vector<Call> calls;

private:
    FileDialogs* previous = nullptr;
};
