// Shows the engine's load-error alerts in a modal window.
#pragma once

// Routes the engine's alerts to a modal window on the message thread.
void installAlertWindow();
