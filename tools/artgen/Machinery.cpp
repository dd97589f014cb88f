/*
 * Builds the wire outlines that sit behind each heater vent. heaterCoils splits the vent opening
 * across its short side into coilCount equal lanes and asks helix for one sine-wave polyline per
 * lane, centred in that lane. Each polyline runs the vent's length, inset by coilEndMargin at both
 * ends. The radius is capped at maxCoilRadius and shrunk so neighbouring wires keep a gap.
 */
#include "Machinery.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr float coilPitch = 5.0f;
constexpr float coilEndMargin = 6.0f;
constexpr float maxCoilRadius = 6.0f;

// A helix seen from the side is a sine wave along its axis.
juce::Path helix (float axisPosition, float from, float to, float radius, bool vertical)
{
    juce::Path path;
    constexpr float step = 0.5f;

    // Samples every half unit by float accumulation, so the last point can fall just short of
    // `to`.
    for (float along = from; along <= to; along += step)
    {
        const float across =
            axisPosition + radius * std::sin ((along - from) / coilPitch * juce::MathConstants<float>::twoPi);
        const juce::Point<float> point =
            vertical ? juce::Point<float> (across, along) : juce::Point<float> (along, across);

        // Only the first sample equals `from`, so it starts the sub-path and every later sample
        // extends it.
        if (along == from)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    return path;
}
} // namespace

std::vector<juce::Path> heaterCoils (const layout::HeaterVent& vent)
{
    const auto& opening = vent.opening;
    const float crossStart = vent.vertical ? opening.getX() : opening.getY();
    const float crossLength = vent.vertical ? opening.getWidth() : opening.getHeight();
    const float alongStart = (vent.vertical ? opening.getY() : opening.getX()) + coilEndMargin;
    const float alongEnd = (vent.vertical ? opening.getBottom() : opening.getRight()) - coilEndMargin;
    const float spacing = crossLength / (float) vent.coilCount;
    // Example: crossLength 40 and coilCount 4 give spacing 10 and radius min(6, 5 - 2) = 3,
    // leaving room for the wire thickness between lanes.
    const float radius = juce::jmin (maxCoilRadius, spacing * 0.5f - coilWireThickness);

    std::vector<juce::Path> coils;

    for (int i = 0; i < vent.coilCount; ++i)
        coils.push_back (
            helix (crossStart + spacing * ((float) i + 0.5f), alongStart, alongEnd, radius, vent.vertical));

    return coils;
}
} // namespace artgen
