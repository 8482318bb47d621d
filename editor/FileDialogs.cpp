#include "FileDialogs.h"

namespace
{
// Documents, or the home folder on systems without one.
juce::File startingFolder()
{
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// The desktop's dialog (zenity or kdialog) changes the working folder to the one it
// starts in; give the process its own back afterwards.
class WorkingFolderKeeper
{
public:
    ~WorkingFolderKeeper() { saved.setAsCurrentWorkingDirectory(); }

private:
    juce::File saved = juce::File::getCurrentWorkingDirectory();
};

class SystemFileDialogs : public FileDialogs
{
public:
    juce::File chooseFileToOpen(const juce::String& title, const juce::String& patterns) override
    {
        WorkingFolderKeeper keeper;
        juce::FileChooser chooser(title, startingFolder(), patterns, true);
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    }

    juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns) override
    {
        WorkingFolderKeeper keeper;
        juce::FileChooser chooser(title, startingFolder(), patterns, true);
        if (!chooser.browseForFileToSave(true))
            return {};
        const auto chosen = chooser.getResult();
        const auto file = withSaveExtension(chosen, patterns);
        // The dialog asked about the name as typed; a name that only exists once the
        // extension is added has not been asked about yet.
        if (file != chosen && file.exists() &&
            !juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "File already exists",
                                                file.getFullPathName() + " already exists. Replace it?",
                                                "Replace", "Cancel"))
            return {};
        return file;
    }
};

FileDialogs*& installed()
{
    static FileDialogs* dialogs = nullptr;
    return dialogs;
}

FileDialogs& current()
{
    static SystemFileDialogs system;
    return installed() != nullptr ? *installed() : system;
}
} // namespace

juce::File chooseFileToOpen(const juce::String& title, const juce::String& patterns)
{
    return current().chooseFileToOpen(title, patterns);
}

juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns)
{
    return current().chooseFileToSave(title, patterns);
}

FileDialogs* setFileDialogs(FileDialogs* dialogs)
{
    FileDialogs* previous = installed();
    installed() = dialogs;
    return previous;
}

juce::File withSaveExtension(const juce::File& chosen, const juce::String& patterns)
{
    // "*.fxb;*.FXB" gives ".fxb".
    const auto extension = patterns.upToFirstOccurrenceOf(";", false, false).fromFirstOccurrenceOf("*", false, false);
    if (chosen == juce::File() || extension.isEmpty() || chosen.getFileName().endsWithIgnoreCase(extension))
        return chosen;
    return juce::File(chosen.getFullPathName() + extension);
}
