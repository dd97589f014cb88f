#pragma once

#include "Layout.h"

#include <vector>

namespace artgen
{
// The coils behind a heater vent, as side views of helices, in window coordinates. The background
// draws them cold and the drive glows draw the same outlines hot.
std::vector<juce::Path> heaterCoils (const layout::HeaterVent& vent);

constexpr float coilWireThickness = 2.0f;
} // namespace artgen
