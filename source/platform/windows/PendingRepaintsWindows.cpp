/*
 * Paints at once whatever repaints the window's peer still holds.
 */
#include "PendingRepaints.h"

void showPendingRepaints (juce::Component& window)
{
    // Without a peer the window is not on screen, so nothing is pending.
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
}
