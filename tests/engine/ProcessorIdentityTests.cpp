// Processor and plug-in identity.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace enginetest;

namespace
{
using Set = juce::AudioChannelSet;

// Takes any number of buses in each direction, including none, which makeLayout cannot express
// since it always adds exactly one input and one output bus.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (auto& s : inputs)
        layout.inputBuses.add (s);
    for (auto& s : outputs)
        layout.outputBuses.add (s);
    return layout;
}

// Counts the listener calls each parameter ID produces.
struct CountingProcessor : SorvanelAudioProcessor
{
    // Counts the call before passing it on, so the processor still runs its own handling. The test
    // reads the counts right after setting values, so it relies on each callback having arrived by
    // the time the setter returns.
    void parameterChanged (const juce::String& id, float value) override
    {
        ++calls[id];
        SorvanelAudioProcessor::parameterChanged (id, value);
    }
    std::map<juce::String, int> calls;
};
} // namespace

// Only matched mono-to-mono and stereo-to-stereo are accepted; every mixed, missing, disabled or
// multichannel layout is refused.
TEST (ProcessorIdentity, BusLayoutsTable)
{
    SorvanelAudioProcessor p;
    struct Row
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    const std::vector<Row> rows {
        { "mono in, mono out", layoutOf ({ Set::mono() }, { Set::mono() }), true },
        { "stereo in, stereo out", layoutOf ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono in, stereo out", layoutOf ({ Set::mono() }, { Set::stereo() }), false },
        { "stereo in, mono out", layoutOf ({ Set::stereo() }, { Set::mono() }), false },
        { "no input bus, stereo out", layoutOf ({}, { Set::stereo() }), false },
        { "disabled input, stereo out", layoutOf ({ Set::disabled() }, { Set::stereo() }), false },
        { "disabled input, mono out", layoutOf ({ Set::disabled() }, { Set::mono() }), false },
        { "5.1 in, 5.1 out", layoutOf ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "stereo in, 5.1 out", layoutOf ({ Set::stereo() }, { Set::create5point1() }), false },
        { "LCR in, LCR out", layoutOf ({ Set::createLCR() }, { Set::createLCR() }), false },
        { "disabled in, disabled out", layoutOf ({ Set::disabled() }, { Set::disabled() }), false },
        { "no buses", layoutOf ({}, {}), false },
    };
    // The layouts are only queried, never applied, so p keeps its default buses across all rows.
    for (const auto& row : rows)
        EXPECT_EQ (p.isBusesLayoutSupported (row.layout), row.accepted) << row.name;
}

TEST (ProcessorIdentity, DefaultBusesAreStereoInputAndOutput)
{
    SorvanelAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());

    // setLayout returns setBusesLayout's answer: 1 in and 1 out is applied, then 1 in and 2 out is
    // refused and the output stays at one channel.
    EXPECT_TRUE (setLayout (p, 1, 1));
    EXPECT_EQ (p.getTotalNumInputChannels(), 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);

    // A refused layout leaves the current one in place.
    EXPECT_FALSE (setLayout (p, 1, 2));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorIdentity, FreshProcessorReports)
{
    SorvanelAudioProcessor p;
    EXPECT_EQ (p.getName(), "Sorvanel");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // One fixed, non-empty name whatever the index: hosts list it.
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (5), "Default");
    EXPECT_EQ (p.getProgramName (-1), "Default");
    // Program changes and renames are ignored: the current program stays 0 and the name stays
    // "Default".
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    // The flag is false on a fresh instance, so the 500 by 500 size is the value present before
    // any window size has been stored.
    EXPECT_FALSE (p.savedWindowSizeSet.load());
    EXPECT_EQ (p.savedWindowWidth.load(), 500.0f);
    EXPECT_EQ (p.savedWindowHeight.load(), 500.0f);

    EXPECT_FALSE (p.getPresetStatus().isModified());
    EXPECT_FALSE (p.getPresetStatus().isModifiedFlagSuppressed());
    EXPECT_FALSE (p.getUndoTransactions().isTransactionOpen());
    EXPECT_FALSE (p.canUndo());
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_FALSE (p.isCurrentPresetUser());
    // Before prepareToPlay, the engine state already holds a 44100 Hz rate.
    EXPECT_EQ (p.getEngineState().sampleRate, 44100.0);
}

TEST (ProcessorIdentity, TailCoversTheLongestCopyPath)
{
    // The tail deliberately covers the longest path a copy can take (0.31 s):
    // the 260 ms delay cap, the 12 ms grain offset and one 35 ms grain.
    SorvanelAudioProcessor p;
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.31);
    // 0.260 + 0.012 + 0.035 = 0.307 s, so 0.31 s leaves a 3 ms margin over the longest path.
    EXPECT_GE (p.getTailLengthSeconds(), 0.260 + 0.012 + 0.035);

    // What the wrapper reports, in samples.
    EXPECT_EQ (juce::roundToInt (p.getTailLengthSeconds() * 44100.0), 13671);
    EXPECT_EQ (juce::roundToInt (p.getTailLengthSeconds() * 48000.0), 14880);
}

TEST (ProcessorIdentity, LfoPhaseOffsets)
{
    SorvanelAudioProcessor p;
    // The offsets rise by 0.18 per copy from 0.13: copy 8 gets 0.13 + 0.18 * 7 = 1.39.
    const float expected[] = { 0.13f, 0.31f, 0.49f, 0.67f, 0.85f, 1.03f, 1.21f, 1.39f };
    for (size_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ (p.getEngineState().lfoPhaseOffsets[k], expected[k]) << k;
}

// Each parameter is pushed once to the opposite end of its range, so a count of 105 distinct IDs,
// each seen exactly once, rules out both a parameter with no listener and one registered twice.
TEST (ProcessorIdentity, EveryParameterHasExactlyOneListenerRegistration)
{
    CountingProcessor p;

    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        // Move each parameter away from its current value.
        const auto v = ranged->getValue();
        // Choosing the far end makes sure the new value differs from the current one, whatever the
        // parameter's default.
        ranged->setValueNotifyingHost (v < 0.5f ? 1.0f : 0.0f);
    }

    ASSERT_EQ (p.calls.size(), 105u);
    for (const auto& [id, count] : p.calls)
        EXPECT_EQ (count, 1) << id;
}

TEST (ProcessorIdentity, ParameterChangeMarksThePresetModified)
{
    SorvanelAudioProcessor p;
    EXPECT_FALSE (p.getPresetStatus().isModified());

    // The first change sets it; further changes leave it set.
    setParameter (p, "mix", 10.0f);
    EXPECT_TRUE (p.getPresetStatus().isModified());
    setParameter (p, "mix", 20.0f);
    setParameter (p, "voice3_active", 1.0f);
    EXPECT_TRUE (p.getPresetStatus().isModified());

    // The listener itself never clears it, whatever it is called with.
    p.parameterChanged ("mix", 0.0f);
    EXPECT_TRUE (p.getPresetStatus().isModified());

    // Changes made while a state is applied leave it alone: see the preset
    // status and full-state tests.
}

TEST (ProcessorIdentity, EveryParameterMarksThePresetModified)
{
    SorvanelAudioProcessor p;
    for (auto* param : p.getParameters())
    {
        // The preset is reset before each change, so each parameter must set the modified flag on
        // its own; without the reset, the first change would leave the flag set and hide the rest.
        p.setCurrentPreset ("Presets", false, false);
        param->setValueNotifyingHost (param->getValue() < 0.5f ? 1.0f : 0.0f);
        EXPECT_TRUE (p.getPresetStatus().isModified())
            << dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
    }
}

TEST (ProcessorIdentity, PluginInfoValues)
{
    // The identity and window constants, written out here; checked in what
    // createPluginInfo() makes and in the processor's copy. The preset store's
    // copy shows in the folder user presets are saved to (the user preset tests).
    SorvanelAudioProcessor p;
    // Each holder is paired with a label so the scoped trace shows which source failed.
    const std::pair<const char*, PluginInfo> holders[] = { { "createPluginInfo()", createPluginInfo() },
                                                           { "the processor's copy", p.pluginInfo } };
    for (const auto& [holder, info] : holders)
    {
        SCOPED_TRACE (holder);
        EXPECT_EQ (info.name, "Sorvanel");
        EXPECT_EQ (info.version, "1.1.1");
        EXPECT_EQ (info.makerFolder, "KelbrinAudio");
        EXPECT_EQ (info.defaultHeightFraction, 0.67f);
        EXPECT_EQ (info.aspectRatio, 1.56f);
        EXPECT_EQ (info.menuBarHeightFraction, 0.1f);
        EXPECT_EQ (info.minWidth, 600.0f);
        EXPECT_EQ (info.maxWidth, 1760.0f);
    }
}

// Processing a noise block at 48000 Hz moves the delay line's write index and fills its buffer;
// releaseResources must leave both as they were, along with the sample rate.
TEST (ProcessorIdentity, ReleaseResourcesKeepsTheEngineState)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    fillNoise (buffer, 1);
    process (p, buffer);
    const auto writeIndex = p.getEngineState().delayLine.writeIndex;
    const auto sample = p.getEngineState().delayLine.buffer[10];
    p.releaseResources();
    EXPECT_EQ (p.getEngineState().delayLine.writeIndex, writeIndex);
    EXPECT_EQ (p.getEngineState().delayLine.buffer[10], sample);
    EXPECT_EQ (p.getEngineState().sampleRate, 48000.0);
}
