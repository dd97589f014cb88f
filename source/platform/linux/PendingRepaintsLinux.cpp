#include "PendingRepaints.h"

// The X11 peer paints what was asked on its own message-loop turn.
void showPendingRepaints (juce::Component&) {}
