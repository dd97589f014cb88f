// morvane-agree: how far two builds' outputs are apart, for the Windows build's proof against the
// Linux one. Prints the figures, and fails when they pass the bound given.
#include "AudioFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace
{
// Printed by main for any argument list matching neither form below, with exit code 2; both forms
// exit 1 when the bound is passed or the inputs cannot be compared.
constexpr auto usage = R"(usage: morvane-agree audio A.wav B.wav --max-ulps N
         the largest sample difference in float ulps and in dB below full scale; fails above N ulps
       morvane-agree pictures A.png B.png --tile N --max-mean M
         each N x N tile's mean difference per colour channel (0 to 255); fails above M in any tile
)";

// Floats ordered as integers, so that the difference of two counts the floats between them.
std::int64_t orderedBits (float value)
{
    // Reinterprets the float's bits as an integer; positive floats keep their pattern, so 1.0f and
    // the next float up map one apart.
    std::int32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    // A negative float's pattern, read as int32, is mirrored below zero: -0.0f (INT32_MIN) maps to
    // 0 like +0.0f, and the smallest negative denormal maps to -1; int64 holds the difference of
    // any two results.
    return bits < 0 ? (std::int64_t) INT32_MIN - bits : bits;
}

int compareAudio (const juce::File& a, const juce::File& b, std::int64_t maxUlps)
{
    // Fails unless both files read and agree in channel count and length.
    const auto first = morvane::tools::readAudioFile (a);
    const auto second = morvane::tools::readAudioFile (b);
    if (! first || ! second || first->audio.getNumChannels() != second->audio.getNumChannels()
        || first->audio.getNumSamples() != second->audio.getNumSamples())
    {
        std::cerr << "morvane-agree: the files are not audio of the same shape\n";
        return 1;
    }
    std::int64_t largestUlps = 0, identical = 0, total = 0;
    double largestDifference = 0.0;
    for (int channel = 0; channel < first->audio.getNumChannels(); ++channel)
        for (int i = 0; i < first->audio.getNumSamples(); ++i)
        {
            const float x = first->audio.getSample (channel, i), y = second->audio.getSample (channel, i);
            // NaN or infinity would make the ulp count meaningless, so either one ends the
            // comparison as a failure.
            if (! std::isfinite (x) || ! std::isfinite (y))
            {
                std::cerr << "morvane-agree: a sample is not finite\n";
                return 1;
            }
            largestUlps = std::max (largestUlps, std::abs (orderedBits (x) - orderedBits (y)));
            // Taken in double so that the difference itself is not rounded to float.
            largestDifference = std::max (largestDifference, std::abs ((double) x - (double) y));
            identical += x == y ? 1 : 0;
            ++total;
        }
    // A largest difference of 0.001 gives -60 dBFS; identical files print -inf.
    const double decibels = largestDifference > 0.0 ? 20.0 * std::log10 (largestDifference) : -INFINITY;
    std::cout << a.getFileName() << ": " << identical << " of " << total << " samples identical; largest difference "
              << largestUlps << " ulps, " << decibels << " dBFS\n";
    return largestUlps <= maxUlps ? 0 : 1;
}

int comparePictures (const juce::File& a, const juce::File& b, int tile, double maxMean)
{
    const auto first = juce::ImageFileFormat::loadFrom (a);
    const auto second = juce::ImageFileFormat::loadFrom (b);
    if (! first.isValid() || first.getBounds() != second.getBounds())
    {
        std::cerr << "morvane-agree: the pictures differ in size or cannot be read\n";
        return 1;
    }
    double worst = 0.0;
    juce::Point<int> worstAt;
    // Tiles step by the tile size and the last row and column are clipped: a 100 px wide picture
    // with tile 32 has tiles at 0, 32, 64 and 96, the last one 4 px wide.
    for (int top = 0; top < first.getHeight(); top += tile)
        for (int left = 0; left < first.getWidth(); left += tile)
        {
            double sum = 0.0;
            int count = 0;
            for (int y = top; y < std::min (top + tile, first.getHeight()); ++y)
                for (int x = left; x < std::min (left + tile, first.getWidth()); ++x)
                {
                    const auto p = first.getPixelAt (x, y);
                    const auto q = second.getPixelAt (x, y);
                    sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                         + std::abs (p.getBlue() - q.getBlue());
                    // Three channels per pixel, alpha ignored: a tile whose red differs by 30
                    // everywhere and is otherwise equal has a mean of 10.
                    count += 3;
                }
            // Strictly greater, so the first of equally bad tiles is reported, and (0, 0) when
            // every tile matches.
            if (sum / count > worst)
            {
                worst = sum / count;
                worstAt = { left, top };
            }
        }
    std::cout << a.getFileName() << ": worst " << tile << " x " << tile << " tile at " << worstAt.toString()
              << ", mean difference " << worst << " of 255\n";
    return worst <= maxMean ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    const auto file = [] (const juce::String& path)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

    // The arguments must come in exactly this order.
    if (args.size() == 5 && args[0] == "audio" && args[3] == "--max-ulps")
        return compareAudio (file (args[1]), file (args[2]), args[4].getLargeIntValue());
    // A tile size of zero or less would never advance the tile loops, so it falls through to the
    // usage text.
    if (args.size() == 7 && args[0] == "pictures" && args[3] == "--tile" && args[5] == "--max-mean"
        && args[4].getIntValue() > 0)
        return comparePictures (file (args[1]), file (args[2]), args[4].getIntValue(), args[6].getDoubleValue());
    std::cerr << usage;
    return 2;
}
