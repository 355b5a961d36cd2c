// Engine preparation, reset and the ramps.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

using namespace enginetest;
using namespace engine;

namespace
{
// Steps a copy of the smoother needs to reach a new target.
int rampLengthOf (LinearSmoother smoother)
{
    // Takes the smoother by value, so the engine's own smoother is left untouched. Moving the
    // target up by 1 makes it differ from the current value, so setTargetValue starts a ramp, and
    // the loop counts its steps; a smoother that jumps reports 0.
    smoother.setTargetValue (smoother.getTargetValue() + 1.0f);
    int steps = 0;
    // The cap ends the loop for a smoother that never stops smoothing, so the expectation fails
    // instead of the test hanging.
    while (smoother.isSmoothing() && steps < 1000000)
    {
        smoother.getNextValue();
        ++steps;
    }
    return steps;
}

// Expected values for each sample rate: n30 and n20 are the ramp lengths in samples for 30 ms and
// 20 ms, and the delay line holds 0.8 s. For example, 44100 gives 1323, 882 and 35280.
struct RateRow
{
    double rate;
    int n30, n20, delayLineSize;
};

// 22050 Hz checks how a fractional length is cut: 22050 x 0.03 = 661.5, and the table expects 661,
// not 662.
const RateRow kRates[] = {
    { 44100.0, 1323, 882, 35280 },
    { 48000.0, 1440, 960, 38400 },
    { 96000.0, 2880, 1920, 76800 },
    { 88200.0, 2646, 1764, 70560 },
    { 22050.0, 661, 441, 17640 },
};

// Among the copy quantities, only the two gates take the 20 ms ramp; every other copy smoother
// takes 30 ms.
bool isGate (size_t copyQuantity) { return copyQuantity == cActive || copyQuantity == cAudible; }

// Main muted and no copy: the processed signal is exactly 0, so the output is
// the input times (1 - power).
void silenceTheEnsemble (SorvanelAudioProcessor& p)
{
    setParameter (p, "mainMute", 1.0f);
    deactivateAllCopies (p);
}
} // namespace

TEST (Ramps, LengthsAtCommonRates)
{
    for (const auto& row : kRates)
    {
        SCOPED_TRACE (row.rate);
        SorvanelAudioProcessor p;
        p.prepareToPlay (row.rate, 512);
        // The engine keeps the rate exactly as it was passed to prepareToPlay.
        EXPECT_EQ (p.getEngineState().sampleRate, row.rate);

        // Every global smoother takes n30 except gMainAudible, which takes n20, and every copy
        // smoother follows isGate for all kNumCopies copies.
        for (size_t i = 0; i < kNumGlobalSmoothers; ++i)
            EXPECT_EQ (rampLengthOf (p.getEngineState().globalSmoothers[i]), i == gMainAudible ? row.n20 : row.n30) << "global " << i;

        for (size_t q = 0; q < kNumCopySmoothers; ++q)
            for (size_t k = 0; k < kNumCopies; ++k)
                EXPECT_EQ (rampLengthOf (p.getEngineState().copySmoothers[q][k]), isGate (q) ? row.n20 : row.n30)
                    << "copy quantity " << q << " copy " << k;
    }
}

// Before any prepareToPlay the globals have no ramp length, so a new target is reached at once and
// rampLengthOf returns 0.
TEST (Ramps, ConstructedSmoothersJump)
{
    SorvanelAudioProcessor p;
    for (size_t i = 0; i < kNumGlobalSmoothers; ++i)
        EXPECT_EQ (rampLengthOf (p.getEngineState().globalSmoothers[i]), 0) << i;
}

// Each prepare sizes the delay line to 0.8 s at the rate, rewinds the write index and fills the
// buffer with silence.
TEST (Ramps, DelayLineAfterPrepare)
{
    for (const auto& row : kRates)
    {
        SCOPED_TRACE (row.rate);
        SorvanelAudioProcessor p;
        p.prepareToPlay (row.rate, 64);
        EXPECT_EQ (p.getEngineState().delayLine.size, row.delayLineSize);
        ASSERT_EQ (p.getEngineState().delayLine.buffer.size(), static_cast<size_t> (row.delayLineSize));
        EXPECT_EQ (p.getEngineState().delayLine.writeIndex, 0);
        EXPECT_TRUE (std::all_of (p.getEngineState().delayLine.buffer.begin(), p.getEngineState().delayLine.buffer.end(), [] (float v) { return v == 0.0f; }));
    }
}

TEST (Ramps, DelayLineFollowsARateChange)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (96000.0, 64);
    EXPECT_EQ (p.getEngineState().delayLine.size, 76800);
    // A second prepare at a lower rate shrinks both the recorded size and the buffer itself: 76800
    // at 96 kHz, then 35280 at 44.1 kHz.
    p.prepareToPlay (44100.0, 64);
    EXPECT_EQ (p.getEngineState().delayLine.size, 35280);
    EXPECT_EQ (p.getEngineState().delayLine.buffer.size(), 35280u);
}

TEST (Ramps, LargestBlockSizeChangesNothing)
{
    // The block size passed to prepare, 0 or 4096, changes neither the delay line nor any ramp
    // length, and the same noise fed in the same blocks of 100 comes out bit-identical.
    SorvanelAudioProcessor a, b;
    a.prepareToPlay (48000.0, 0);
    b.prepareToPlay (48000.0, 4096);
    EXPECT_EQ (a.getEngineState().delayLine.size, b.getEngineState().delayLine.size);
    for (size_t i = 0; i < kNumGlobalSmoothers; ++i)
        EXPECT_EQ (rampLengthOf (a.getEngineState().globalSmoothers[i]), rampLengthOf (b.getEngineState().globalSmoothers[i]));

    juce::AudioBuffer<float> in (2, 3000);
    fillNoise (in, 7);
    const auto outA = processInBlocks (a, in, 100);
    const auto outB = processInBlocks (b, in, 100);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDifference (outA, outB, ch), 0.0f);
}

TEST (Ramps, PowerFadesInAfterPrepareAt48k)
{
    SorvanelAudioProcessor p;
    // The ensemble is silenced before prepare, so only the power ramp from 0 to 1 over 1440
    // samples shapes the output of a constant 1: out = 1 - power.
    silenceTheEnsemble (p);
    p.prepareToPlay (48000.0, 2048);

    juce::AudioBuffer<float> buffer (2, 2000);
    fillConstant (buffer, 1.0f);
    process (p, buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        // First sample: mixed with a power value of 1/1440.
        EXPECT_FLOAT_EQ (buffer.getSample (ch, 0), 1.0f - 1.0f / 1440.0f);
        // Index 719 is the 720th step, so the power is 720 / 1440 = 0.5.
        EXPECT_NEAR (buffer.getSample (ch, 719), 0.5f, 1e-5f); // the ramp accumulates in float
        // At index 1438 the power is 1439 / 1440, which leaves 1/1440 of the input.
        EXPECT_GT (buffer.getSample (ch, 1438), 0.0f);
        // The 1440th sample (index 1439) is fully processed.
        EXPECT_EQ (buffer.getSample (ch, 1439), 0.0f);
        EXPECT_EQ (buffer.getSample (ch, 1999), 0.0f);
        // Every sample of the ramp is strictly below the one before it, so no step repeats a
        // value.
        for (int i = 1; i < 1440; ++i)
            ASSERT_LT (buffer.getSample (ch, i), buffer.getSample (ch, i - 1)) << i;
    }
}

TEST (Ramps, PowerFadeAt44k1TakesN30Samples)
{
    SorvanelAudioProcessor p;
    silenceTheEnsemble (p);
    p.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> in (2, 1400);
    fillConstant (in, 1.0f);
    const auto out = processInBlocks (p, in, 100); // the fade crosses block boundaries
    // At 44.1 kHz the fade takes 1323 steps, so it spans 14 blocks of 100 and ends at index 1322.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f - 1.0f / 1323.0f);
    EXPECT_GT (out.getSample (0, 1321), 0.0f);
    EXPECT_EQ (out.getSample (0, 1322), 0.0f);
}

TEST (Ramps, PowerOffAfterResetStaysAtInputThenCrossfadesWhenSwitchedOn)
{
    SorvanelAudioProcessor p;
    setParameter (p, "power", 0.0f);
    // Power is switched off before prepareToPlay, so no power ramp is running when processing
    // begins.
    p.prepareToPlay (44100.0, 512);

    // Power off: the input itself, bit for bit, from the first sample.
    juce::AudioBuffer<float> noise (2, 4000);
    fillNoise (noise, 11);
    const auto out = processInBlocks (p, noise, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            ASSERT_TRUE (bitEqual (out.getSample (ch, i), noise.getSample (ch, i))) << ch << " " << i;

    // Switched on, with the ensemble silenced: out = in x (1 - power) with the
    // power rising by 1/1323 per sample.
    // (The gates settle first, still with the power off.)
    silenceTheEnsemble (p);
    // The 4000 samples cover the 20 ms gate ramps (882 samples at 44.1 kHz) that silencing starts,
    // and the output stays equal to the input throughout.
    const auto settled = processInBlocks (p, noise, 512);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        ASSERT_TRUE (bitEqual (settled.getSample (1, i), noise.getSample (1, i))) << i;

    setParameter (p, "power", 1.0f);
    juce::AudioBuffer<float> ones (2, 1500);
    fillConstant (ones, 1.0f);
    const auto fade = processInBlocks (p, ones, 256);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (fade.getSample (ch, 0), 1.0f - 1.0f / 1323.0f);
        // Index 661 is the 662nd step, so the power is 662 / 1323 and the output is about 0.4996.
        EXPECT_NEAR (fade.getSample (ch, 661), 1.0f - 662.0f / 1323.0f, 1e-5f);
        // Index 1322 is the 1323rd step: the power reaches 1 and only the silenced processed
        // signal remains.
        EXPECT_EQ (fade.getSample (ch, 1322), 0.0f);
    }
}

TEST (Ramps, CopyNoteChangeGlides)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (2, 64);
    fillNoise (block, 3);
    // One block is processed before the notes change, so the ramps below start from settled values
    // of 0.
    process (p, block);

    // voice1 is copy index 0, because voice parameter names count from 1.
    setParameter (p, "voice1_note", 7.0f);
    setParameter (p, "mainNote", -5.0f);
    // These are references into the engine state, read again after each one-sample block.
    auto& copyNote = p.getEngineState().copySmoothers[cNote][0];
    auto& mainNote = p.getEngineState().globalSmoothers[gMainNote];

    // Blocks of one sample: the ramps pass through every value in between.
    juce::AudioBuffer<float> one (2, 1);
    float previousCopy = 0.0f, previousMain = 0.0f;
    for (int j = 1; j <= 1323; ++j)
    {
        fillNoise (one, static_cast<uint32_t> (j));
        process (p, one);
        const auto c = copyNote.getCurrentValue();
        const auto m = mainNote.getCurrentValue();
        // After j samples each note should be j/1323 of the way from 0 to its target. For example,
        // j = 661 gives 7 x 661/1323 ≈ 3.497. The 1e-4 tolerance covers float accumulation.
        ASSERT_NEAR (c, 7.0f * static_cast<float> (j) / 1323.0f, 1e-4f) << j;
        ASSERT_NEAR (m, -5.0f * static_cast<float> (j) / 1323.0f, 1e-4f) << j;
        ASSERT_GT (c, previousCopy);
        ASSERT_LT (m, previousMain);
        previousCopy = c;
        previousMain = m;
    }
    // The last step lands exactly on the target, not just near it.
    EXPECT_EQ (copyNote.getCurrentValue(), 7.0f);
    EXPECT_FALSE (copyNote.isSmoothing());
    EXPECT_EQ (mainNote.getCurrentValue(), -5.0f);
}

TEST (Ramps, ANewTargetRestartsAFullRampFromTheCurrentValue)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    setParameter (p, "spread", 0.0f);
    juce::AudioBuffer<float> block (2, 300);
    fillNoise (block, 5);
    process (p, block);
    // Spread is given in percent, so 0 maps to a target of 0. The expected value assumes the
    // smoother starts at 1, so after 300 of 1323 steps it is 1 - 0.2268 ≈ 0.7732.
    const auto mid = p.getEngineState().globalSmoothers[gSpread].getCurrentValue();
    EXPECT_NEAR (mid, 1.0f - 300.0f / 1323.0f, 1e-5f);

    setParameter (p, "spread", 150.0f);
    process (p, block);
    // The new target 1.5 (150 %) starts a full 1323-step ramp from mid instead of finishing the
    // old ramp's remaining steps: 0.7732 + 0.7268 x 0.2268 ≈ 0.9380.
    EXPECT_NEAR (p.getEngineState().globalSmoothers[gSpread].getCurrentValue(), mid + (1.5f - mid) * 300.0f / 1323.0f, 1e-5f);
}

TEST (Ramps, ResetWithCopiesActiveHasThemAtFullValueFromTheFirstSample)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    // Activates copies 0 to 3 and moves several settings away from their defaults, so the reset
    // has values to jump to.
    for (int k = 0; k < 4; ++k)
        setParameter (p, makeVoiceParamID ("active", k), 1.0f);
    setParameter (p, "voice3_pan", 40.0f);
    setParameter (p, "voice4_distance", 80.0f);
    setParameter (p, "voice4_delay", 33.0f);
    setParameter (p, "spread", 75.0f);

    // The resynchronisation a whole-state apply or a factory preset load ends with.
    p.resetEngine();

    // After the reset, each activated copy's gates sit at 1 with no ramp pending, and copies 4 to
    // 7 stay at 0.
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (p.getEngineState().copySmoothers[cActive][k].getCurrentValue(), 1.0f) << k;
        EXPECT_FALSE (p.getEngineState().copySmoothers[cActive][k].isSmoothing()) << k;
        EXPECT_EQ (p.getEngineState().copySmoothers[cAudible][k].getCurrentValue(), 1.0f) << k;
    }
    for (size_t k = 4; k < 8; ++k)
        EXPECT_EQ (p.getEngineState().copySmoothers[cActive][k].getCurrentValue(), 0.0f) << k;

    EXPECT_EQ (p.getEngineState().copySmoothers[cPan][2].getCurrentValue(), 40.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cDistance][3].getCurrentValue(), 80.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cDelay][3].getCurrentValue(), 33.0f);
    EXPECT_FALSE (p.getEngineState().copySmoothers[cPan][2].isSmoothing());
    // A spread of 75 % becomes 0.75, reached by a jump.
    EXPECT_FLOAT_EQ (p.getEngineState().globalSmoothers[gSpread].getCurrentValue(), 0.75f);
    EXPECT_FALSE (p.getEngineState().globalSmoothers[gSpread].isSmoothing());

    // The delay line starts silent and the power fades in over 30 ms.
    EXPECT_TRUE (std::all_of (p.getEngineState().delayLine.buffer.begin(), p.getEngineState().delayLine.buffer.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (p.getEngineState().globalSmoothers[gPower].getCurrentValue(), 0.0f);
    EXPECT_EQ (p.getEngineState().globalSmoothers[gPower].getTargetValue(), 1.0f);
    // Unlike everything else, the power restarts at 0 and fades to 1 over 1440 samples, which is
    // 30 ms at 48 kHz.
    EXPECT_EQ (rampLengthOf (p.getEngineState().globalSmoothers[gPower]), 1440);

    // The first block keeps them there.
    juce::AudioBuffer<float> block (2, 32);
    fillNoise (block, 9);
    // A 32-sample block leaves the jumped values in place, because no ramp was pending for them.
    process (p, block);
    EXPECT_EQ (p.getEngineState().copySmoothers[cActive][3].getCurrentValue(), 1.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cPan][2].getCurrentValue(), 40.0f);
}

TEST (Ramps, ResetBeforeFirstActivationJumpsThePower)
{
    SorvanelAudioProcessor p;
    // resetEngine without any prepare sizes the delay line for 44.1 kHz (0.8 x 44100 = 35280) and
    // sets the power to 1 at once instead of fading it in.
    p.resetEngine();
    EXPECT_EQ (p.getEngineState().delayLine.size, 35280);
    EXPECT_EQ (p.getEngineState().globalSmoothers[gPower].getCurrentValue(), 1.0f);
    EXPECT_FALSE (p.getEngineState().globalSmoothers[gPower].isSmoothing());
}

TEST (Ramps, ResetForgetsTheAudioHistory)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> in (2, 5000);
    fillNoise (in, 21);
    // 5000 samples of noise advance copy 0's LFO phase and start its grain, so the reset has state
    // to clear.
    processInBlocks (p, in, 512);
    ASSERT_NE (p.getEngineState().copyStates[0].lfoPhase[0], 0.0f);
    ASSERT_TRUE (p.getEngineState().copyStates[0].grainStarted);

    p.resetEngine();
    EXPECT_TRUE (std::all_of (p.getEngineState().delayLine.buffer.begin(), p.getEngineState().delayLine.buffer.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (p.getEngineState().delayLine.writeIndex, 0);
    // Checks the main state and the first and last of the copy states.
    for (const auto* s : { &p.getEngineState().mainState, &p.getEngineState().copyStates[0], &p.getEngineState().copyStates[7] })
    {
        for (auto phase : s->lfoPhase)
            EXPECT_EQ (phase, 0.0f);
        EXPECT_EQ (s->grainPhase, 0.0f);
        EXPECT_EQ (s->lowPassState, 0.0f);
        EXPECT_EQ (s->highPassPrevOutput, 0.0f);
        EXPECT_EQ (s->highPassPrevInput, 0.0f);
        EXPECT_FALSE (s->grainStarted);
    }
}

TEST (Ramps, BlockTargetsFollowTheParameters)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);

    struct Row
    {
        const char* id;
        float value;
        size_t smoother;
        float target;
    };
    // Each row pairs a parameter with the global smoother it drives and the target expected.
    // Percentages are divided by 100, dB levels become gains, mainMute 1 gives an audible target
    // of 0, and the rest pass through unchanged.
    const Row rows[] = {
        { "spread", 50.0f, gSpread, 0.5f },          { "depth", 10.0f, gDepth, 10.0f },
        { "timing", 30.0f, gTiming, 30.0f },         { "humanize", 80.0f, gHumanize, 0.8f },
        { "dryLevel", -6.0f, gMainLevel, juce::Decibels::decibelsToGain (-6.0f) },
        { "mainPan", -40.0f, gMainPan, -40.0f },     { "mainDistance", 60.0f, gMainDistance, 60.0f },
        { "mainDelay", 25.0f, gMainDelay, 25.0f },   { "mainNote", 3.0f, gMainNote, 3.0f },
        { "mainPitch", -12.0f, gMainPitch, -12.0f }, { "mainHpf", 200.0f, gMainHighPass, 200.0f },
        { "mainLpf", 5000.0f, gMainLowPass, 5000.0f }, { "mix", 40.0f, gMix, 0.4f },
        { "output", 6.0f, gOutputGain, juce::Decibels::decibelsToGain (6.0f) },
        { "mainMute", 1.0f, gMainAudible, 0.0f },    { "power", 0.0f, gPower, 0.0f },
    };
    for (const auto& row : rows)
        setParameter (p, row.id, row.value);

    // A block of 0 samples sets the targets and moves nothing.
    std::array<float, kNumGlobalSmoothers> before {};
    for (size_t i = 0; i < kNumGlobalSmoothers; ++i)
        before[i] = p.getEngineState().globalSmoothers[i].getCurrentValue();
    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto& s = p.getEngineState().globalSmoothers[row.smoother];
        // The tolerance is relative, with an absolute floor for targets at 0: a target of 0.5
        // allows 0.0006, and a target of 0 allows 0.0001.
        EXPECT_NEAR (s.getTargetValue(), row.target, std::abs (row.target) * 1e-3f + 1e-4f);
        EXPECT_EQ (s.getCurrentValue(), before[row.smoother]);
    }

    // Copy targets: the copy's settings, the note rounded, the gates as 0 or 1.
    setParameter (p, "voice3_active", 1.0f);
    setParameter (p, "voice3_pan", 20.0f);
    setParameter (p, "voice3_gain", -10.0f);
    setParameter (p, "voice3_note", -7.0f);
    setParameter (p, "voice2_mute", 1.0f);
    // voice3 is copy index 2 and voice2 is copy index 1. Muting copy 1 zeroes only its audible
    // gate target; its active target stays 1.
    process (p, empty);
    EXPECT_EQ (p.getEngineState().copySmoothers[cActive][2].getTargetValue(), 1.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cAudible][2].getTargetValue(), 1.0f);
    EXPECT_NEAR (p.getEngineState().copySmoothers[cPan][2].getTargetValue(), 20.0f, 1e-4f);
    EXPECT_NEAR (p.getEngineState().copySmoothers[cGain][2].getTargetValue(), -10.0f, 1e-4f); // dB, converted per sample
    // -7 is a whole note, so the rounded target is exact.
    EXPECT_EQ (p.getEngineState().copySmoothers[cNote][2].getTargetValue(), -7.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cActive][1].getTargetValue(), 1.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cAudible][1].getTargetValue(), 0.0f);
    EXPECT_EQ (p.getEngineState().copySmoothers[cActive][2].getCurrentValue(), 0.0f); // not moved yet
}
