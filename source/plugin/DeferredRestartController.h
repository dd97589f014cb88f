#pragma once

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace morvane::vst3
{
// The framework's edit controller asks the host to re-read the parameters (restartComponent) from
// inside setComponentState, while the host is still restoring a state. Ardour 7.3 holds its
// processing lock across that restore and takes the same lock in restartComponent, so loading a
// preset never returned. The controller returned here passes every call to the framework's, but a
// restart the framework asks for during setComponentState reaches the host afterwards, from the
// message loop, once the host's state call has returned.
// Takes over the caller's reference to `framework` and returns a new one.
Steinberg::Vst::IEditController* withRestartsAfterStateCalls (Steinberg::Vst::IEditController* framework);
} // namespace morvane::vst3
