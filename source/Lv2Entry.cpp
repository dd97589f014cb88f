// The bundle's LV2 entry point. The framework's LV2 client refuses to start unless the host
// announces bounded block lengths, although all it uses is the largest block, which it reads from
// the host's options and still refuses to start without. File renderers such as lv2file give that
// option without the announcement. This entry forwards to the framework's descriptor (whose entry
// point the build renames) and adds the announcement before the framework looks for it.
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>

#undef lv2_descriptor

#include <cstring>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);

namespace
{
const LV2_Feature boundedBlockLength { LV2_BUF_SIZE__boundedBlockLength, nullptr };

bool hasFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return true;
    return false;
}

std::vector<const LV2_Feature*> withBoundedBlockLength (const LV2_Feature* const* features)
{
    std::vector<const LV2_Feature*> extended;
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        extended.push_back (*feature);
    extended.push_back (&boundedBlockLength);
    extended.push_back (nullptr);
    return extended;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto* framework = juceLv2Descriptor (0);
    if (hasFeature (features, LV2_BUF_SIZE__boundedBlockLength))
        return framework->instantiate (framework, sampleRate, bundlePath, features);
    return framework->instantiate (framework, sampleRate, bundlePath, withBoundedBlockLength (features).data());
}

LV2_Descriptor withOwnInstantiate (const LV2_Descriptor& framework)
{
    auto descriptor = framework;
    descriptor.instantiate = instantiate;
    return descriptor;
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* framework = juceLv2Descriptor (index);
    if (framework == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor = withOwnInstantiate (*framework);
    return &descriptor;
}
