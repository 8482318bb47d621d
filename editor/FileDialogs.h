// The open and save dialogs of the main page. By default they show the desktop's own
// dialog (JUCE's built-in one where none is installed); tests install their own.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The chosen file, or a default-constructed File when the dialog was cancelled.
    // `patterns` is a ';'-separated list of wildcards such as "*.fxb;*.FXB".
    virtual juce::File chooseFileToOpen(const juce::String& title, const juce::String& patterns) = 0;
    virtual juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns) = 0;
};

juce::File chooseFileToOpen(const juce::String& title, const juce::String& patterns);
juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns);

// Installs the dialogs the two functions above use; null brings back the system's.
// Returns the dialogs that were installed before (null for the system's).
FileDialogs* setFileDialogs(FileDialogs* dialogs);

// The file a save writes: the chosen one, with the extension of the first pattern
// appended when the name does not already end in it (in any case).
juce::File withSaveExtension(const juce::File& chosen, const juce::String& patterns);
