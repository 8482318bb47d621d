/*
 * Sends every link click through one replaceable function pointer. The pointer starts as the
 * system browser and returns to it whenever a null opener is set.
 */
#include "EditorLinks.h"

namespace
{
void launchBrowser(const juce::String& url)
{
    juce::URL(url).launchInDefaultBrowser();
}

UrlOpener& currentOpener()
{
    // The function-local static is set up on first use, so callers of setUrlOpener or openUrl find
    // the browser opener in place whatever the order of static initialisation.
    static UrlOpener opener = &launchBrowser;
    return opener;
}
} // namespace

UrlOpener setUrlOpener(UrlOpener opener)
{
    const UrlOpener previous = currentOpener();
    // A null opener is stored as the browser, so openUrl never calls through a null pointer.
    currentOpener() = opener != nullptr ? opener : &launchBrowser;
    return previous;
}

void openUrl(const juce::String& url)
{
    currentOpener()(url);
}
