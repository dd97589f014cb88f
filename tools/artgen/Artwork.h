#pragma once

#include "ImageCatalogue.h"

namespace artgen
{
// The finished image of a role, at its catalogue size times the current density, with its frames
// stacked vertically.
juce::Image paintArtwork (ImageCatalogue::Role role);
} // namespace artgen
