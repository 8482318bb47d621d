// The three web links of the editor and the publisher button's label, kept in one
// place, and the seam through which a click opens an address.
#pragma once

#include <juce_core/juce_core.h>

namespace editorlinks
{
// Where sound sets for the instrument are found: the SFZ format's public site.
inline constexpr const char* kMoreSoundsUrl = "https://sfzformat.com/";
inline constexpr const char* kPublisherUrl = "https://www.example.org/";
inline constexpr const char* kPublisherLabel = "EXAMPLE.ORG";
inline constexpr const char* kPartnerUrl = "https://www.example.com/";
} // namespace editorlinks

// Opens an address in the system's browser. Tests replace the opener to see the
// address instead; setUrlOpener returns the one it replaces (nullptr restores the
// browser).
using UrlOpener = void (*)(const juce::String& url);
UrlOpener setUrlOpener(UrlOpener opener);
void openUrl(const juce::String& url);
