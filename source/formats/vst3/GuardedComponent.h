#pragma once

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace morvane::vst3
{
// The framework's audio component (IComponent, IAudioProcessor and their companions) behind one of
// ours that checks what the host hands over before the framework reads it: a saved state's bytes
// (Vst3StateCheck.h), block sizes against the size the framework's buffers were made for (a longer
// block is processed in pieces of that size), bus and channel counts, and processing set-ups whose
// buffers could not be made. Every interface the host can ask for answers with this one object.
// Takes over the caller's reference to `framework` and returns a new one.
Steinberg::Vst::IComponent* guardedComponent (Steinberg::Vst::IComponent* framework);
} // namespace morvane::vst3
