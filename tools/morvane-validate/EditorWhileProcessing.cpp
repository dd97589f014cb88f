#include "EditorWhileProcessing.h"

#include "Session.h"

#include <atomic>
#include <thread>

namespace morvane::validate
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int userTouchesPerOpening = 4;
constexpr int closedMs = 100;

// The audio side: its own generator and tally, so that nothing is shared with the message thread
// but the plug-in itself.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& plugin, juce::uint64 seed, const juce::String& context)
        : random ((juce::int64) seed), run ({ &plugin }, random, tally, context)
    {
        RunPlan plan;
        plan.sampleRate = sampleRate;
        plan.toggleEnable = false;
        run.prepare (plan);
        thread = std::thread (
            [this]
            {
                while (! stopRequested.load())
                    run.processBlocks (1);
            });
    }

    Tally stop()
    {
        stopRequested.store (true);
        thread.join();
        return tally;
    }

private:
    juce::Random random;
    Tally tally;
    LockstepRun run;
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};

// The user drags Level and Drive while the window is open; the message loop runs in between.
void keepWindowOpen (Controls& controls, juce::Random& random, int openMs)
{
    for (int touch = 0; touch < userTouchesPerOpening; ++touch)
    {
        controls.level.setValueNotifyingHost (random.nextFloat());
        controls.drive.setValueNotifyingHost (random.nextFloat());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (openMs / userTouchesPerOpening);
    }
}
} // namespace

void runEditorWhileProcessing (Rig& rig, juce::uint64 seed, const Effort& effort, Tally& tally)
{
    juce::Random userRandom ((juce::int64) seed);
    for (int cycle = 0; cycle < effort.editorCycles; ++cycle)
    {
        auto plugin = rig.createInstance (sampleRate, BlockSizes::largestRandom, tally);
        Controls controls (*plugin);
        const auto context = "editor cycle " + juce::String (cycle);
        AudioThread audio (*plugin, seed + (juce::uint64) cycle, context);

        // Opened twice per instance: the second window skips the intro the first one played.
        for (int opening = 0; opening < 2; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            if (! tally.expect (editor != nullptr, context, "the plug-in gave no editor"))
                break;
            editor->addToDesktop (0);
            editor->setVisible (true);
            keepWindowOpen (controls, userRandom, effort.editorOpenMs);
            editor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (closedMs);
        }
        tally.merge (audio.stop());
    }
}
} // namespace morvane::validate
