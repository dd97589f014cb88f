#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Puts on screen at once what the window has asked to repaint since its last paint. The framework's
// Windows peer hands repaints to the system only on a display's vertical blank, which some systems
// never report (Wine on a virtual X server: the window would keep its first picture for good); the
// editor calls this after each refresh. Elsewhere repaints need no help and this does nothing.
void showPendingRepaints (juce::Component& window);
