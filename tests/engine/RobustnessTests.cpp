// Obvious faults: non-finite input and parameter values,
// processing before preparation, odd block sizes, unusable sample rates and
// the restart after the host's own bypass.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;
using namespace engine;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Puts non-finite values at scattered places of both channels.
void sprinkleNonFinite (juce::AudioBuffer<float>& buffer, int every)
{
    const float values[] = { kNaN, kInf, -kInf, -kNaN };
    int n = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 3 + ch; i < buffer.getNumSamples(); i += every)
            buffer.setSample (ch, i, values[n++ % 4]);
}

// The same buffer with every non-finite sample replaced by 0.
juce::AudioBuffer<float> zeroedNonFinite (const juce::AudioBuffer<float>& buffer)
{
    auto copy = buffer;
    for (int ch = 0; ch < copy.getNumChannels(); ++ch)
        for (int i = 0; i < copy.getNumSamples(); ++i)
            if (! std::isfinite (copy.getSample (ch, i)))
                copy.setSample (ch, i, 0.0f);
    return copy;
}

void storeRaw (SorvanelAudioProcessor& p, const juce::String& id, float value)
{
    auto* slot = p.parameters.getRawParameterValue (id);
    ASSERT_NE (slot, nullptr) << id;
    slot->store (value);
}

std::vector<juce::String> allParameterIDs (SorvanelAudioProcessor& p)
{
    std::vector<juce::String> ids;
    for (auto* param : p.getParameters())
        ids.push_back (dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID());
    return ids;
}

bool stateIsFinite (const SorvanelAudioProcessor& p)
{
    for (auto v : p.getEngineState().delayLine.buffer)
        if (! std::isfinite (v))
            return false;
    auto voiceFinite = [] (const VoiceDspState& s) {
        for (auto v : s.lfoPhase)
            if (! std::isfinite (v))
                return false;
        return std::isfinite (s.grainPhase) && std::isfinite (s.lowPassState) && std::isfinite (s.highPassPrevInput)
               && std::isfinite (s.highPassPrevOutput);
    };
    if (! voiceFinite (p.getEngineState().mainState))
        return false;
    for (const auto& s : p.getEngineState().copyStates)
        if (! voiceFinite (s))
            return false;
    for (const auto& s : p.getEngineState().globalSmoothers)
        if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
            return false;
    for (const auto& q : p.getEngineState().copySmoothers)
        for (const auto& s : q)
            if (! std::isfinite (s.getCurrentValue()) || ! std::isfinite (s.getTargetValue()))
                return false;
    return true;
}

void setEightTransposedCopies (SorvanelAudioProcessor& p)
{
    for (int k = 0; k < 8; ++k)
    {
        setParameter (p, makeVoiceParamID ("active", k), 1.0f);
        setParameter (p, makeVoiceParamID ("note", k), static_cast<float> (k * 3 - 12));
    }
    setParameter (p, "humanize", 100.0f);
}
} // namespace

//==============================================================================
TEST (Robustness, NonFiniteInputNeverReachesTheEngine)
{
    // A non-finite sample is treated as silence by the engine: the output
    // equals that of the same input with zeros in those places, bit for bit,
    // and it is finite.
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        SorvanelAudioProcessor withBad, withZeros;
        ASSERT_TRUE (setLayout (withBad, channels, channels));
        ASSERT_TRUE (setLayout (withZeros, channels, channels));
        setEightTransposedCopies (withBad);
        setEightTransposedCopies (withZeros);
        withBad.prepareToPlay (44100.0, 512);
        withZeros.prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> in (channels, 20000);
        fillNoise (in, 31);
        sprinkleNonFinite (in, 97);
        const auto clean = zeroedNonFinite (in);

        const auto out = processInBlocks (withBad, in, 512);
        const auto reference = processInBlocks (withZeros, clean, 512);
        EXPECT_TRUE (allFinite (out));
        EXPECT_TRUE (stateIsFinite (withBad));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_TRUE (bitEqual (out.getSample (ch, i), reference.getSample (ch, i))) << ch << " " << i;
    }
}

TEST (Robustness, BlockOfOnlyNonFiniteInput)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    for (const float bad : { kNaN, kInf, -kInf })
    {
        juce::AudioBuffer<float> buffer (2, 256);
        fillConstant (buffer, bad);
        process (p, buffer);
        EXPECT_TRUE (allFinite (buffer));
    }
    juce::AudioBuffer<float> noise (2, 20000);
    fillNoise (noise, 32);
    EXPECT_TRUE (allFinite (processInBlocks (p, noise, 256)));
    EXPECT_TRUE (stateIsFinite (p));
}

TEST (Robustness, PowerOffNonFiniteInputIsPassedThroughAndTheEngineStaysClean)
{
    SorvanelAudioProcessor p;
    setParameter (p, "power", 0.0f);
    p.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> in (2, 8000);
    fillNoise (in, 33);
    sprinkleNonFinite (in, 101);
    const auto out = processInBlocks (p, in, 512);

    // The output is the input itself, sample for sample (a non-finite sample
    // the host sends comes back as it was; the finite ones bit for bit).
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_TRUE (bitEqual (out.getSample (ch, i), in.getSample (ch, i))) << ch << " " << i;
    EXPECT_TRUE (stateIsFinite (p));

    // Switching on crossfades into a clean engine.
    setParameter (p, "power", 1.0f);
    juce::AudioBuffer<float> noise (2, 8000);
    fillNoise (noise, 34);
    EXPECT_TRUE (allFinite (processInBlocks (p, noise, 512)));
}

TEST (Robustness, NonFiniteInputDuringThePowerFadeGivesFiniteOutput)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> warm (2, 4000);
    fillNoise (warm, 35);
    processInBlocks (p, warm, 512);

    setParameter (p, "power", 0.0f); // 0 < power < 1 for the next 1323 samples
    juce::AudioBuffer<float> in (2, 1000);
    fillNoise (in, 36);
    sprinkleNonFinite (in, 50);
    const auto out = processInBlocks (p, in, 500);
    EXPECT_TRUE (allFinite (out));
}

TEST (Robustness, NonFiniteParameterValuesKeepTheOutputFinite)
{
    for (const float bad : { kNaN, kInf, -kInf })
    {
        SCOPED_TRACE (bad);
        SorvanelAudioProcessor p;
        setEightTransposedCopies (p);
        p.prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> in (2, 4096);
        fillNoise (in, 37);
        processInBlocks (p, in, 512);

        // Every parameter's stored value at once, while the engine runs.
        for (const auto& id : allParameterIDs (p))
            storeRaw (p, id, bad);
        const auto out = processInBlocks (p, in, 512);
        EXPECT_TRUE (allFinite (out));
        EXPECT_TRUE (stateIsFinite (p));

        // Also through a reset (a whole-state apply ends with one).
        p.resetEngine();
        EXPECT_TRUE (stateIsFinite (p));
        EXPECT_TRUE (allFinite (processInBlocks (p, in, 512)));
    }
}

TEST (Robustness, EachNonFiniteParameterAloneKeepsTheOutputFinite)
{
    SorvanelAudioProcessor probe;
    for (const auto& id : allParameterIDs (probe))
    {
        SCOPED_TRACE (id.toStdString());
        SorvanelAudioProcessor p;
        setEightTransposedCopies (p);
        p.prepareToPlay (44100.0, 256);
        storeRaw (p, id, kNaN);
        juce::AudioBuffer<float> in (2, 3000);
        fillNoise (in, 38);
        const auto out = processInBlocks (p, in, 256);
        ASSERT_TRUE (allFinite (out));
        ASSERT_TRUE (stateIsFinite (p));
    }
}

TEST (Robustness, PowerOffWithNonFiniteParametersIsTheInputItself)
{
    SorvanelAudioProcessor p;
    setParameter (p, "power", 0.0f);
    p.prepareToPlay (44100.0, 512);
    for (const auto& id : allParameterIDs (p))
        if (id != "power")
            storeRaw (p, id, kNaN);

    juce::AudioBuffer<float> in (2, 6000);
    fillNoise (in, 39);
    const auto out = processInBlocks (p, in, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_TRUE (bitEqual (out.getSample (ch, i), in.getSample (ch, i))) << ch << " " << i;
}

TEST (Robustness, HugeDelayAndPitchValuesInTheStoreStayInRange)
{
    // Finite values far outside the ranges (only a raw write can make them).
    SorvanelAudioProcessor p;
    setEightTransposedCopies (p);
    p.prepareToPlay (44100.0, 512);
    for (const auto& [id, value] : std::vector<std::pair<juce::String, float>> {
             { "timing", 1.0e30f }, { "mainDelay", -1.0e30f }, { "voice1_note", 1.0e6f }, { "voice2_pitch", -1.0e9f },
             { "mainNote", 3.0e7f }, { "depth", 1.0e20f }, { "voice3_distance", -1.0e20f }, { "humanize", 1.0e6f },
             { "mainHpf", 1.0e30f }, { "voice4_lpf", -1.0e30f } })
        storeRaw (p, id, value);

    juce::AudioBuffer<float> in (2, 8000);
    fillNoise (in, 40);
    const auto out = processInBlocks (p, in, 512);
    EXPECT_TRUE (allFinite (out));
}

//==============================================================================
TEST (Robustness, ProcessBlockBeforePrepareToPlayIsSafe)
{
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        SorvanelAudioProcessor p;
        ASSERT_TRUE (setLayout (p, channels, channels));
        juce::AudioBuffer<float> in (channels, 4096);
        fillNoise (in, 41);
        const auto out = processInBlocks (p, in, 1024);
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (out.getMagnitude (0, 0, 4096), 0.0f);
        EXPECT_EQ (p.getEngineState().delayLine.buffer.size(), static_cast<size_t> (p.getEngineState().delayLine.size));
    }
}

TEST (Robustness, ZeroLengthBlockBeforeAndAfterPrepare)
{
    SorvanelAudioProcessor p;
    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);
    p.prepareToPlay (44100.0, 0);
    process (p, empty);
    juce::AudioBuffer<float> none (0, 0);
    process (p, none);
    juce::AudioBuffer<float> in (2, 512);
    fillNoise (in, 42);
    process (p, in);
    EXPECT_TRUE (allFinite (in));
}

TEST (Robustness, BlockLongerThanPreparedIsSafeAndSameAsSmallBlocks)
{
    // Longer than the prepared block and longer than the whole delay line.
    SorvanelAudioProcessor big, small;
    setEightTransposedCopies (big);
    setEightTransposedCopies (small);
    big.prepareToPlay (44100.0, 64);
    small.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> in (2, 100000);
    fillNoise (in, 43);
    auto out = in;
    process (big, out);
    const auto reference = processInBlocks (small, in, 64);
    EXPECT_TRUE (allFinite (out));
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDifference (out, reference, ch), 0.0f);
}

TEST (Robustness, BufferWithFewerChannelsThanTheBusIsSafe)
{
    SorvanelAudioProcessor p; // stereo buses
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> one (1, 512);
    fillNoise (one, 44);
    process (p, one);
    EXPECT_TRUE (allFinite (one));
}

TEST (Robustness, UnusableSampleRatesAreNeverUsed)
{
    const double bad[] = { 0.0, -44100.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    for (const auto rate : bad)
    {
        SCOPED_TRACE (rate);
        // First preparation with a bad rate: the construction rate stays.
        SorvanelAudioProcessor fresh;
        fresh.prepareToPlay (rate, 512);
        EXPECT_EQ (fresh.getEngineState().sampleRate, 44100.0);
        EXPECT_EQ (fresh.getEngineState().delayLine.size, 35280);

        // After a good one: that one stays.
        SorvanelAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getEngineState().sampleRate, 48000.0);
        EXPECT_EQ (p.getEngineState().delayLine.size, 38400);
        auto power = p.getEngineState().globalSmoothers[gPower];
        power.setTargetValue (0.5f);
        int steps = 0;
        while (power.isSmoothing())
        {
            power.getNextValue();
            ++steps;
        }
        EXPECT_EQ (steps, 1440);

        juce::AudioBuffer<float> in (2, 4096);
        fillNoise (in, 45);
        const auto out = processInBlocks (p, in, 512);
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (out.getMagnitude (0, 2000, 2000), 0.0f);
    }
}

//==============================================================================
// After the host's own Bypass the engine restarts as after a reset.

namespace
{
struct BypassRun
{
    juce::AudioBuffer<float> afterBypass;
    float powerAfterFirstSample = -1.0f;
};

BypassRun burstBypassThenSilence (bool bypass, int bypassSamples)
{
    SorvanelAudioProcessor p;
    setParameter (p, "voice1_note", 7.0f); // a pitch-shifted copy too
    p.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> burst (2, 22050);
    fillNoise (burst, 46, 0.8f);
    processInBlocks (p, burst, 512);

    if (bypass)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, 512);
        for (int done = 0; done < bypassSamples; done += 512)
        {
            fillNoise (block, static_cast<uint32_t> (100 + done), 0.3f);
            const auto copy = block;
            p.processBlockBypassed (block, midi);
            // Bypassed processing passes the input through.
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (maxAbsDifference (block, copy, ch), 0.0f);
        }
    }

    BypassRun run;
    juce::AudioBuffer<float> first (2, 1);
    first.clear();
    process (p, first);
    run.powerAfterFirstSample = p.getEngineState().globalSmoothers[gPower].getCurrentValue();

    juce::AudioBuffer<float> silence (2, 22050);
    silence.clear();
    run.afterBypass = processInBlocks (p, silence, 512);
    return run;
}
} // namespace

TEST (Robustness, WithoutBypassTheCopiesStillSoundAfterTheBurst)
{
    // The control case: the burst's tail is still in the delay line.
    const auto run = burstBypassThenSilence (false, 0);
    EXPECT_GT (run.afterBypass.getMagnitude (0, 0, 8000), 1e-3f);
}

TEST (Robustness, AfterBypassNothingFromBeforeTheBypassIsReplayed)
{
    // Whatever the length of the bypass (the delay line is not written while
    // bypassed, so even a long one would leave the burst there), silence in
    // gives exactly silence out: the delay line and filters were cleared.
    for (const int bypassSamples : { 512, 4096, 44100 })
    {
        SCOPED_TRACE (bypassSamples);
        const auto run = burstBypassThenSilence (true, bypassSamples);
        EXPECT_EQ (run.afterBypass.getMagnitude (0, 0, run.afterBypass.getNumSamples()), 0.0f);
        EXPECT_EQ (run.afterBypass.getMagnitude (1, 0, run.afterBypass.getNumSamples()), 0.0f);
        // The processed signal fades in again, as after a reset.
        EXPECT_FLOAT_EQ (run.powerAfterFirstSample, 1.0f / 1323.0f);
    }
}

TEST (Robustness, PrepareAfterBypassDoesNotRestartTwice)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    fillNoise (block, 47);
    juce::MidiBuffer midi;
    p.processBlockBypassed (block, midi);
    p.prepareToPlay (44100.0, 512);

    // The preparation already reset the engine; the first block continues its fade.
    juce::AudioBuffer<float> a (2, 100);
    fillNoise (a, 48);
    process (p, a);
    process (p, a);
    EXPECT_NEAR (p.getEngineState().globalSmoothers[gPower].getCurrentValue(), 200.0f / 1323.0f, 1e-5f);
}

TEST (Robustness, DecayAfterABurstNeverLeavesSubnormalsInOutputOrState)
{
    // The filters decay towards zero after the input stops; the denormal
    // flushing of processBlock keeps both the output and the voices' states
    // free of subnormal numbers (validators check the output for them).
    SorvanelAudioProcessor p;
    setEightTransposedCopies (p);
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> burst (2, 4096);
    fillNoise (burst, 49, 1e-30f); // tiny, close to the subnormal range
    processInBlocks (p, burst, 512);

    juce::AudioBuffer<float> silence (2, 5 * 44100);
    silence.clear();
    const auto out = processInBlocks (p, silence, 512);
    auto subnormal = [] (float v) { return v != 0.0f && std::fpclassify (v) == FP_SUBNORMAL; };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_FALSE (subnormal (out.getSample (ch, i))) << ch << " " << i;
    for (const auto* s : { &p.getEngineState().mainState, &p.getEngineState().copyStates[0], &p.getEngineState().copyStates[7] })
    {
        EXPECT_FALSE (subnormal (s->lowPassState));
        EXPECT_FALSE (subnormal (s->highPassPrevOutput));
        EXPECT_FALSE (subnormal (s->highPassPrevInput));
    }
}
