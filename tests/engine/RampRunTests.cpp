// A ramp's run of values against getNextValue called sample by sample: the
// runs hand these values to every formula downstream, and the host's block
// size must not show, so they must agree to the bit, through powers of two,
// zero crossings, rounding ties, a ramp's end and a new target mid-ramp.

#include "engine/RampRun.h"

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

class RampRunCases : public ::testing::TestWithParam<Case>
{
};

TEST_P (RampRunCases, MatchesGetNextValueBitForBit)
{
    const auto& c = GetParam();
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
            stepRampRun (ramp, run.data(), n);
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
};

INSTANTIATE_TEST_SUITE_P (Ramps, RampRunCases, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });
} // namespace
