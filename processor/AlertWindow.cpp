/*
 * Lets the engine's alerts appear as a modal warning window. Each text is turned into a
 * juce::String, read as UTF-8 when it is valid UTF-8 and as Latin-1 otherwise. The window opens on
 * the message thread, and a call from any other thread waits there until it is dismissed. With no
 * message manager, the alert goes to stderr instead.
 */
#include "AlertWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "Alert.h"

juce::String alertText(const char* text)
{
    if (text == nullptr)
        return {};
    // Reads at most 1 MiB of the text.
    const auto length = static_cast<int>(std::min<std::size_t>(std::strlen(text), 1u << 20));
    if (juce::CharPointer_UTF8::isValidString(text, length))
        return juce::String::fromUTF8(text, length);

    // Latin-1: every byte is the code point of the same value.
    std::string utf8;
    // Each Latin-1 byte becomes at most two UTF-8 bytes.
    utf8.reserve(static_cast<std::size_t>(length) * 2);
    for (int i = 0; i < length; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
        {
            utf8 += static_cast<char>(byte);
        }
        else
        {
            // For example, 0xE9 becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

namespace
{
struct AlertTexts
{
    juce::String headline;
    juce::String detail;
};

void* showModal(void* texts)
{
    const auto& alert = *static_cast<const AlertTexts*>(texts);
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, alert.headline, alert.detail);
    return nullptr;
}

void showAlert(const char* message, const char* informative)
{
    AlertTexts texts{alertText(message), alertText(informative)};
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
    {
        // No message loop to show a window on.
        std::fprintf(stderr, "%s: %s\n", informative, message);
        return;
    }
    if (messageManager->isThisTheMessageThread())
        showModal(&texts);
    else
        messageManager->callFunctionOnMessageThread(showModal, &texts);   // waits until dismissed
}
} // namespace

void installAlertWindow()
{
    setAlertHandler(showAlert);
}
