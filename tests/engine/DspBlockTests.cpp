// The DSP building blocks against worked numbers.

#include "EngineTestHelpers.h"

#include "engine/DspFunctions.h"
#include "engine/GrainPitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace enginetest;

namespace
{
// One row of a table of cases for a float-valued function.
struct Case
{
    // Printed for a failing case and, after caseName, used as the test name.
    const char* name;
    // Deferred so the computation runs inside the test body.
    std::function<float()> compute;
    float expected;
    // 0 demands exact equality.
    float tolerance;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class DspCases : public ::testing::TestWithParam<Case>
{
};

// Each INSTANTIATE_TEST_SUITE_P below feeds its Case rows through this one test.
TEST_P (DspCases, MatchesTheWorkedNumber)
{
    const auto& c = GetParam();
    const auto got = c.compute();
    // Zero tolerance switches to EXPECT_EQ; those cases are built so float holds their results
    // exactly.
    if (c.tolerance == 0.0f)
        EXPECT_EQ (got, c.expected);
    else
        EXPECT_NEAR (got, c.expected, c.tolerance);
}

// gtest parameter names may hold only letters, digits and underscores, so anything else becomes
// '_'.
std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    std::string s = info.param.name;
    for (auto& ch : s)
        if (! std::isalnum (static_cast<unsigned char> (ch)))
            ch = '_';
    return s;
}

// writeIndex keeps its default; size is taken before the vector moves into buffer.
DelayLine lineOf (std::vector<float> samples)
{
    DelayLine line;
    line.size = static_cast<int> (samples.size());
    line.buffer = std::move (samples);
    return line;
}

// Powers of two keep every interpolated expectation exact in float: d + 0.75 * (a - d) is 2.75.
constexpr float a = 1.0f, b = 2.0f, c = 4.0f, d = 8.0f;

float phaseAfter (float phase, float increment)
{
    // A frequency whose step at 44100 Hz is the wanted increment.
    const double rate = 44100.0;
    // Inverts the step frequency * 2 pi / rate, so the round trip costs only float rounding.
    const auto frequency = static_cast<float> (increment * rate / engine::kTwoPi);
    advanceLfoPhase (phase, frequency, rate);
    return phase;
}
} // namespace

// Buffers of 0 or 1 sample read 0. Other positions wrap by whole lengths: -6 on four samples
// becomes 2, giving c, and 9.5 becomes 1.5, giving 3.
INSTANTIATE_TEST_SUITE_P (
    ReadInterpolated, DspCases,
    ::testing::Values (
        Case { "empty_buffer_any_position", [] { return lineOf ({}).readInterpolated (0.0f); }, 0.0f, 0.0f },
        Case { "empty_buffer_negative", [] { return lineOf ({}).readInterpolated (-3.5f); }, 0.0f, 0.0f },
        Case { "one_sample_buffer", [] { return lineOf ({ 5.0f }).readInterpolated (0.0f); }, 0.0f, 0.0f },
        Case { "one_sample_buffer_fraction", [] { return lineOf ({ 5.0f }).readInterpolated (0.5f); }, 0.0f, 0.0f },
        Case { "exact_index", [] { return lineOf ({ a, b, c, d }).readInterpolated (2.0f); }, c, 0.0f },
        Case { "between_samples", [] { return lineOf ({ a, b, c, d }).readInterpolated (1.25f); }, b + 0.25f * (c - b), 0.0f },
        Case { "minus_quarter_wraps_to_3_75", [] { return lineOf ({ a, b, c, d }).readInterpolated (-0.25f); },
               d + 0.75f * (a - d), 0.0f },
        Case { "four_wraps_to_zero", [] { return lineOf ({ a, b, c, d }).readInterpolated (4.0f); }, a, 0.0f },
        Case { "after_last_is_first", [] { return lineOf ({ a, b, c, d }).readInterpolated (3.5f); }, d + 0.5f * (a - d), 0.0f },
        Case { "two_lengths_negative", [] { return lineOf ({ a, b, c, d }).readInterpolated (-6.0f); }, c, 0.0f },
        Case { "two_lengths_positive", [] { return lineOf ({ a, b, c, d }).readInterpolated (9.5f); }, b + 0.5f * (c - b), 0.0f }),
    caseName);

// A position equal to the length wraps to 0; -15 needs two additions to reach 5.
INSTANTIATE_TEST_SUITE_P (
    WrapPosition, DspCases,
    ::testing::Values (Case { "inside", [] { return wrapPosition (3.0f, 10.0f); }, 3.0f, 0.0f },
                       Case { "negative", [] { return wrapPosition (-1.0f, 10.0f); }, 9.0f, 0.0f },
                       Case { "equal_to_length", [] { return wrapPosition (10.0f, 10.0f); }, 0.0f, 0.0f },
                       Case { "twice_below", [] { return wrapPosition (-15.0f, 10.0f); }, 5.0f, 0.0f },
                       Case { "twice_above", [] { return wrapPosition (25.5f, 10.0f); }, 5.5f, 0.0f },
                       Case { "zero", [] { return wrapPosition (0.0f, 1543.5f); }, 0.0f, 0.0f }),
    caseName);

// 771.75 is half of 1543.5, the window's peak; a length under 1 counts as 1, so position 0.5 with
// length 0.25 sits at the peak and 0.25 with length 0 at half height.
INSTANTIATE_TEST_SUITE_P (
    TriangleWindow, DspCases,
    ::testing::Values (Case { "middle", [] { return triangleWindow (771.75f, 1543.5f); }, 1.0f, 0.0f },
                       Case { "start", [] { return triangleWindow (0.0f, 1543.5f); }, 0.0f, 0.0f },
                       Case { "end", [] { return triangleWindow (1543.5f, 1543.5f); }, 0.0f, 0.0f },
                       Case { "quarter", [] { return triangleWindow (400.0f, 1600.0f); }, 0.5f, 0.0f },
                       Case { "beyond_end_clamped", [] { return triangleWindow (2000.0f, 1600.0f); }, 0.0f, 0.0f },
                       Case { "negative_clamped", [] { return triangleWindow (-5.0f, 1600.0f); }, 0.0f, 0.0f },
                       Case { "length_below_one_is_one", [] { return triangleWindow (0.5f, 0.25f); }, 1.0f, 0.0f },
                       Case { "length_zero_is_one", [] { return triangleWindow (0.25f, 0.0f); }, 0.5f, 0.0f }),
    caseName);

// Cutoffs outside 20 Hz to 20 kHz give the edge coefficient. The last rows hit each clamp: 20 kHz
// at an 8 kHz rate is nearly 1 and caps at 0.99; the low-pass at 20 Hz and 10 MHz is about
// 0.0000126 and rises to 0.0005; the high-pass there nears 1 and caps at 0.9995, and at a 10 Hz
// rate falls to 0.0005.
INSTANTIATE_TEST_SUITE_P (
    FilterCoefficients, DspCases,
    ::testing::Values (
        Case { "highpass_20Hz_44k1", [] { return highPassCoefficient (44100.0, 20.0f); }, 0.997159f, 1e-6f },
        Case { "highpass_below_20_is_20", [] { return highPassCoefficient (44100.0, 5.0f); }, 0.997159f, 1e-6f },
        Case { "highpass_zero_is_20", [] { return highPassCoefficient (44100.0, 0.0f); }, 0.997159f, 1e-6f },
        Case { "highpass_negative_is_20", [] { return highPassCoefficient (44100.0, -100.0f); }, 0.997159f, 1e-6f },
        Case { "highpass_20kHz_44k1", [] { return highPassCoefficient (44100.0, 20000.0f); }, 0.259773f, 1e-6f },
        Case { "highpass_above_20k_is_20k", [] { return highPassCoefficient (44100.0, 30000.0f); }, 0.259773f, 1e-6f },
        Case { "lowpass_20Hz_44k1", [] { return lowPassCoefficient (44100.0, 20.0f); }, 0.002845f, 1e-6f },
        Case { "lowpass_20kHz_44k1", [] { return lowPassCoefficient (44100.0, 20000.0f); }, 0.942128f, 1e-6f },
        Case { "lowpass_20kHz_at_8kHz_capped", [] { return lowPassCoefficient (8000.0, 20000.0f); }, 0.99f, 0.0f },
        Case { "lowpass_below_20_is_20", [] { return lowPassCoefficient (44100.0, 1.0f); }, 0.002845f, 1e-6f },
        Case { "lowpass_floor", [] { return lowPassCoefficient (1.0e7, 20.0f); }, 0.0005f, 0.0f },
        Case { "highpass_cap", [] { return highPassCoefficient (1.0e7, 20.0f); }, 0.9995f, 0.0f },
        Case { "highpass_floor", [] { return highPassCoefficient (10.0, 20000.0f); }, 0.0005f, 0.0f }),
    caseName);

// 6.28 + 0.01 less 2 pi is about 0.0068147. 6 + 7 = 13 wraps once to about 6.717, still above 2
// pi. Exactly 2 pi with no step wraps to 0 because the test is greater-or-equal.
INSTANTIATE_TEST_SUITE_P (
    AdvanceLfoPhase, DspCases,
    ::testing::Values (Case { "wraps_once_6_28_plus_0_01", [] { return phaseAfter (6.28f, 0.01f); }, 0.0068147f, 1e-5f },
                       Case { "no_wrap_below_two_pi", [] { return phaseAfter (1.0f, 0.5f); }, 1.5f, 1e-6f },
                       Case { "wraps_only_once_large_step", [] { return phaseAfter (6.0f, 7.0f); },
                              6.0f + 7.0f - engine::kTwoPi, 1e-5f },
                       Case { "lands_on_two_pi_wraps_to_zero", [] {
                                 float phase = engine::kTwoPi;
                                 advanceLfoPhase (phase, 0.0f, 44100.0);
                                 return phase;
                             },
                              0.0f, 0.0f }),
    caseName);

// Negative distances count as 0 and give full gain.
INSTANTIATE_TEST_SUITE_P (
    DistanceGain, DspCases,
    ::testing::Values (Case { "minus_3_metres", [] { return distanceGain (-3.0f); }, 1.0f, 0.0f },
                       Case { "zero", [] { return distanceGain (0.0f); }, 1.0f, 0.0f },
                       Case { "one_metre", [] { return distanceGain (1.0f); }, 0.5f, 0.0f },
                       Case { "five_and_a_half", [] { return distanceGain (5.5f); }, 1.0f / 6.5f, 1e-7f },
                       Case { "twenty_five", [] { return distanceGain (25.0f); }, 1.0f / 26.0f, 1e-7f }),
    caseName);

// -100 dB reads as silence, while -99.9 dB still gives 10^(-4.995), about 1.0116e-5.
INSTANTIATE_TEST_SUITE_P (
    Decibels, DspCases,
    ::testing::Values (Case { "minus_100_is_0", [] { return juce::Decibels::decibelsToGain (-100.0f); }, 0.0f, 0.0f },
                       Case { "minus_99_9", [] { return juce::Decibels::decibelsToGain (-99.9f); }, 1.0116e-5f, 1e-8f },
                       Case { "zero_is_one", [] { return juce::Decibels::decibelsToGain (0.0f); }, 1.0f, 0.0f },
                       Case { "minus_4", [] { return juce::Decibels::decibelsToGain (-4.0f); }, 0.630957f, 1e-6f }),
    caseName);

// Full left gives 1 and 0; pan -0.35 gives an angle of 0.65 * pi / 4, whose cosine is 0.8725 and
// sine 0.4886.
INSTANTIATE_TEST_SUITE_P (
    PanLaw, DspCases,
    ::testing::Values (Case { "centre_left", [] { return panGains (0.0f).left; }, 0.7071068f, 1e-6f },
                       Case { "centre_right", [] { return panGains (0.0f).right; }, 0.7071068f, 1e-6f },
                       Case { "full_left_left", [] { return panGains (-1.0f).left; }, 1.0f, 1e-7f },
                       Case { "full_left_right", [] { return panGains (-1.0f).right; }, 0.0f, 1e-7f },
                       Case { "beyond_right_clamped", [] { return panGains (3.0f).right; }, 1.0f, 1e-7f },
                       Case { "copy1_default_left", [] { return panGains (-0.35f).left; }, 0.8725f, 1e-4f },
                       Case { "copy1_default_right", [] { return panGains (-0.35f).right; }, 0.4886f, 1e-4f }),
    caseName);

// Smoothstep of |cents| between 0.1 and 1; the sign of the shift does not matter.
INSTANTIATE_TEST_SUITE_P (
    GrainBlend, DspCases,
    ::testing::Values (Case { "zero_cents", [] { return grainBlend (0.0f); }, 0.0f, 0.0f },
                       Case { "tenth_of_a_cent", [] { return grainBlend (0.1f); }, 0.0f, 0.0f },
                       Case { "0_55_cents_half", [] { return grainBlend (0.55f); }, 0.5f, 1e-6f },
                       Case { "minus_0_55_cents_half", [] { return grainBlend (-0.55f); }, 0.5f, 1e-6f },
                       Case { "one_cent", [] { return grainBlend (1.0f); }, 1.0f, 0.0f },
                       Case { "minus_one_cent", [] { return grainBlend (-1.0f); }, 1.0f, 0.0f },
                       Case { "octave", [] { return grainBlend (1200.0f); }, 1.0f, 0.0f }),
    caseName);

// The engine's float constants must equal double-precision pi values rounded once to float.
TEST (DspConstants, TwoPiAndHalfPi)
{
    // The floats nearest to 2 pi and pi / 2, from pi in double precision.
    const auto pi = std::acos (-1.0);
    EXPECT_EQ (engine::kTwoPi, static_cast<float> (2.0 * pi));
    EXPECT_EQ (engine::kHalfPi, static_cast<float> (0.5 * pi));
}

// With writeIndex 1 on four samples, delays count back through index 0 and then wrap to index 3.
TEST (DelayLineRead, DelayedReadWrapsBehindTheWriteIndex)
{
    auto line = lineOf ({ a, b, c, d });
    line.writeIndex = 1;
    EXPECT_EQ (line.readDelayed (0.0f), b);    // delay 0 reads the current sample
    EXPECT_EQ (line.readDelayed (1.0f), a);
    EXPECT_EQ (line.readDelayed (2.0f), d);    // wraps behind index 0
    EXPECT_EQ (line.readDelayed (1.5f), d + 0.5f * (a - d));
}

//==============================================================================
TEST (GrainShape, LengthAndOffsetAtCommonRates)
{
    struct Row
    {
        double rate;
        float length, offset;
    };
    // At 4000 Hz, 35 ms is 140 samples and rises to the 256 floor, while the offset stays at 12
    // ms, 48 samples.
    for (const auto& row : { Row { 44100.0, 1543.5f, 529.2f }, Row { 48000.0, 1680.0f, 576.0f },
                             Row { 96000.0, 3360.0f, 1152.0f }, Row { 4000.0, 256.0f, 48.0f } })
    {
        SCOPED_TRACE (row.rate);
        EXPECT_FLOAT_EQ (grainLengthSamples (row.rate), row.length);
        EXPECT_FLOAT_EQ (grainOffsetSamples (row.rate), row.offset);
    }
}

//==============================================================================
// GrainPitchShifter::read on a history of flat stretches at known places, so
// that every expected value is a plain sum of window weights.
namespace
{
// The delay-line length at 44100 Hz, 0.8 s.
constexpr int kLineSize = 35280;
// Far enough from both ends that every mark and tap below stays inside the buffer without
// wrapping.
constexpr int kWriteIndex = 20000;
// Round grain, offset and delay keep every tap position a whole number.
constexpr float kGrain = 1000.0f;
constexpr float kOffset = 100.0f;
constexpr float kDelay = 300.0f;

// Where the plain read lands, and where a tap with grain phase p lands.
constexpr int kPlainAt = kWriteIndex - static_cast<int> (kDelay);
// A tap's delay is delay + offset + phase: phase 250 puts it at 19350.
int tapAt (float phase) { return kWriteIndex - static_cast<int> (kDelay + kOffset + phase); }

// Zeros, with the value held over a few samples on each side of each mark, so
// that a read within a sample of a mark gives the value exactly.
DelayLine markedLine (std::initializer_list<std::pair<int, float>> marks)
{
    DelayLine line;
    line.buffer.assign (kLineSize, 0.0f);
    line.size = kLineSize;
    line.writeIndex = kWriteIndex;
    // Each mark must sit at least 4 samples inside the buffer.
    for (const auto& [at, value] : marks)
        for (int i = at - 4; i <= at + 4; ++i)
            line.buffer[static_cast<size_t> (i)] = value;
    return line;
}

VoiceDspState startedAt (float grainPhase)
{
    VoiceDspState s;
    // Marked as started so read() steps from the given phase instead of restarting at 0.
    s.grainStarted = true;
    s.grainPhase = grainPhase;
    return s;
}

// A smooth, non-trivial history for the plain reads.
DelayLine smoothLine()
{
    auto line = markedLine ({});
    for (size_t i = 0; i < line.buffer.size(); ++i)
        line.buffer[i] = std::sin (0.01f * static_cast<float> (i)) + 0.25f * std::sin (0.0371f * static_cast<float> (i));
    return line;
}
} // namespace

TEST (GrainPitchShifter, ZeroCentsIsExactlyThePlainDelayedRead)
{
    const auto line = smoothLine();
    const GrainPitchShifter shifter (line, kGrain, kOffset);
    VoiceDspState s;
    // At 0 cents the blend is 0, so the result equals readDelayed exactly at whole, fractional and
    // long delays.
    for (const float delay : { 0.0f, 1.0f, 17.25f, 529.2f, 11466.0f })
        EXPECT_EQ (shifter.read (s, delay, 0.0f), line.readDelayed (delay)) << delay;
    // The grain phase still moves (by 1 - ratio = 0 here) and the grain started.
    EXPECT_TRUE (s.grainStarted);
    EXPECT_EQ (s.grainPhase, 0.0f);
}

TEST (GrainPitchShifter, ZeroCentsPlainReadIsLinearInterpolationBehindTheWriteIndex)
{
    const auto line = smoothLine();
    const GrainPitchShifter shifter (line, kGrain, kOffset);
    VoiceDspState s;
    const auto& buf = line.buffer;
    // Delay 10.25 reads three quarters of the way from index writeIndex - 11 to writeIndex - 10.
    const auto expected = buf[kWriteIndex - 11] + (buf[kWriteIndex - 10] - buf[kWriteIndex - 11]) * 0.75f;
    EXPECT_NEAR (shifter.read (s, 10.25f, 0.0f), expected, 1e-6f);
}

TEST (GrainPitchShifter, FromOneCentTheTapsWeightedByTheirWindows)
{
    // An octave up steps the phase by exactly -1, so the first tap stands at
    // the phase given minus one. The plain read (10) must not show.
    struct Row
    {
        float phaseAfterStep;
        float firstWeight; // triangle window at that phase; the second tap has the rest
    };
    // Window weights at 250, 500, 100, 900 and 0 of a 1000-sample grain are 0.5, 1, 0.2, 0.2 and
    // 0.
    for (const auto& row : { Row { 250.0f, 0.5f }, Row { 500.0f, 1.0f }, Row { 100.0f, 0.2f }, Row { 900.0f, 0.2f },
                             Row { 0.0f, 0.0f } })
    {
        SCOPED_TRACE (row.phaseAfterStep);
        // The second tap sits half a grain on, wrapped: 900 gives 400.
        const auto second = std::fmod (row.phaseAfterStep + 0.5f * kGrain, kGrain);
        const auto line = markedLine ({ { kPlainAt, 10.0f }, { tapAt (row.phaseAfterStep), 1.0f }, { tapAt (second), 3.0f } });
        const GrainPitchShifter shifter (line, kGrain, kOffset);
        // Starting one above makes the octave step of -1 land on phaseAfterStep.
        auto s = startedAt (row.phaseAfterStep + 1.0f);
        // Weight 0.2 gives 0.2 + 0.8 * 3 = 2.6; at weight 0 the second tap alone gives 3.
        const auto expected = row.firstWeight * 1.0f + (1.0f - row.firstWeight) * 3.0f;
        EXPECT_NEAR (shifter.read (s, kDelay, 1200.0f), expected, 1e-6f);
        EXPECT_EQ (s.grainPhase, row.phaseAfterStep);
    }
}

TEST (GrainPitchShifter, BlendFromThePlainReadToTheGrains)
{
    // The taps at a quarter grain weigh half each: the grain signal is 2, the
    // plain read 10. The shift is too small to move the taps off the marks.
    struct Row
    {
        float cents, expected;
    };
    // Up to 0.1 cents the plain 10 stays; 0.55 cents gives 10 + 0.5 * (2 - 10) = 6; from 1 cent
    // the grain's 2 alone.
    for (const auto& row : { Row { 0.0f, 10.0f }, Row { 0.1f, 10.0f }, Row { 0.55f, 6.0f }, Row { -0.55f, 6.0f },
                             Row { 1.0f, 2.0f }, Row { -1.0f, 2.0f }, Row { 3.0f, 2.0f } })
    {
        SCOPED_TRACE (row.cents);
        const auto line = markedLine ({ { kPlainAt, 10.0f }, { tapAt (250.0f), 1.0f }, { tapAt (750.0f), 3.0f } });
        const GrainPitchShifter shifter (line, kGrain, kOffset);
        auto s = startedAt (250.0f);
        // At 3 cents the phase moves about 0.0017 samples per read, far inside the nine-sample
        // hold, so the looser tolerance only covers the tiny change in window weight.
        EXPECT_NEAR (shifter.read (s, kDelay, row.cents), row.expected, 1e-4f);
    }
}

TEST (GrainPitchShifter, FirstReadAfterResetStartsTheGrainPhaseAtOneMinusRatio)
{
    const auto line = smoothLine();
    const GrainPitchShifter shifter (line, kGrain, kOffset);
    VoiceDspState s;
    s.grainPhase = 234.0f; // left over from before the reset
    s.grainStarted = false;
    // -700 cents gives ratio 2^(-7/12), so the phase becomes about 0.33258 whatever it held.
    shifter.read (s, 100.0f, -700.0f);
    EXPECT_TRUE (s.grainStarted);
    EXPECT_NEAR (s.grainPhase, 1.0f - 0.6674199f, 1e-6f); // 2^(-7/12)

    VoiceDspState up;
    up.grainPhase = 77.0f;
    // The 77 is not carried forward either; 1 - 2 = -1 wraps to 999.
    shifter.read (up, 100.0f, 1200.0f);
    EXPECT_EQ (up.grainPhase, kGrain - 1.0f); // 1 - 2 = -1, wrapped
}

TEST (GrainPitchShifter, OctaveUpPhaseFallsByOneAndWrapsFromZeroToG)
{
    const auto line = smoothLine();
    const GrainPitchShifter shifter (line, kGrain, kOffset);
    auto s = startedAt (3.0f);
    // Each octave-up read lowers the phase by 1; from 0 it wraps to kGrain - 1.
    for (const auto e : { 2.0f, 1.0f, 0.0f, kGrain - 1.0f, kGrain - 2.0f })
    {
        shifter.read (s, 100.0f, 1200.0f);
        EXPECT_FLOAT_EQ (s.grainPhase, e);
    }
}

TEST (GrainPitchShifter, OctaveDownPhaseRisesByHalf)
{
    const auto line = smoothLine();
    const GrainPitchShifter shifter (line, kGrain, kOffset);
    auto s = startedAt (kGrain - 1.0f);
    // Ratio 0.5 raises the phase by 0.5; 999.5 + 0.5 equals the grain length and wraps to exactly
    // 0.
    for (const auto e : { kGrain - 0.5f, 0.0f, 0.5f, 1.0f })
    {
        shifter.read (s, 100.0f, -1200.0f);
        EXPECT_FLOAT_EQ (s.grainPhase, e);
    }
}

TEST (GrainPitchShifter, GrainPhaseMovesWhateverTheBlend)
{
    const auto line = smoothLine();
    const GrainPitchShifter shifter (line, kGrain, kOffset);
    // The step is tiny but nonzero, showing the phase advances even when the blend is 0.
    auto s = startedAt (10.0f);
    shifter.read (s, 100.0f, 0.05f); // below 0.1 cent: plain read
    EXPECT_NEAR (s.grainPhase, 10.0f - 2.888e-5f, 1e-6f); // 1 - 2^(0.05 / 1200)
}
