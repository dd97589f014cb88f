/*
 * Paints each catalogue role as one image: a vertical strip of equal-height frames. A lookup
 * table, built once on first use and shared afterwards, maps each listed role to a painter that
 * takes a frame canvas and a frame index. Small adapters turn painters that draw one picture, or
 * that need a glow index, letter, key colour or lamp position, into that common shape.
 * paintArtwork reads the role's size and frame count from the catalogue. It then paints each frame
 * through the table on a canvas of its own and copies it into the strip at its vertical offset.
 */
#include "Artwork.h"

#include "Effects.h"
#include "Layout.h"
#include "Painters.h"

#include <functional>
#include <map>

namespace artgen
{
namespace
{
using Role = ImageCatalogue::Role;
using FramePainter = std::function<void (juce::Image& frame, int frameIndex)>;

// Wraps a one-picture painter so it can sit in the table beside painters that use the frame index;
// every frame of such a role gets the same picture.
FramePainter single (std::function<void (juce::Image&)> paint)
{
    return [paint] (juce::Image& frame, int) { paint (frame); };
}

// The table binds indices 0 to 4 for driveGlow1 to driveGlow5, so five roles share one painter.
FramePainter driveGlow (int glowIndex)
{
    return [glowIndex] (juce::Image& frame, int) { paintDriveGlow (frame, glowIndex); };
}

// The letter is held as a plain pointer; the table passes string literals, which last for the
// whole program.
FramePainter thumb (const char* letter, juce::uint32 light)
{
    return [letter, light] (juce::Image& frame, int frameIndex)
    { paintThumb (frame, frameIndex, letter, juce::Colour (light)); };
}

FramePainter key (bool black)
{
    return [black] (juce::Image& frame, int frameIndex) { paintKey (frame, frameIndex, black); };
}

FramePainter lamp (juce::Point<float> centre, juce::Point<int> origin, juce::uint32 light)
{
    return [centre, origin, light] (juce::Image& frame, int)
    { paintLamp (frame, centre, origin, juce::Colour (light)); };
}

// A function-local static, so the table is built on the first call only and later calls return the
// same map.
const std::map<Role, FramePainter>& painters()
{
    static const std::map<Role, FramePainter> table {
        { Role::introFlash, paintIntroFlash },
        { Role::background, single (paintBackground) },
        { Role::driveGlow1, driveGlow (0) },
        { Role::driveGlow2, driveGlow (1) },
        { Role::driveGlow3, driveGlow (2) },
        { Role::driveGlow4, driveGlow (3) },
        { Role::driveGlow5, driveGlow (4) },
        { Role::enableSwitch, paintEnableSwitch },
        { Role::hpfLamp, lamp (layout::hpfLampCentre, layout::hpfLampOrigin, layout::hpfBlue) },
        { Role::keyBlack, key (true) },
        { Role::keyWhite, key (false) },
        { Role::logo, single (paintLogo) },
        { Role::levelLamp, lamp (layout::levelLampCentre, layout::levelLampOrigin, layout::levelOrange) },
        { Role::driveDial, paintDriveDial },
        { Role::hpfDial, paintHpfDial },
        { Role::levelDial, paintLevelDial },
        { Role::digits, paintDigit },
        { Role::meterGlow, single (paintMeterGlow) },
        { Role::thumbDrive, thumb ("D", layout::driveRed) },
        { Role::thumbHpf, thumb ("H", layout::hpfBlue) },
        { Role::thumbLevel, thumb ("L", layout::levelOrange) },
    };
    return table;
}
} // namespace

juce::Image paintArtwork (Role role)
{
    const auto& info = ImageCatalogue::info (role);
    // Integer division: with a height of 300 and 5 frames each frame is 60 high, and frame 3 is
    // drawn at y 180.
    const int frameHeight = info.height / info.frameCount;
    auto strip = makeCanvas (info.width, info.height);
    juce::Graphics g (strip);
    useWindowUnits (g);

    // Each frame is painted on its own canvas so that blurred light never bleeds into a neighbour.
    for (int frameIndex = 0; frameIndex < info.frameCount; ++frameIndex)
    {
        auto frame = makeCanvas (info.width, frameHeight);
        // std::map::at throws std::out_of_range for a role that has no entry in the table.
        painters().at (role) (frame, frameIndex);
        // Each frame lands directly below the previous one, in the units that useWindowUnits sets
        // on g.
        drawCanvasAt (g, frame, 0, frameIndex * frameHeight);
    }

    return strip;
}
} // namespace artgen
