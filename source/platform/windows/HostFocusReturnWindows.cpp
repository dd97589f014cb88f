#include "HostFocusReturn.h"

// The framework's Windows peer answers a click with "no activation" when the clicked component does
// not grab the keyboard, so the host's window keeps the focus without help.
void HostFocusReturn::pointerEntered (juce::Component&) {}

void HostFocusReturn::pressed (juce::Component&) {}
