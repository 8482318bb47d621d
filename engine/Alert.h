// Load errors reach the user through one modal alert: a message with an informative
// line below it ("Error" or "REX Error"). The engine does not know how the alert is
// shown; the processor installs the window, tests install a recorder.
#pragma once

using AlertHandler = void (*)(const char* message, const char* informative);

// Shows the alert and returns when it has been dismissed.
void MessageBox(const char* message, const char* informative);

// Replaces the way alerts are shown; returns the handler that was in place.
// A null handler restores the default, which writes the alert to standard error.
AlertHandler setAlertHandler(AlertHandler handler);
