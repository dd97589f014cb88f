#pragma once

#include "Rig.h"
#include "Soak.h"

namespace morvane::validate
{
// Opens and closes the plug-in's window on the message thread (this one) while an audio thread
// processes and automates the same instance, as a host does when the user opens the window
// during playback. Needs an X display.
void runEditorWhileProcessing (Rig& rig, juce::uint64 seed, const Effort& effort, Tally& tally);
} // namespace morvane::validate
