// Shows the engine's load-error alerts in a modal window.
#pragma once

#include <juce_core/juce_core.h>

// Routes the engine's alerts to a modal window on the message thread.
void installAlertWindow();

// An 8-bit text as shown in an alert: UTF-8 when it is valid UTF-8, otherwise Latin-1.
juce::String alertText(const char* text);
