#include "HostCommon.h"
#include "KeyboardFocusProbe.h"

// The probe follows the X input focus, which only an X11 build has.
namespace morvane::host
{
struct KeyboardFocusProbe::State
{
};

KeyboardFocusProbe::KeyboardFocusProbe (juce::Component&)
{
    throw UsageError ("--keyboard follows the X input focus: Linux builds only");
}

KeyboardFocusProbe::~KeyboardFocusProbe() = default;

juce::String KeyboardFocusProbe::focusAfterClick()
{
    return {};
}
} // namespace morvane::host
