// Arbitrary bytes as a state a VST3 host hands the bundle, through its own entry: the factory, the
// component's setState, the controller's setComponentState and setState. Our check, not the
// framework's wrapper, is what must stand between these bytes and the framework.
// Each call must answer success or kResultFalse, and kResultFalse must leave the state as it was;
// whatever was taken saves, and loads back to the same bytes; every value stays finite, within
// [0, 1]. The sanitizers see that nothing is read or written outside a buffer.
//
// Input: byte 0 says which calls get the rest as their stream (bit 0 the component's setState,
// bit 1 the controller's setComponentState, bit 2 the controller's setState).
#include "Vst3RawHost.h"

#include <cmath>
#include <cstdlib>

using namespace morvane::test;

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

std::vector<std::uint8_t> savedState (RawInstance& instance)
{
    ByteStream stream;
    require (instance.component->getState (&stream) == kResultOk);
    return stream.bytes;
}

// A state call's answer: success, or a failure that changed nothing.
void requireTakenOrUntouched (tresult result, RawInstance& instance, const std::vector<std::uint8_t>& before)
{
    require (result == kResultOk || result == kResultFalse);
    if (result == kResultFalse)
        require (savedState (instance) == before);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One long-lived instance, as in a host session. Never destroyed, like a host that exits with
    // its plug-ins loaded: the framework's statics in the bundle go before the process's.
    static OpenedBundle& bundle = *new OpenedBundle (MORVANE_VST3_BUNDLE);
    static RawInstance& instance = *new RawInstance (bundle);
    require (instance.isComplete());
    if (size < 1)
        return 0;

    const auto calls = data[0];
    ByteStream stream { std::vector<std::uint8_t> (data + 1, data + size) };
    auto before = savedState (instance);
    if ((calls & 1) != 0)
    {
        requireTakenOrUntouched (instance.component->setState (&stream), instance, before);
        before = savedState (instance);
    }
    if ((calls & 2) != 0)
        requireTakenOrUntouched (instance.controller->setComponentState (&stream), instance, before);
    if ((calls & 4) != 0)
        requireTakenOrUntouched (instance.controller->setState (&stream), instance, before);

    const auto saved = savedState (instance);
    ByteStream again { saved };
    require (instance.component->setState (&again) == kResultOk);
    require (instance.controller->setComponentState (&again) == kResultOk);
    require (savedState (instance) == saved);

    for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        require (instance.controller->getParameterInfo (i, info) == kResultOk);
        const auto value = instance.controller->getParamNormalized (info.id);
        require (std::isfinite (value) && value >= 0.0 && value <= 1.0);
    }
    return 0;
}
