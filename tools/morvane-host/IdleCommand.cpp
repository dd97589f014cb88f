// What the window costs its host while it shows: the plug-in's editor opens as in `snapshot`, the
// opening animation plays out, and then the process's CPU time is measured while the message loop
// waits for events the way a host's does (blocking, not polling). With --playing a thread of its own
// feeds the plug-in audio at the pace of real time, so the meter moves as it does on a playing track;
// with --closed no window opens, which gives the host's own share.
#include "Desktop.h"
#include "HostCommon.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>
#include <thread>

namespace morvane::host
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int settleMs = 3000; // the opening animation is 32 paints of the 50 ms refresh
constexpr int defaultSeconds = 10;
constexpr int maxSeconds = 3600;
constexpr double toneHz = 40.0;
constexpr float toneLevel = 0.5f;
constexpr auto usageText = "usage: morvane-host idle BUNDLE [--seconds N] [--playing] [--closed]";

struct IdleOptions
{
    juce::String bundle;
    int seconds = defaultSeconds;
    bool playing = false;
    bool closed = false;
};

IdleOptions parseOptions (const juce::StringArray& args)
{
    IdleOptions options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A value for --seconds must be all digits, under five characters (so getIntValue stays in
        // range) and from 1 to 3600. Otherwise --seconds is left unmatched and, since it starts
        // with "--", ends in the usage error.
        if (arg == "--seconds" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789")
            && args[i + 1].length() < 5 && args[i + 1].getIntValue() > 0 && args[i + 1].getIntValue() <= maxSeconds)
            options.seconds = args[++i].getIntValue();
        else if (arg == "--playing")
            options.playing = true;
        else if (arg == "--closed")
            options.closed = true;
        else if (options.bundle.isEmpty() && ! arg.startsWith ("--"))
            options.bundle = arg;
        else
            throw UsageError (usageText);
    }
    if (options.bundle.isEmpty())
        throw UsageError (usageText);
    return options;
}

#if JUCE_WINDOWS
double seconds (const FILETIME& time)
{
    // FILETIME counts 100 ns ticks in two 32-bit halves. They are joined into one 64-bit count and
    // scaled by 1e-7, so 10,000,000 ticks are 1 s.
    return (double) (((juce::uint64) time.dwHighDateTime << 32) | time.dwLowDateTime) * 1.0e-7;
}

double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user);
    return seconds (kernel) + seconds (user);
}

double threadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes (GetCurrentThread(), &created, &exited, &kernel, &user);
    return seconds (kernel) + seconds (user);
}
#else
double seconds (const timeval& time)
{
    return (double) time.tv_sec + (double) time.tv_usec * 1.0e-6;
}

double processCpuSeconds()
{
    rusage usage {};
    // RUSAGE_SELF covers every thread of the process, the playback thread included, as user plus
    // system time.
    getrusage (RUSAGE_SELF, &usage);
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec time {};
    // Measures only the calling thread's CPU time, which is how the message thread's and the audio
    // thread's shares are told apart.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
}
#endif

// A tone in half-second bursts through the plug-in, one block every 512 samples of real time.
class Playback
{
public:
    // The thread starts in the constructor. It is declared after stopping and audioCpuSeconds, so
    // both exist before play() first reads or writes them.
    explicit Playback (juce::AudioPluginInstance& instance) : plugin (instance), thread ([this] { play(); }) {}

    ~Playback()
    {
        // The destructor joins the thread, so once it returns no processBlock call is running.
        stopping = true;
        thread.join();
    }

    // The CPU time the audio thread has spent so far.
    double cpuSeconds() const noexcept { return audioCpuSeconds.load(); }

private:
    void play()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockPeriod = std::chrono::duration<double> (blockSize / sampleRate);
        auto deadline = std::chrono::steady_clock::now();
        long long sample = 0;
        while (! stopping)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                // The tone sounds during the first half of every second. Sample 23999 is at
                // 0.49998 s and sounds; sample 24000 is at 0.5 s and stays silent until sample
                // 48000.
                const bool sounding = std::fmod ((double) sample / sampleRate, 1.0) < 0.5;
                const auto value = sounding ? toneLevel
                                                  * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz
                                                                      * (double) sample / sampleRate)
                                            : 0.0f;
                block.setSample (0, i, value);
                block.setSample (1, i, value);
            }
            plugin.processBlock (block, midi);
            // Stored after each block so the message thread can read the audio thread's own CPU
            // time, which only this thread can measure.
            audioCpuSeconds = threadCpuSeconds();
            // Deadlines advance by a fixed period from the start rather than from each wake-up, so
            // a late wake-up does not drift the pace. After a block that runs late, the next ones
            // follow without sleeping until the schedule is caught up.
            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockPeriod);
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stopping { false };
    std::atomic<double> audioCpuSeconds { 0.0 };
    std::thread thread;
};

double percentOfACore (double cpuSeconds, int wallSeconds)
{
    // For example, 0.25 s of CPU over 10 s is 2.5 %. The process figure can pass 100 % when
    // several threads are busy at once.
    return 100.0 * cpuSeconds / (double) wallSeconds;
}
} // namespace

int runIdle (const juce::StringArray& args)
{
    const auto options = parseOptions (args);
    if (! options.closed && ! tools::hasDisplay())
        throw UsageError ("idle needs an X display (run it under xvfb-run)");

    LoadedPlugin loaded (options.bundle, sampleRate, blockSize);
    auto& plugin = loaded.instance();
    plugin.prepareToPlay (sampleRate, blockSize);
    auto editor = options.closed ? nullptr : openEditorWindow (plugin, 1.0f);
    auto playback = options.playing ? std::make_unique<Playback> (plugin) : nullptr;

    auto& messages = *juce::MessageManager::getInstance();
    // Measurement starts only after the opening animation has played out.
    messages.runDispatchLoopUntil (settleMs);

    const double processBefore = processCpuSeconds();
    // Read on this thread, which runs the message loop below, so it is the message thread's time.
    const double windowBefore = threadCpuSeconds();
    const double audioBefore = playback != nullptr ? playback->cpuSeconds() : 0.0;
    // The loop blocks on events until this timer stops it after the requested seconds.
    juce::Timer::callAfterDelay (options.seconds * 1000,
                                 [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    messages.runDispatchLoop();
    const double process = processCpuSeconds() - processBefore;
    const double window = threadCpuSeconds() - windowBefore;
    const double audio = playback != nullptr ? playback->cpuSeconds() - audioBefore : 0.0;

    std::cout << "window " << (options.closed ? "closed" : "open") << ", " << (options.playing ? "playing" : "idle")
              << ", over " << options.seconds << " s: the process "
              << juce::String (percentOfACore (process, options.seconds), 2)
              << " % of a core, its message thread (where the window runs) "
              << juce::String (percentOfACore (window, options.seconds), 2) << " %";
    if (playback != nullptr)
        std::cout << ", the audio thread " << juce::String (percentOfACore (audio, options.seconds), 2) << " %";
    std::cout << '\n';

    // The audio thread is stopped and joined before the editor closes and resources are released,
    // so no block is processed during teardown.
    playback.reset();
    editor.reset();
    plugin.releaseResources();
    return 0;
}
} // namespace morvane::host
