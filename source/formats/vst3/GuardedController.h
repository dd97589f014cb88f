#pragma once

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace morvane::vst3
{
// The framework's edit controller behind one of ours, which every interface the host can ask for
// (connection point, MIDI mapping, units, ...) leads back to. It checks a state's bytes as the
// component does, refuses parameter indices the framework would throw on, and keeps the host's
// threads to the host's rules: the framework asks the host to re-read the parameters
// (restartComponent) from inside setComponentState, and Ardour 7.3, which holds its processing lock
// across that call and takes it again in restartComponent, never returned from loading a preset.
// The call's answer tells the host the values changed instead; a restart the framework asks for
// anywhere else reaches the host only on the thread the host gave us its handler on, and no lock of
// ours is held while the host is called.
// Takes over the caller's reference to `framework` and returns a new one.
Steinberg::Vst::IEditController* guardedController (Steinberg::Vst::IEditController* framework);
} // namespace morvane::vst3
