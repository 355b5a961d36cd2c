// The block renderer against the double-precision model, and its edge cases.

#include "DoublePrecisionModel.h"
#include "EngineTestHelpers.h"
#include "RenderSettings.h"

#include "engine/DspFunctions.h"
#include "engine/VoiceFormulas.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace enginetest;
using namespace engine;

//==============================================================================
// The processor against the model, row by row.
//
// Tolerance: the processor computes in single precision, the model in double.
// What remains between them:
//  - the rounding of each operation, about 6e-8 relative, over a few dozen
//    operations per voice: around 1e-6 of the output (the main voice alone
//    stays below 4e-6);
//  - the read positions: the processor forms writeIndex - delay in float, and
//    near index 35000 a float resolves only 0.004 samples, so each delayed read
//    is off by up to 0.002 samples; times the input's slope (the test signal
//    stays below 400 Hz, slope below 0.03 per sample) and the voice's level,
//    that is up to a few 1e-5;
//  - the running accumulators that carry their rounding from sample to sample:
//    the LFO phases and, above all, the grain phase, which moves by 1 - ratio
//    each sample at a resolution of 1.2e-4 samples near a grain length; the
//    float grain drifts against the double one by up to about a tenth of a
//    sample per grain cycle, so a pitch-shifted voice differs by a few 1e-4
//    after half a second, and the difference grows with the render length.
// Each row therefore carries its own tolerance (RenderSetting::modelTolerance):
// 2e-4 for rows whose voices are detuned by only the drift (a tenfold margin
// over the defaults' 2.3e-5), 1e-3 for rows with a transposed voice and 2e-3
// for the eight transposed copies (about four times the worst observed, still
// about 48 dB below the signal's peak of ~0.55). A wrong constant or formula
// shows up far above these (ModelComparisonHarness.DetectsSmallChanges).
namespace
{
// For the extra edge-case comparisons below (main voice and one or two copies
// at their defaults, 0.2 s).
constexpr double kTolerance = 2e-4;

struct Comparison
{
    double maxDifference = 0.0;
    double rmsDifference = 0.0, rmsSignal = 0.0;
    double peak = 0.0;
    int worstChannel = 0, worstSample = 0;
};

Comparison compare (const RenderResult& r)
{
    Comparison c;
    for (int ch = 0; ch < r.processor.getNumChannels(); ++ch)
        for (int i = 0; i < r.processor.getNumSamples(); ++i)
        {
            const double m = r.model[static_cast<size_t> (ch)][static_cast<size_t> (i)];
            const double diff = std::abs (static_cast<double> (r.processor.getSample (ch, i)) - m);
            c.peak = std::max (c.peak, std::abs (m));
            c.rmsDifference += diff * diff;
            c.rmsSignal += m * m;
            if (diff > c.maxDifference)
            {
                c.maxDifference = diff;
                c.worstChannel = ch;
                c.worstSample = i;
            }
        }
    const auto count = static_cast<double> (r.processor.getNumChannels() * r.processor.getNumSamples());
    c.rmsDifference = std::sqrt (c.rmsDifference / count);
    c.rmsSignal = std::sqrt (c.rmsSignal / count);
    return c;
}

class ModelComparison : public ::testing::TestWithParam<RenderSetting>
{
};

std::string rowName (const ::testing::TestParamInfo<RenderSetting>& info) { return info.param.name; }
} // namespace

void PrintTo (const RenderSetting& row, std::ostream* os) { *os << row.name; }

TEST_P (ModelComparison, ProcessorMatchesTheDoublePrecisionModel)
{
    const auto& row = GetParam();
    SorvanelAudioProcessor processor;
    const auto result = renderWithModel (processor, row);
    const auto c = compare (result);

    std::printf ("[ model    ] %-30s max |float - double| %.3g at channel %d sample %d; rms %.3g (signal rms %.3f, "
                 "peak %.3f); tolerance %.0e\n",
                 row.name.c_str(), c.maxDifference, c.worstChannel, c.worstSample, c.rmsDifference, c.rmsSignal, c.peak,
                 row.modelTolerance);
    RecordProperty ("maxDifference", std::to_string (c.maxDifference));

    EXPECT_TRUE (allFinite (result.processor));
    EXPECT_GT (c.peak, 0.05) << "the row renders something";
    EXPECT_LE (c.maxDifference, row.modelTolerance) << "worst at channel " << c.worstChannel << ", sample " << c.worstSample;
}

INSTANTIATE_TEST_SUITE_P (RenderSettings, ModelComparison, ::testing::ValuesIn (renderSettings()), rowName);

namespace
{
// The defaults row rendered by the processor against the model with one
// parameter value moved slightly in the model only.
double differenceWithModelChange (const std::string& id, double delta)
{
    SorvanelAudioProcessor processor;
    const auto& row = renderSettings().front();
    auto result = renderWithModel (processor, row);

    auto values = snapshotParameters (processor);
    values[id] += delta;
    DoublePrecisionModel model;
    model.setParameters (values);
    model.prepare (row.sampleRate);

    std::vector<std::vector<double>> out (2, std::vector<double> (static_cast<size_t> (row.numSamples)));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < row.numSamples; ++i)
            out[static_cast<size_t> (ch)][static_cast<size_t> (i)] = result.input.getSample (ch, i);
    for (int start = 0; start < row.numSamples; start += row.blockSize)
    {
        const auto n = std::min (row.blockSize, row.numSamples - start);
        double* pointers[] = { out[0].data() + start, out[1].data() + start };
        model.process (pointers, 2, 2, n);
    }
    result.model = out;
    return compare (result).maxDifference;
}
} // namespace

TEST (ModelComparisonHarness, DetectsSmallChanges)
{
    // Small changes of one value, each far above the defaults row's tolerance.
    struct Row
    {
        const char* id;
        double delta;
    };
    const double tolerance = renderSettings().front().modelTolerance;
    // (mainDelay + 1 / 44.1 ms is one sample of delay on the main voice.)
    for (const auto& row : { Row { "timing", 0.1 }, Row { "voice1_pitch", 1.0 }, Row { "voice2_pan", 10.0 },
                             Row { "voice1_gain", 1.0 }, Row { "mix", 5.0 }, Row { "mainDelay", 1.0 / 44.1 },
                             Row { "humanize", 2.0 }, Row { "depth", -0.5 } })
    {
        const auto difference = differenceWithModelChange (row.id, row.delta);
        std::printf ("[ detect   ] %-14s + %-5g -> max difference %.3g\n", row.id, row.delta, difference);
        EXPECT_GT (difference, 3.0 * tolerance) << row.id;
    }
}

//==============================================================================
// Edge cases of the block renderer.

TEST (Renderer, PowerOffIsABitExactPassthroughInBothChannels)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> warm (2, 4096);
    fillNoise (warm, 1);
    processInBlocks (p, warm, 512);

    setParameter (p, "power", 0.0f);
    juce::AudioBuffer<float> in (2, 1323 + 5000);
    fillNoise (in, 2);
    const auto out = processInBlocks (p, in, 333);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FALSE (bitEqual (out.getSample (ch, 10), in.getSample (ch, 10))); // still fading
        for (int i = 1323; i < in.getNumSamples(); ++i)
            ASSERT_TRUE (bitEqual (out.getSample (ch, i), in.getSample (ch, i))) << ch << " " << i;
    }
}

TEST (Renderer, DefaultsWithoutCopiesAreTheFilteredMonoSumTimesCentrePan)
{
    SorvanelAudioProcessor p;
    deactivateAllCopies (p);
    p.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> in (2, 6000);
    fillNoise (in, 3);
    const auto out = processInBlocks (p, in, 512);

    const auto a = highPassCoefficient (44100.0, 20.0f);
    const auto b = lowPassCoefficient (44100.0, 20000.0f);
    const auto centre = panGains (0.0f);
    float hpOut = 0.0f, hpIn = 0.0f, lp = 0.0f;
    for (int i = 0; i < in.getNumSamples(); ++i)
    {
        const auto l = in.getSample (0, i), r = in.getSample (1, i);
        const auto x = (r + l) * 0.5f;
        const auto y = a * (hpOut + x - hpIn);
        hpOut = y;
        hpIn = x;
        lp = lp + (y - lp) * b;
        if (i >= 1323) // after the power fade
        {
            ASSERT_NEAR (out.getSample (0, i), lp * centre.left, 1e-6f) << i;
            ASSERT_NEAR (out.getSample (1, i), lp * centre.right, 1e-6f) << i;
        }
    }
    EXPECT_NEAR (centre.left, 0.7071f, 1e-4f);
}

TEST (Renderer, MonoBusWritesTheLeftSideOfTheMix)
{
    // Mono: the mono sum is the input itself, so a mono render equals the left
    // channel of a stereo render whose two input channels are that input.
    SorvanelAudioProcessor mono, stereo;
    ASSERT_TRUE (setLayout (mono, 1, 1));
    mono.prepareToPlay (44100.0, 512);
    stereo.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> monoIn (1, 8000), stereoIn (2, 8000);
    fillNoise (monoIn, 4);
    stereoIn.copyFrom (0, 0, monoIn, 0, 0, 8000);
    stereoIn.copyFrom (1, 0, monoIn, 0, 0, 8000);

    const auto monoOut = processInBlocks (mono, monoIn, 256);
    const auto stereoOut = processInBlocks (stereo, stereoIn, 256);
    for (int i = 0; i < 8000; ++i)
        ASSERT_TRUE (bitEqual (monoOut.getSample (0, i), stereoOut.getSample (0, i))) << i;
    EXPECT_GT (maxAbsDifference (stereoOut, monoOut, 0, 0) + maxAbsDifference (stereoOut, stereoIn, 1), 0.0f);
}

TEST (Renderer, MonoBusBufferWithASecondChannelLeavesItAlone)
{
    // A host may hand a mono processor a buffer with more channels; only
    // channel 0 is the processor's.
    SorvanelAudioProcessor p;
    ASSERT_TRUE (setLayout (p, 1, 1));
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 5);
    const auto second = buffer.getSample (1, 100);
    process (p, buffer);
    EXPECT_EQ (buffer.getSample (1, 100), second);
}

TEST (Renderer, NoInputChannelClearsEveryOutputAndNothingElse)
{
    AnyLayoutProcessor p;
    ASSERT_TRUE (setLayout (p, 0, 2));
    ASSERT_EQ (p.getTotalNumInputChannels(), 0);
    ASSERT_EQ (p.getTotalNumOutputChannels(), 2);
    p.prepareToPlay (44100.0, 512);

    const auto writeIndex = p.getEngineState().delayLine.writeIndex;
    const auto power = p.getEngineState().globalSmoothers[gPower].getCurrentValue();
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 6);
    process (p, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 512), 0.0f);
    EXPECT_EQ (p.getEngineState().delayLine.writeIndex, writeIndex);
    EXPECT_EQ (p.getEngineState().globalSmoothers[gPower].getCurrentValue(), power);
}

TEST (Renderer, OneInTwoOutWritesBothSidesAgainstTheInputChannel)
{
    AnyLayoutProcessor p;
    ASSERT_TRUE (setLayout (p, 1, 2));
    ASSERT_EQ (p.getTotalNumInputChannels(), 1);
    ASSERT_EQ (p.getTotalNumOutputChannels(), 2);
    p.prepareToPlay (44100.0, 512);

    DoublePrecisionModel model;
    model.setParameters (snapshotParameters (p));
    model.prepare (44100.0);

    const int n = 8192;
    auto input = makeRenderInput (2, n, 44100.0);
    juce::Random junk (7);
    for (int i = 0; i < n; ++i)
        input.setSample (1, i, junk.nextFloat() * 10.0f); // garbage in the unused channel

    std::vector<double> m0 (static_cast<size_t> (n)), m1 (static_cast<size_t> (n), 123.0);
    for (int i = 0; i < n; ++i)
        m0[static_cast<size_t> (i)] = input.getSample (0, i);

    juce::AudioBuffer<float> block (2, 512);
    for (int start = 0; start < n; start += 512)
    {
        block.copyFrom (0, 0, input, 0, start, 512);
        block.copyFrom (1, 0, input, 1, start, 512);
        process (p, block);
        double* pointers[] = { m0.data() + start, m1.data() + start };
        model.process (pointers, 1, 2, 512);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (block.getSample (0, i), m0[static_cast<size_t> (start + i)], kTolerance) << start + i;
            ASSERT_NEAR (block.getSample (1, i), m1[static_cast<size_t> (start + i)], kTolerance) << start + i;
        }
    }
    // The right side is the mix's right side, not the garbage and not silence.
    EXPECT_GT (std::abs (block.getSample (1, 300)), 1e-3f);
    EXPECT_LT (block.getMagnitude (1, 0, 512), 2.0f);
}

TEST (Renderer, ZeroLengthBlockChangesNothing)
{
    SorvanelAudioProcessor a, b;
    a.prepareToPlay (44100.0, 512);
    b.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> in (2, 4096);
    fillNoise (in, 8);

    juce::AudioBuffer<float> first (2, 1000), second (2, 1000);
    first.copyFrom (0, 0, in, 0, 0, 1000);
    first.copyFrom (1, 0, in, 1, 0, 1000);
    auto firstB = first;
    process (a, first);
    process (b, firstB);

    const auto power = a.getEngineState().globalSmoothers[gPower].getCurrentValue();
    const auto writeIndex = a.getEngineState().delayLine.writeIndex;
    juce::AudioBuffer<float> empty (2, 0);
    process (a, empty);
    EXPECT_EQ (a.getEngineState().globalSmoothers[gPower].getCurrentValue(), power);
    EXPECT_EQ (a.getEngineState().delayLine.writeIndex, writeIndex);

    second.copyFrom (0, 0, in, 0, 1000, 1000);
    second.copyFrom (1, 0, in, 1, 1000, 1000);
    auto secondB = second;
    process (a, second);
    process (b, secondB);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDifference (second, secondB, ch), 0.0f);
}

namespace
{
// Main voice muted, everything else at defaults except the listed changes.
juce::AudioBuffer<float> renderCopies (std::initializer_list<std::pair<const char*, float>> values,
                                       const juce::AudioBuffer<float>& in)
{
    SorvanelAudioProcessor p;
    setParameter (p, "mainMute", 1.0f);
    deactivateAllCopies (p);
    for (const auto& [id, v] : values)
        setParameter (p, id, v);
    p.prepareToPlay (44100.0, 512);
    return processInBlocks (p, in, 512);
}
} // namespace

TEST (Renderer, TwoCopiesAreNormalisedBySqrtTwoAndOneIsNot)
{
    juce::AudioBuffer<float> in (2, 12000);
    fillNoise (in, 9);

    const auto one = renderCopies ({ { "voice1_active", 1.0f } }, in);
    const auto two = renderCopies ({ { "voice2_active", 1.0f } }, in);
    const auto both = renderCopies ({ { "voice1_active", 1.0f }, { "voice2_active", 1.0f } }, in);

    float worst = 0.0f, level = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1323; i < in.getNumSamples(); ++i)
        {
            const auto expected = (one.getSample (ch, i) + two.getSample (ch, i)) / std::sqrt (2.0f);
            worst = std::max (worst, std::abs (both.getSample (ch, i) - expected));
            level = std::max (level, std::abs (expected));
        }
    EXPECT_GT (level, 0.01f);
    EXPECT_LT (worst, 1e-6f);

    // One copy: compare with the model, which does not scale a single copy.
    SorvanelAudioProcessor p;
    RenderSetting row { "single", concat (allCopiesInactive(), { { "voice1_active", 1.0f }, { "mainMute", 1.0f } }), {} };
    const auto result = renderWithModel (p, row);
    EXPECT_LE (compare (result).maxDifference, kTolerance);
    EXPECT_GT (compare (result).peak, 0.01);
}

TEST (Renderer, MutedActiveCopyIsSilentButCountsInTheWeight)
{
    juce::AudioBuffer<float> in (2, 12000);
    fillNoise (in, 10);
    const auto alone = renderCopies ({ { "voice1_active", 1.0f } }, in);
    const auto withMuted = renderCopies ({ { "voice1_active", 1.0f }, { "voice2_active", 1.0f }, { "voice2_mute", 1.0f } }, in);

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1323; i < in.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (withMuted.getSample (ch, i) - alone.getSample (ch, i) / std::sqrt (2.0f)));
    EXPECT_LT (worst, 1e-6f);
    EXPECT_GT (alone.getMagnitude (0, 1323, 10000), 0.01f);
}

TEST (Renderer, DeactivatedCopyFadesOverTwentyMillisecondsAndFreezesItsRamps)
{
    SorvanelAudioProcessor p;
    setParameter (p, "mainMute", 1.0f);
    deactivateAllCopies (p);
    setParameter (p, "voice1_active", 1.0f);
    p.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> in (2, 4000);
    fillNoise (in, 11);
    processInBlocks (p, in, 500);

    // Deactivate and move it at once.
    setParameter (p, "voice1_active", 0.0f);
    setParameter (p, "voice1_pan", 80.0f);
    setParameter (p, "voice1_delay", 40.0f);
    juce::AudioBuffer<float> fade (2, 2000);
    fillNoise (fade, 12);
    const auto out = processInBlocks (p, fade, 2000);

    auto& active = p.getEngineState().copySmoothers[cActive][0];
    EXPECT_EQ (active.getCurrentValue(), 0.0f);
    // The fade: non-silent up to sample 880, silent from 881 (n20 = 882).
    EXPECT_GT (out.getMagnitude (0, 800, 81), 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 881, 2000 - 881), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 881, 2000 - 881), 0.0f);

    // The pan ramp advanced only while the copy was rendered: 881 of its 1323
    // steps (the active value is at or below 0.0005 from the 882nd sample on).
    auto& pan = p.getEngineState().copySmoothers[cPan][0];
    const auto frozenPan = pan.getCurrentValue();
    EXPECT_NEAR (frozenPan, -35.0f + 115.0f * 881.0f / 1323.0f, 1e-3f);
    EXPECT_TRUE (pan.isSmoothing());
    const auto frozenDelay = p.getEngineState().copySmoothers[cDelay][0].getCurrentValue();
    const auto lfo = p.getEngineState().copyStates[0].lfoPhase;
    const auto grain = p.getEngineState().copyStates[0].grainPhase;

    processInBlocks (p, fade, 500);
    EXPECT_EQ (pan.getCurrentValue(), frozenPan);
    EXPECT_EQ (p.getEngineState().copySmoothers[cDelay][0].getCurrentValue(), frozenDelay);
    EXPECT_NE (frozenDelay, 40.0f);
    EXPECT_EQ (p.getEngineState().copyStates[0].lfoPhase, lfo);
    EXPECT_EQ (p.getEngineState().copyStates[0].grainPhase, grain);

    // Activated again: the ramps resume from where they froze.
    setParameter (p, "voice1_active", 1.0f);
    juce::AudioBuffer<float> resume (2, 1323 - 881);
    fillNoise (resume, 13);
    process (p, resume);
    EXPECT_EQ (pan.getCurrentValue(), 80.0f);
    EXPECT_FALSE (pan.isSmoothing());
}

TEST (Renderer, MainVoiceSoloedFadesTheCopiesAndKeepsTheMainVoice)
{
    juce::AudioBuffer<float> in (2, 10000);
    fillNoise (in, 14);

    SorvanelAudioProcessor soloed, mainOnly;
    deactivateAllCopies (mainOnly);
    soloed.prepareToPlay (44100.0, 500);
    mainOnly.prepareToPlay (44100.0, 500);

    juce::AudioBuffer<float> warm (2, 3000);
    fillNoise (warm, 15);
    processInBlocks (soloed, warm, 500);
    processInBlocks (mainOnly, warm, 500);

    setParameter (soloed, "mainSolo", 1.0f);
    const auto a = processInBlocks (soloed, in, 500);
    const auto b = processInBlocks (mainOnly, in, 500);

    EXPECT_EQ (soloed.getEngineState().globalSmoothers[gMainAudible].getCurrentValue(), 1.0f);
    EXPECT_EQ (soloed.getEngineState().copySmoothers[cAudible][0].getCurrentValue(), 0.0f);
    EXPECT_EQ (soloed.getEngineState().copySmoothers[cAudible][1].getCurrentValue(), 0.0f);
    EXPECT_EQ (soloed.getEngineState().copySmoothers[cActive][0].getCurrentValue(), 1.0f); // still active

    // After the 20 ms fade the output is the main voice alone. The copies are
    // still active and count in the weight, but contribute nothing.
    EXPECT_GT (maxAbsDifference (a, b, 0, 0), 1e-3f); // during the fade the copies are heard
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDifference (a, b, ch, 882), 0.0f);
}

TEST (Renderer, CopySlotZeroWorkedNumbers)
{
    // Copy slot 0 at its defaults with the global defaults: spread 100 %,
    // depth 25 m, timing 16 ms, humanize 38 %; distance 22 %, delay 12 ms,
    // gain -4 dB, pan -35, low-pass 20 kHz.
    const auto metres = distanceMetres (22.0f, 25.0f);
    EXPECT_FLOAT_EQ (metres, 5.5f);
    EXPECT_NEAR (copyBaseDelayMs (16.0f, 12.0f, metres), 51.035f, 1e-3f);
    const auto depths = driftDepths (0.38f);
    EXPECT_NEAR (depths.small + depths.large, 7.94f, 1e-5f); // the most the drift can reach
    EXPECT_NEAR (lfoFrequency (0, 0.38f), 0.1488f, 1e-6f);
    EXPECT_NEAR (darkenedCutoff (metres, kCopyDistanceDarkening, 20000.0f), 16920.0f, 1e-2f);
    EXPECT_NEAR (copyAmplitude (distanceGain (metres), juce::Decibels::decibelsToGain (-4.0f), 1.0f, 1.0f, 1.0f),
                 0.0971f, 1e-4f);
    const auto gains = panGains (copyPan (-35.0f, 1.0f));
    EXPECT_NEAR (gains.left, 0.8725f, 1e-4f);
    EXPECT_NEAR (gains.right, 0.4886f, 1e-4f);

    // The longest delays the parameters allow stay below the 260 ms cap.
    EXPECT_NEAR (mainDelayMs (distanceMetres (100.0f, 25.0f), 80.0f), 152.9f, 0.05f);
    const auto longest = copyBaseDelayMs (60.0f, 80.0f, distanceMetres (100.0f, 25.0f));
    EXPECT_NEAR (copyDelayMs (longest, 16.0f), 235.9f, 0.05f);
    EXPECT_EQ (copyDelayMs (longest, 50.0f), 260.0f);
    EXPECT_EQ (copyDelayMs (-10.0f, 0.0f), 2.0f);
}

TEST (Renderer, TheEngineRunsWhileThePowerIsOff)
{
    // Switching the power on crossfades into a signal that is already up to
    // date: once the fade is over, the output is that of an instance whose
    // power was on all along, bit for bit.
    SorvanelAudioProcessor wasOff, wasOn;
    setParameter (wasOff, "power", 0.0f);
    setParameter (wasOff, "voice1_note", 5.0f);
    setParameter (wasOn, "voice1_note", 5.0f);
    wasOff.prepareToPlay (44100.0, 512);
    wasOn.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> first (2, 30000), second (2, 6000);
    fillNoise (first, 16);
    fillNoise (second, 17);
    processInBlocks (wasOff, first, 512);
    processInBlocks (wasOn, first, 512);

    setParameter (wasOff, "power", 1.0f);
    const auto a = processInBlocks (wasOff, second, 512);
    const auto b = processInBlocks (wasOn, second, 512);
    EXPECT_GT (maxAbsDifference (a, b, 0, 0), 1e-3f); // during the fade
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDifference (a, b, ch, 1322), 0.0f);
}

TEST (Renderer, MidiIsIgnored)
{
    SorvanelAudioProcessor withMidi, without;
    withMidi.prepareToPlay (44100.0, 512);
    without.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> a (2, 512);
    fillNoise (a, 18);
    auto b = a;

    juce::MidiBuffer midi, empty;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 100);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 300);
    withMidi.processBlock (a, midi);
    without.processBlock (b, empty);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxAbsDifference (a, b, ch), 0.0f);
    EXPECT_EQ (midi.getNumEvents(), 3);
}
