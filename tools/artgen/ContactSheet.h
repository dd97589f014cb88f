#pragma once

#include "ImageCatalogue.h"

#include <map>

namespace artgen
{
// The painted images by density, then by role.
using ArtworkSets = std::map<int, std::map<ImageCatalogue::Role, juce::Image>>;

// One picture for reviewing the whole skin at every density: for each set, a mock-up of the window
// with every overlay in place, then each image with its frames side by side, its name and its
// size, on a checkerboard that shows transparency. The high-density set is shown at twice the
// size, so its detail can be seen pixel for pixel.
juce::Image makeContactSheet (const ArtworkSets& sets);
} // namespace artgen
