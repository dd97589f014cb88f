#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvane::demo
{
// The window snapshot with numbered call-outs on its parts, placed from the shared window layout
// (source/window/WindowLayout.h), so the picture follows the window when it changes. The numbers are the
// guide's: 1 enable switch, 2 Level, 3 Drive, 4 HPF, 5 read-outs, 6 key row, 7 screen and lamps,
// 8 logo (about box), 9 update badge. Throws std::runtime_error when the snapshot is not a window.
juce::Image drawCallouts (const juce::Image& window);
} // namespace morvane::demo
