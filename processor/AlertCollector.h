// Alerts raised while a program change or instrument load holds the engine wait until it
// lets go: a modal alert runs a message loop, and whatever that loop runs (a timer, a
// list notification starting another program change) must not run inside the hand-over.
#pragma once

// Message thread. From the first begin to the matching end, alerts are kept instead of
// shown; the last end shows them, in order, the way alerts were shown before.
void beginCollectingAlerts();
void endCollectingAlerts();
