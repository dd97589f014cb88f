// morvane-demo synth OUT.wav [SECONDS]  kick drum and bass line in E, 48 kHz stereo (4 bars unless
//                                       a length is given)
// morvane-demo material NAME OUT.wav    4 bars of groove, kick, 808, bass or mix (DemoMaterial.h)
// morvane-demo compare IN.wav OUT.wav   the level below 100 Hz before and after
// morvane-demo callouts WINDOW.png OUT.png
//                                       the window snapshot with the guide's numbered call-outs
// morvane-demo plot IN.wav OUT.wav OUT.png NOTE
//                                       a picture of what the plug-in did, the key chosen by NOTE
#include "DemoAudio.h"
#include "DemoMaterial.h"
#include "DemoPlot.h"
#include "WindowCallouts.h"

#include <iostream>

namespace
{
using morvane::demo::materialRate;
// Cut-off of the low band that compare measures, in Hz.
constexpr double lowBandHz = 100.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Every WAV the tool writes is 24-bit at the material's rate. A false return from the shared
// writer becomes an exception, which main reports with exit code 1.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    constexpr int demoBits = 24;
    if (! morvane::tools::writeWav (file, audio, materialRate, demoBits))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

int synth (const juce::File& out, double seconds)
{
    // Synthesises the groove material at the length main parsed, which is the default material
    // length unless a third argument gave one.
    writeWav (out, morvane::demo::synthesise (morvane::demo::Material::groove, seconds));
    std::cout << "demo input: " << out.getFullPathName() << " (" << seconds << " s at " << morvane::demo::materialTempo
              << " bpm, 48 kHz stereo, kick and a bass line in E)\n";
    return 0;
}

int material (const juce::String& name, const juce::File& out)
{
    const auto material = morvane::demo::materialNamed (name);
    // An unknown name throws, and the message lists the names accepted.
    if (! material.has_value())
        throw std::runtime_error ("no material named " + name.toStdString() + " (groove, kick, 808, bass, mix)");
    writeWav (out, morvane::demo::synthesise (*material, morvane::demo::materialSeconds));
    std::cout << name << ": " << out.getFullPathName() << '\n';
    return 0;
}

// One low-pass biquad section (bilinear transform) with quality factor q.
struct LowPass
{
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Coefficients are normalised by 1 + alpha, so the recurrence needs no division per sample.
    // For a 100 Hz cut-off at 48 kHz, w is 2π·100/48000 ≈ 0.0131 rad.
    LowPass (double cutoff, double rate, double q)
    {
        const double w = twoPi * cutoff / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double norm = 1.0 / (1.0 + alpha);
        b0 = (1.0 - std::cos (w)) * 0.5 * norm;
        b1 = (1.0 - std::cos (w)) * norm;
        b2 = b0;
        a1 = -2.0 * std::cos (w) * norm;
        a2 = (1.0 - alpha) * norm;
    }

    // The output uses the two previous inputs and outputs. The history shifts oldest first, so x2
    // takes x1's old value before x1 is overwritten.
    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// RMS in dBFS of everything below 100 Hz, through a 4th-order Butterworth low-pass.
double lowBandLevelDb (const juce::AudioBuffer<float>& audio, double rate)
{
    double sumSquares = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // Each channel gets fresh sections, so one channel's filter state does not carry into the
        // next. The two sections run in series on every sample.
        LowPass sections[] = { { lowBandHz, rate, 0.5411961 }, { lowBandHz, rate, 1.3065630 } };
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            double x = audio.getSample (c, i);
            for (auto& section : sections)
                x = section.process (x);
            sumSquares += x * x;
        }
    }
    // The mean is taken over every sample of every channel. jmax (1, …) keeps an empty buffer from
    // dividing by zero, and the 1e-12 floor turns silence into -240 dBFS instead of minus
    // infinity.
    const double rms = std::sqrt (sumSquares / juce::jmax (1, audio.getNumChannels() * audio.getNumSamples()));
    return 20.0 * std::log10 (juce::jmax (rms, 1e-12));
}

int compare (const juce::File& in, const juce::File& out)
{
    const auto before = morvane::demo::readWav (in);
    const auto after = morvane::demo::readWav (out);
    // Each file is filtered at its own sample rate, so the two renders need not share one.
    const double levelBefore = lowBandLevelDb (before.audio, before.sampleRate);
    const double levelAfter = lowBandLevelDb (after.audio, after.sampleRate);
    // A "+" is added only for a rise or no change, since juce::String already prints the minus of
    // a fall. For example, -20.3 before and -14.1 after shows (+6.2 dB).
    std::cout << "level below 100 Hz: before " << juce::String (levelBefore, 1) << " dBFS, after "
              << juce::String (levelAfter, 1) << " dBFS (" << (levelAfter >= levelBefore ? "+" : "")
              << juce::String (levelAfter - levelBefore, 1) << " dB)\n";
    return 0;
}
int callouts (const juce::File& windowPng, const juce::File& png)
{
    // An unreadable or unsupported file gives an invalid image, which is turned here into an
    // error.
    const auto window = juce::ImageFileFormat::loadFrom (windowPng);
    if (! window.isValid())
        throw std::runtime_error ("cannot read " + windowPng.getFullPathName().toStdString());
    morvane::demo::writePng (morvane::demo::drawCallouts (window), png);
    std::cout << "picture: " << png.getFullPathName() << '\n';
    return 0;
}

int plot (const juce::File& in, const juce::File& out, const juce::File& png, int keyNote)
{
    morvane::demo::writePng (morvane::demo::plotRender (in, out, keyNote), png);
    std::cout << "picture: " << png.getFullPathName() << '\n';
    return 0;
}
} // namespace

// Exit codes are 0 after a command succeeds, 1 when it throws, and 2 with the usage text when no
// command matched its argument count.
int main (int argc, char* argv[])
{
    const juce::String command = argc > 1 ? argv[1] : "";
    // Arguments name files relative to the working directory.
    auto file = [&] (int i) { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i])); };
    try
    {
        // The length is parsed whenever there are four arguments, though only synth uses it. With
        // three arguments synth gets the default material length. A non-numeric or non-positive
        // length gives 0 or less and falls through to the usage text.
        const double seconds = argc == 4 ? juce::String (argv[3]).getDoubleValue() : morvane::demo::materialSeconds;
        if (command == "synth" && (argc == 3 || argc == 4) && seconds > 0.0)
            return synth (file (2), seconds);
        if (command == "material" && argc == 4)
            return material (argv[2], file (3));
        if (command == "callouts" && argc == 4)
            return callouts (file (2), file (3));
        if (command == "compare" && argc == 4)
            return compare (file (2), file (3));
        if (command == "plot" && argc == 6)
            return plot (file (2), file (3), file (4), juce::String (argv[5]).getIntValue());
    }
    catch (const std::exception& e)
    {
        std::cerr << "morvane-demo: " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: morvane-demo synth OUT.wav [SECONDS] | morvane-demo material NAME OUT.wav\n"
                 "       morvane-demo compare IN.wav OUT.wav | morvane-demo callouts WINDOW.png OUT.png\n"
                 "       morvane-demo plot IN.wav OUT.wav OUT.png NOTE\n";
    return 2;
}
