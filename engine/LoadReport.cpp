/*
 * Gathers the missing files and other errors of one load, keeping each only once, and turns them
 * into a single alert whose informative line comes from whichever entry arrived first.
 */
#include "LoadReport.h"

#include "Alert.h"

namespace vexo
{
void LoadReport::missingFile(const std::string& path)
{
    if (!missingSeen.insert(path).second)
        return;
    // A missing file that arrives first makes the informative line "Error".
    if (empty())
        firstInformative = "Error";
    missing.push_back(path);
}

void LoadReport::error(const std::string& message, const char* informative)
{
    if (empty())
        firstInformative = informative != nullptr ? informative : "";
    // The same text twice says nothing new.
    for (const auto& known : errors)
        if (known.first == message)
            return;
    errors.emplace_back(message, informative != nullptr ? informative : "");
}

std::pair<std::string, std::string> LoadReport::alertText() const
{
    std::string message;
    if (missing.size() == 1)
    {
        message = "File not found (" + missing[0] + ")";
    }
    else if (missing.size() > 1)
    {
        message = "Files not found (";
        // Five missing files read "Files not found (a, b, c) and 2 more".
        for (std::size_t i = 0; i < missing.size() && i < kNamedFiles; ++i)
            message += (i > 0 ? ", " : "") + missing[i];
        message += ")";
        if (missing.size() > kNamedFiles)
            message += " and " + std::to_string(missing.size() - kNamedFiles) + " more";
    }
    for (const auto& error : errors)
        message += (message.empty() ? "" : "\n") + error.first;
    return {message, firstInformative};
}

void LoadReport::show()
{
    if (empty())
        return;
    // The text is built before the lists are cleared. firstInformative is not cleared here; the
    // next load's first entry replaces it.
    const auto text = alertText();
    missing.clear();
    missingSeen.clear();
    errors.clear();
    MessageBox(text.first.c_str(), text.second.c_str());
}
} // namespace vexo
