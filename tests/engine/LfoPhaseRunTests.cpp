// The LFO phase run against advanceLfoPhase stepped sample by sample: the
// drift sines downstream are continued from these phases, so they must agree
// to the bit, through power-of-two boundaries, wraps and rounding ties.

#include "engine/DspFunctions.h"
#include "engine/LfoPhaseRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// The renderer's steps: advanceLfoPhase's frequency * 2 pi / rate.
std::vector<float> rendererSteps()
{
    std::vector<float> steps;
    for (const auto rate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f })
        for (int copy = 0; copy < engine::kNumCopies; ++copy)
            for (const auto humanize : { 0.0f, 0.37f, 1.0f })
                for (const auto scale : { 1.0f, 0.57f, 0.83f, 0.41f })
                {
                    const auto f = 0.05f + 0.025f * static_cast<float> (copy) + 0.26f * humanize;
                    steps.push_back (scale * f * engine::kTwoPi / rate);
                }
    return steps;
}

struct Case
{
    const char* name;
    float start;
    std::vector<float> steps;
    int numSamples;
    int runLength; // the run is called on pieces of this length
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class LfoPhaseRunCases : public ::testing::TestWithParam<Case>
{
};

TEST_P (LfoPhaseRunCases, MatchesTheSampleBySampleStepBitForBit)
{
    const auto& c = GetParam();
    for (const auto step : c.steps)
    {
        SCOPED_TRACE (step);
        // advanceLfoPhase with the frequency that gives this step.
        auto expected = c.start;
        auto phase = c.start;
        std::vector<float> out (static_cast<size_t> (c.runLength));
        int mismatches = 0;
        for (int done = 0; done < c.numSamples; done += c.runLength)
        {
            const auto n = std::min (c.runLength, c.numSamples - done);
            stepLfoPhaseRun (phase, step, out.data(), n);
            for (int j = 0; j < n; ++j)
            {
                expected = expected + step;
                if (expected >= engine::kTwoPi)
                    expected -= engine::kTwoPi;
                mismatches += bitsOf (out[static_cast<size_t> (j)]) != bitsOf (expected) ? 1 : 0;
            }
            ASSERT_EQ (bitsOf (phase), bitsOf (expected)) << "after sample " << done + n;
        }
        EXPECT_EQ (mismatches, 0);
    }
}

// The spacing of the floats in [2, 4) is 2^-22: these steps round half way.
const std::vector<float> kTieSteps { 1.5f * 0x1p-22f, 2.5f * 0x1p-22f, 0.5f * 0x1p-22f, 1.5f * 0x1p-23f };

INSTANTIATE_TEST_SUITE_P (
    Phases, LfoPhaseRunCases,
    ::testing::Values (Case { "from_zero", 0.0f, rendererSteps(), 2048, 256 },
                       Case { "from_the_smallest_normal", 1.1754944e-38f, rendererSteps(), 300, 256 },
                       Case { "across_one_half", 0.49999f, rendererSteps(), 1024, 256 },
                       Case { "across_two", 1.9999f, rendererSteps(), 1024, 256 },
                       Case { "across_four", 3.999f, rendererSteps(), 1024, 256 },
                       Case { "through_the_wrap", 6.2825f, rendererSteps(), 1024, 256 },
                       Case { "odd_pieces_through_the_wrap", 6.2805f, rendererSteps(), 1500, 37 },
                       Case { "single_samples", 2.5f, rendererSteps(), 40, 1 },
                       Case { "ties", 2.0f, kTieSteps, 4096, 256 },
                       Case { "ties_through_four", 3.999f, kTieSteps, 4096, 256 },
                       Case { "long_run_of_many_wraps", 1.0f, { 0.03f, 0.0137f, 1.3e-4f }, 20000, 256 }),
    [] (const ::testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });
} // namespace
