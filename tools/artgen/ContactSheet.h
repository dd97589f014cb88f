#pragma once

#include "ImageCatalogue.h"

#include <map>

namespace artgen
{
// One picture for reviewing the whole skin: a mock-up of the window with every overlay in place,
// then each image with its frames side by side, its name and its size, on a checkerboard that
// shows transparency.
juce::Image makeContactSheet (const std::map<ImageCatalogue::Role, juce::Image>& images);
} // namespace artgen
