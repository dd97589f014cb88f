// morvane-host: loads the Morvane VST3 bundle through the framework's VST3 hosting, as a DAW does.
#include "Desktop.h"
#include "HostCommon.h"

#include <clocale>
#include <iostream>

namespace
{
// Printed for --help, -h or no arguments at all; the exit code tells these cases apart.
constexpr auto usage = R"(usage: morvane-host COMMAND BUNDLE [options]

commands:
  info BUNDLE                      plug-in, buses, parameters and the raw VST3 factory
  render BUNDLE --in IN.wav --out OUT.wav [--block N] [--preset FILE.vstpreset] [--set NAME=VALUE]...
         [--note PITCH@SAMPLE[:VELOCITY]]...
                                   process a mono or stereo WAV (16/24-bit or float) block by block and
                                   write 32-bit float; --preset loads a VST3 preset file first; --set
                                   takes a parameter name or ID and a normalised value applied before
                                   the first block; notes go in the block holding their sample position
  state BUNDLE --save FILE [--set NAME=VALUE]...
                                   set parameters, process a second of audio and write the state
                                   exactly as a VST3 host stores it
  state BUNDLE --load FILE         process a second of audio, restore a saved state into the fresh
                                   instance and print every parameter
  state BUNDLE --preset FILE.vstpreset
                                   the same with a VST3 preset file, read by the SDK's preset reader
  snapshot BUNDLE --out FILE.png [--set NAME=VALUE]... [--wait MS] [--note PITCH] [--scale S]
           [--click X,Y | --await PICTURE.png]... [--keyboard] [--about]
                                   open the plug-in's editor in a window (on Linux DISPLAY must be set),
                                   run the message loop for MS milliseconds (default 3000, enough
                                   for the opening animation on an idle machine; 0 when steps are
                                   given) and save the window as a PNG;
                                   --scale asks the plug-in's view for a content scale (above 0, at
                                   most 4) as a host does for a high-density screen;
                                   then, in the order given, --click clicks at X,Y in window units
                                   (again every 500 ms until the plug-in changes a parameter: the
                                   opening animation takes clicks while it plays) and --await waits
                                   until the window shows every opaque pixel of PICTURE.png (the
                                   snapshot is then that picture); each step fails after a minute;
                                   --keyboard (X11 only) gives the host's window the keyboard focus
                                   first, clicks once per --click and prints where the focus is
                                   after it;
                                   --about clicks the logo first and saves the whole screen content,
                                   dialog included
  idle BUNDLE [--seconds N] [--playing] [--closed]
                                   open the editor (on Linux DISPLAY must be set), let the opening animation
                                   end, then print the process's CPU time over N seconds (default
                                   10) with the message loop waiting as a host's does; --playing
                                   feeds real-time audio so the meter moves, --closed opens no window
  --help                           this text
)";

using Command = int (*) (const juce::StringArray&);

// Maps a command name to its runner; an unknown name gives nullptr, which main reports with exit
// code 2. Every runner receives only the arguments after the command name.
Command findCommand (const juce::String& name)
{
    if (name == "info")
        return morvane::host::runInfo;
    if (name == "render")
        return morvane::host::runRender;
    if (name == "state")
        return morvane::host::runState;
    if (name == "snapshot")
        return morvane::host::runSnapshot;
    if (name == "idle")
        return morvane::host::runIdle;
    return nullptr;
}
} // namespace

int main (int argc, char* argv[])
{
    // Desktop hosts built on Qt or GTK run in the user's locale; so does this one, so that the
    // plug-in is tried the way they run it.
    std::setlocale (LC_ALL, "");

    // Arguments are decoded as UTF-8 so that non-ASCII bundle paths and parameter names survive;
    // argv[0], the program name, is skipped.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        std::cout << usage;
        // No arguments at all is a usage error with exit code 2, while an explicit --help or -h
        // succeeds with 0.
        return args.isEmpty() ? 2 : 0;
    }

    // The command is checked before the framework is initialised, so a mistyped command fails
    // without starting it.
    const auto command = findCommand (args[0]);
    if (command == nullptr)
    {
        std::cerr << "morvane-host: unknown command " << args[0] << " (see --help)\n";
        return 2;
    }

    // Runs before the GUI initialiser below, so it is already in place during the framework's
    // start-up.
    morvane::tools::ignoreWindowSystemErrors();
    // The GUI initialiser lives for the rest of main, so it outlasts every command, including the
    // plug-in and editor each command creates and destroys.
    juce::ScopedJuceInitialiser_GUI framework;
    // The command name is dropped so that each runner sees the bundle as its first argument.
    args.remove (0);
    try
    {
        // The command's return value becomes the exit code; the runners shown return 0 on success.
        return command (args);
    }
    catch (const std::exception& e)
    {
        // Any std::exception thrown by a command, including its usage errors, is reported on
        // stderr with the program's prefix and exit code 1, so 1 means a failed run and 2 a bad
        // command.
        std::cerr << "morvane-host: " << e.what() << '\n';
        return 1;
    }
}
