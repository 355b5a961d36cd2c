// A ramp's run of values against getNextValue called sample by sample: the
// runs hand these values to every formula downstream, and the host's block
// size must not show, so they must agree to the bit, through powers of two,
// zero crossings, rounding ties, a ramp's end and a new target mid-ramp.
// Both compilations of the runs are held to it.

#include "engine/RampRun.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#if SORVANEL_HAS_AVX2_RUNS
namespace avx2
{
void stepRampRun (LinearSmoother& ramp, float* out, int numSamples) noexcept;
} // namespace avx2
#endif

namespace
{
using StepRampRun = void (*) (LinearSmoother&, float*, int) noexcept;

#if SORVANEL_HAS_AVX2_RUNS
bool avx2Usable()
{
 #if defined(__GNUC__)
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
 #else
    return juce::SystemStats::hasAVX2() && juce::SystemStats::hasFMA3();
 #endif
}
#endif

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

struct Case
{
    const char* name;
    float start;
    std::vector<float> targets; // each set after `every` samples
    int rampSteps;
    int every;
    int runLength; // the run is taken in pieces of this length
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class RampRunCases : public ::testing::TestWithParam<std::tuple<Case, bool>>
{
};

TEST_P (RampRunCases, MatchesGetNextValueBitForBit)
{
    const auto& [c, withAvx2] = GetParam();
    StepRampRun stepRun = baseline::stepRampRun;
    if (withAvx2)
    {
#if SORVANEL_HAS_AVX2_RUNS
        if (! avx2Usable())
            GTEST_SKIP() << "this processor has no AVX2 and FMA: only the baseline runs are used";
        stepRun = avx2::stepRampRun;
#else
        GTEST_SKIP() << "this build has no AVX2 compilation of the runs";
#endif
    }
    LinearSmoother expected, ramp;
    for (auto* s : { &expected, &ramp })
    {
        s->reset (c.rampSteps);
        s->setCurrentAndTargetValue (c.start);
    }

    std::vector<float> run (static_cast<size_t> (c.runLength));
    int sample = 0;
    for (const auto target : c.targets)
    {
        expected.setTargetValue (target);
        ramp.setTargetValue (target);
        for (int done = 0; done < c.every;)
        {
            const auto n = std::min (c.runLength, c.every - done);
            stepRun (ramp, run.data(), n);
            for (int j = 0; j < n; ++j, ++sample)
            {
                const auto want = expected.getNextValue();
                ASSERT_EQ (bitsOf (run[static_cast<size_t> (j)]), bitsOf (want))
                    << "sample " << sample << ": " << run[static_cast<size_t> (j)] << " for " << want;
            }
            done += n;
            ASSERT_EQ (bitsOf (ramp.getCurrentValue()), bitsOf (expected.getCurrentValue()));
            ASSERT_EQ (ramp.isSmoothing(), expected.isSmoothing());
        }
    }
}

// Targets as the parameters reach them: pans through zero, cutoffs in Hz,
// levels in dB, the gates' 0 and 1, and values a power of two apart.
const Case kCases[] = {
    { "PanThroughZero", -100.0f, { 100.0f }, 1440, 2000, 256 },
    { "PanThroughZeroOddPieces", 73.3f, { -41.7f }, 1323, 1500, 37 },
    { "SmallPanAboutZero", 0.0f, { 0.3f, -0.2f, 0.0f }, 1440, 700, 256 },
    { "CutoffDown", 20000.0f, { 250.0f }, 2880, 3000, 256 },
    { "CutoffUp", 20.0f, { 19000.0f }, 1440, 1500, 100 },
    { "LevelInDecibels", -48.0f, { 12.0f, -3.5f }, 1440, 1800, 256 },
    { "GateOpensAndCloses", 0.0f, { 1.0f, 0.0f }, 960, 1000, 256 },
    { "PowersOfTwoApart", 1.0f, { 64.0f, 0.5f }, 1440, 1440, 256 },
    { "NewTargetMidRamp", 10.0f, { 60.0f, -30.0f, 5.0f, 5.0f }, 1440, 480, 160 },
    { "SampleBySample", -7.0f, { 11.0f }, 1440, 1500, 1 },
    { "OneStepRamp", 3.0f, { 4.0f }, 1, 10, 3 },
    { "NoRamp", 2.0f, { 9.0f }, 0, 300, 256 },
    { "TinyStep", 1000.0f, { 1000.001f }, 2880, 3000, 256 },
    // Steps of 760.5 times the spacing of the floats in [4, 8): every sum is a
    // rounding tie, from an even multiple, an odd one, and by magnitude.
    { "StepHalfwayBetweenFloats", 5.0f, { 5.371337890625f }, 1024, 1100, 256 },
    { "StepHalfwayFromAnOddMultiple", 5.000000476837158f, { 5.371338367462158f }, 1024, 1100, 100 },
    { "StepHalfwayShrinkingANegative", -5.0f, { -4.628662109375f }, 1024, 1100, 256 },
    { "StepHalfwayAcrossAPower", 3.75f, { 4.121337890625f }, 1024, 1100, 256 },
};

INSTANTIATE_TEST_SUITE_P (Ramps, RampRunCases, ::testing::Combine (::testing::ValuesIn (kCases), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<Case, bool>>& info)
                          {
                              return std::string (std::get<0> (info.param).name)
                                     + (std::get<1> (info.param) ? "_avx2" : "_baseline");
                          });
} // namespace
