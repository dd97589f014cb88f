/*
 * Runs one or more plug-in instances through the same randomized blocks and checks every result. A
 * LockstepRun is first prepared with a RunPlan. Each block then draws a size from BlockSizes and
 * fills the input from the shared Stimulus. Every instance gets the same automation, MIDI and
 * bypass state, each output is checked, and the first instance's output is folded into an FNV-1a
 * digest. The generator, Stimulus and Tally are shared references, so draws happen in a fixed
 * order and a seed replays the same run. reprepareWithoutRelease, switchLayout and
 * checkStateRoundTrip change the instances between batches and assume prepare has already run.
 */
#include "Session.h"

#include <cmath>
#include <cstring>

namespace morvane::validate
{
namespace
{
// Chance per block that the input gets a NaN or infinity burst, drawn only when the plan injects
// faults.
constexpr float faultProbability = 0.05f;
constexpr float bypassToggleProbability = 0.04f;
constexpr float enableToggleProbability = 0.04f;
// Each continuous parameter gets a new value in about one block in five; of those values, 30% are
// edge values (see randomParameterValue).
constexpr float automationProbability = 0.2f;
constexpr float edgeValueProbability = 0.3f;
constexpr int smallRandomBlockChance = 8;  // one block in this many is 0 to 7 samples long
// With a fixed size of 0 every block is empty, so prepare is given this size instead of 0 as the
// maximum.
constexpr int smallestPreparedBlock = 512; // what a run of empty blocks announces as its largest
// The plug-in keeps its values on a 0.001 grid while the host may still show the unsnapped value
// it last sent, so a value has come back when it is within half a step.
constexpr float parameterTolerance = 0.0005f + 1.0e-6f;
// Multiplier of the 64-bit FNV-1a hash; addToDigest applies it after xoring in each byte.
constexpr juce::uint64 fnvPrime = 1099511628211ull;

// Returns a normalized value: 30% of draws pick one of 0, 1 or 0.5, and the rest are uniform in
// [0, 1).
float randomParameterValue (juce::Random& random)
{
    constexpr float edgeValues[] = { 0.0f, 1.0f, 0.5f };
    if (random.nextFloat() < edgeValueProbability)
        return edgeValues[random.nextInt (3)];
    return random.nextFloat();
}

// Compares raw bytes, so the sign of zero and NaN bit patterns count, unlike float ==; b must hold
// at least as many samples as a.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                        sizeof (float) * (size_t) a.getNumSamples())
        == 0;
}

// Nine significant digits are enough to tell any two floats apart in the failure text.
juce::String describeSample (float value)
{
    return juce::String::formatted ("%.9g", (double) value);
}
} // namespace

// A fixed size is returned as is, including 0. In random mode, one block in eight is 0 to 7
// samples long; otherwise it is 1 + nextInt(4096), that is 1 to 4096. maxBlockSize therefore
// covers every draw.
int BlockSizes::next (juce::Random& generator) const
{
    if (fixed != random)
        return fixed;
    if (generator.nextInt (smallRandomBlockChance) == 0)
        return generator.nextInt (8);
    return 1 + generator.nextInt (largestRandom);
}

// The largest size next can return, which is what prepareToPlay is told.
int BlockSizes::maxBlockSize() const
{
    if (fixed == random)
        return largestRandom;
    return fixed == 0 ? smallestPreparedBlock : fixed;
}

juce::String BlockSizes::describe() const
{
    return fixed == random ? juce::String ("random blocks") : "blocks of " + juce::String (fixed);
}

// Builds one Controls per instance in the same order, so controls[i] always belongs to
// instances[i]. Stimulus shares the generator, so its draws interleave with the run's own.
LockstepRun::LockstepRun (std::vector<juce::AudioPluginInstance*> runInstances, juce::Random& r, Tally& t,
                          juce::String runContext)
    : instances (std::move (runInstances)), random (r), tally (t), context (std::move (runContext)), stimulus (r)
{
    for (auto* instance : instances)
        controls.emplace_back (*instance);
}

// Location text for failures, such as "round 3, 48000 Hz, ..., block 17"; it reflects the current
// plan and block index.
juce::String LockstepRun::where() const
{
    return context + ", " + juce::String (plan.sampleRate, 0) + " Hz, " + layoutName (plan.layout) + ", "
         + plan.sizes.describe() + ", block " + juce::String (blockIndex);
}

// The plan is stored first so that where() already names the new rate and layout. Each instance is
// released and prepared through prepareWithLayout. A refused layout counts as a failure, but the
// run goes on.
void LockstepRun::prepare (const RunPlan& newPlan)
{
    plan = newPlan;
    for (auto* instance : instances)
        tally.expect (prepareWithLayout (*instance, plan.layout, plan.sampleRate, plan.sizes.maxBlockSize()), where(),
                      "the " + layoutName (plan.layout) + " layout was refused");
}

// Calls prepareToPlay again without releasing first, keeping the layout and block size;
// setRateAndBufferSizeDetails comes first so the processor's own rate matches the one
// prepareToPlay receives.
void LockstepRun::reprepareWithoutRelease (double sampleRate)
{
    plan.sampleRate = sampleRate;
    for (auto* instance : instances)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, plan.sizes.maxBlockSize());
        instance->prepareToPlay (sampleRate, plan.sizes.maxBlockSize());
    }
}

// Copies the plan so that the rate and block sizes stay, and only the layout changes before a full
// prepare.
void LockstepRun::switchLayout (const juce::AudioChannelSet& layout)
{
    auto newPlan = plan;
    newPlan.layout = layout;
    prepare (newPlan);
}

void LockstepRun::processBlocks (int count)
{
    for (int i = 0; i < count; ++i)
        processBlock();
}

// Each decision is drawn once and its value goes to every instance, which keeps the instances in
// lockstep. The number of draws does not depend on how many instances there are. The Enable flip
// reads the first instance, which stands for all of them.
void LockstepRun::automate()
{
    if (plan.toggleEnable && random.nextFloat() < enableToggleProbability)
    {
        const float newEnable = controls.front().isEnabled() ? 0.0f : 1.0f;
        for (auto& c : controls)
            c.enable.setValueNotifyingHost (newEnable);
    }

    // Index p names the same parameter in every instance, because each Controls follows the
    // table's order.
    for (size_t p = 0; p < controls.front().continuous().size(); ++p)
    {
        if (random.nextFloat() >= automationProbability)
            continue;
        const float value = randomParameterValue (random);
        for (auto& c : controls)
            c.continuous()[p]->setValueNotifyingHost (value);
    }
}

// Draws come in a fixed order: size, stimulus, fault, automation, bypass, MIDI. Reordering them
// changes what a seed replays. Each instance processes its own copy of the input and MIDI, because
// processing writes in place; the untouched input stays for the pass-through check.
void LockstepRun::processBlock (bool mayToggleBypass)
{
    const int numSamples = plan.sizes.next (random);
    juce::AudioBuffer<float> input (plan.layout.size(), numSamples);
    stimulus.fill (input, plan.sampleRate);
    if (plan.injectFaults && random.nextFloat() < faultProbability && stimulus.injectNonFinite (input))
        ++tally.faultsInjected;

    automate();
    if (mayToggleBypass && random.nextFloat() < bypassToggleProbability)
        bypassed = ! bypassed;
    const auto midi = stimulus.randomMidi (numSamples);

    juce::AudioBuffer<float> firstOutput;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        juce::AudioBuffer<float> block (input);
        juce::MidiBuffer events (midi);
        // Pass-through is judged per instance from its own Enable value, read after automate has
        // set it for this block.
        const bool passesThrough = bypassed || ! controls[i].isEnabled();
        if (bypassed)
            instances[i]->processBlockBypassed (block, events);
        else
            instances[i]->processBlock (block, events);
        // Counted once per instance, so a pair adds two blocks.
        tally.countBlock (plan.sampleRate, numSamples);

        const auto instanceWhere = where() + (instances.size() > 1 ? ", instance " + juce::String ((int) i) : "");
        checkOutput (block, input, passesThrough, instanceWhere);
        // The first instance's output is the reference that each later instance must match bit for
        // bit, channel by channel.
        if (i == 0)
            firstOutput = block;
        else
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                tally.expect (sameBits (block, firstOutput, channel), instanceWhere,
                              "two instances given the same everything answered differently");
    }
    // Only the first output is hashed; the others were just checked equal to it.
    addToDigest (firstOutput);
    ++blockIndex;
}

// In pass-through, each channel must equal the input bit for bit. Otherwise every sample must be
// normal or zero. The first subnormal, NaN or infinity is reported and the method returns, so the
// sample scan adds at most one failure per block.
void LockstepRun::checkOutput (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input,
                               bool passesThrough, const juce::String& blockWhere)
{
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        if (passesThrough)
        {
            tally.expect (sameBits (output, input, channel), blockWhere,
                          juce::String (bypassed ? "host bypass" : "Enable off") + " changed the audio of channel "
                              + juce::String (channel));
            continue;
        }

        const float* samples = output.getReadPointer (channel);
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const int category = std::fpclassify (samples[i]);
            if (category == FP_NORMAL || category == FP_ZERO)
                continue;
            tally.fail (blockWhere, juce::String (category == FP_SUBNORMAL ? "subnormal" : "non-finite") + " output "
                                        + describeSample (samples[i]) + " at channel " + juce::String (channel)
                                        + ", sample " + juce::String (i) + " (input there "
                                        + describeSample (input.getSample (channel, i)) + ")");
            return;
        }
    }
}

// Applies FNV-1a over each channel's raw float bytes in order. Each byte is xored in, then
// multiplied by the prime, wrapping modulo 2^64. The byte stream depends on channel count and
// block length, so the layout and sizes shape the digest too.
void LockstepRun::addToDigest (const juce::AudioBuffer<float>& output)
{
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (output.getReadPointer (channel));
        for (size_t i = 0; i < sizeof (float) * (size_t) output.getNumSamples(); ++i)
            outputDigest = (outputDigest ^ bytes[i]) * fnvPrime;
    }
}

// Only setByHostOnly values are recorded, so Key is left out of the comparison. Enable, drawn at
// random, and every continuous parameter are then set to new values, and one block runs before the
// restore.
void LockstepRun::checkStateRoundTrip()
{
    std::vector<juce::MemoryBlock> saved (instances.size());
    std::vector<std::vector<float>> savedValues;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        instances[i]->getStateInformation (saved[i]);
        savedValues.push_back ({});
        for (auto* parameter : controls[i].setByHostOnly())
            savedValues.back().push_back (parameter->getValue());
    }

    const float enable = random.nextBool() ? 1.0f : 0.0f;
    for (auto& c : controls)
        c.enable.setValueNotifyingHost (enable);
    for (size_t p = 0; p < controls.front().continuous().size(); ++p)
    {
        const float value = randomParameterValue (random);
        for (auto& c : controls)
            c.continuous()[p]->setValueNotifyingHost (value);
    }
    // The saved state holds the host bypass too; toggling it here would make the restore flip it back.
    processBlock (false);

    for (size_t i = 0; i < instances.size(); ++i)
    {
        // Each instance is restored from its own saved block. The parameter check then reads
        // getValue at once, so restored values must be visible by the time setStateInformation
        // returns; they match when within parameterTolerance.
        instances[i]->setStateInformation (saved[i].getData(), (int) saved[i].getSize());
        const auto parameters = controls[i].setByHostOnly();
        for (size_t p = 0; p < parameters.size(); ++p)
            tally.expect (std::abs (parameters[p]->getValue() - savedValues[i][p]) <= parameterTolerance, where(),
                          "restored state gave " + parameters[p]->getName (100) + " = "
                              + juce::String (parameters[p]->getValue()) + ", saved "
                              + juce::String (savedValues[i][p]));

        juce::MemoryBlock again;
        instances[i]->getStateInformation (again);
        // MemoryBlock equality compares both size and bytes, so the state must read back exactly
        // as saved.
        tally.expect (again == saved[i], where(), "the state read back after a restore differs from the one restored");
    }
}
} // namespace morvane::validate
