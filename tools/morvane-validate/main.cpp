// morvane-validate: loads the built VST3 bundle through the framework's VST3 hosting and hammers
// it as demanding hosts do, with one seed that replays every random choice.
#include "Desktop.h"
#include "EditorWhileProcessing.h"
#include "Soak.h"

#include <iostream>

namespace
{
// Printed to stderr when parsing fails; main then exits with 2.
constexpr auto usage = R"(usage: morvane-validate BUNDLE [--seed N] [--short]

  --seed N   replay the run with this seed (printed by every run)
  --short    the quick run of the test suite instead of the full one
)";
// Used when --seed is absent, so a plain run is repeatable.
constexpr juce::uint64 defaultSeed = 20240611;

struct Options
{
    juce::File bundle;
    juce::uint64 seed = defaultSeed;
    bool isShort = false;
};

// The first argument that is not an option becomes the bundle, resolved against the working
// directory. --seed accepts only a non-empty digit string under 20 characters. Anything else, such
// as "--seed -1", a second bundle or an unknown option, returns false, and so does a missing
// bundle.
bool parseOptions (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--short")
            options.isShort = true;
        else if (arg == "--seed" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789")
                 && args[i + 1].isNotEmpty() && args[i + 1].length() < 20)
            options.seed = (juce::uint64) args[++i].getLargeIntValue();
        else if (options.bundle == juce::File() && ! arg.startsWith ("--"))
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            return false;
    }
    return options.bundle != juce::File();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    Options options;
    if (! parseOptions (args, options))
    {
        std::cerr << usage;
        return 2;
    }

    // The seed is printed before any work, so a run that fails can be replayed.
    std::cout << "morvane-validate: seed " << options.seed << " (replay with --seed " << options.seed << "), "
              << (options.isShort ? "short" : "full") << " run" << std::endl;

    morvane::tools::ignoreWindowSystemErrors();
    juce::ScopedJuceInitialiser_GUI framework;
    const auto effort = options.isShort ? morvane::validate::shortEffort() : morvane::validate::longEffort();
    morvane::validate::Tally tally;
    try
    {
        morvane::validate::Rig rig (options.bundle);
        morvane::validate::runSoak (rig, options.seed, effort, tally);
        // The editor phase runs only when a display is available; otherwise it is reported as
        // skipped, not failed.
        if (morvane::tools::hasDisplay())
            morvane::validate::runEditorWhileProcessing (rig, options.seed, effort, tally);
        else
            std::cout << "editor while processing: skipped, no X display" << std::endl;
    }
    catch (const std::exception& e)
    {
        // A thrown error ends the run with exit code 1 and no summary.
        std::cerr << "morvane-validate: " << e.what() << '\n';
        return 1;
    }

    std::cout << tally.summary() << std::endl;
    // Exits 0 only when no check failed; thrown errors also give 1, and bad arguments give 2.
    return tally.failures == 0 ? 0 : 1;
}
