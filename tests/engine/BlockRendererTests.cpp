// The fast block renderer against the straightforward one it replaces, and
// both against the double-precision model.

#include "EngineTestHelpers.h"
#include "RenderSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <limits>

using namespace enginetest;

namespace
{
// Largest difference allowed between the two renderers.
constexpr float kRendererTolerance = 1e-4f;

// How much further from the model the fast renderer may be: a few roundings of
// an output sample. Its library sines and powers can round differently from the
// straightforward engine's in the last place (measured: under 1e-7).
constexpr double kModelRoundingSlack = 1e-6;

struct Variant
{
    const char* name;
    double sampleRate;
    int blockSize; // odd, so runs and blocks never line up
};

constexpr Variant kVariants[] = { { "44k1", 44100.0, 509 }, { "48k", 48000.0, 137 }, { "96k", 96000.0, 1023 } };

struct Case
{
    RenderSetting row;
    Variant variant;
    bool baselineOnly; // the runs' baseline compilation even where the processor has AVX2
};

// The row at another rate and block size; automation lands at about the same
// time as in the row, between blocks.
RenderSetting adapted (const RenderSetting& row, const Variant& v)
{
    auto r = row;
    const auto seconds = static_cast<double> (row.numSamples) / row.sampleRate;
    r.sampleRate = v.sampleRate;
    r.blockSize = v.blockSize;
    r.numSamples = static_cast<int> (seconds * v.sampleRate);
    for (auto& change : r.automation)
    {
        const auto at = static_cast<double> (change.atBlock * row.blockSize) / row.sampleRate;
        change.atBlock = static_cast<int> (at * v.sampleRate / v.blockSize);
    }
    return r;
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& row : renderSettings())
        for (const auto& v : kVariants)
            for (const auto baselineOnly : { false, true })
                cases.push_back ({ adapted (row, v), v, baselineOnly });
    return cases;
}

double maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        worst = std::max (worst, static_cast<double> (maxAbsDifference (a, b, ch)));
    return worst;
}

double maxDifferenceFromModel (const RenderResult& r)
{
    double worst = 0.0;
    for (int ch = 0; ch < r.processor.getNumChannels(); ++ch)
        for (int i = 0; i < r.processor.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (static_cast<double> (r.processor.getSample (ch, i))
                                               - r.model[static_cast<size_t> (ch)][static_cast<size_t> (i)]));
    return worst;
}

// Both renderers on one input, block by block, with the row's automation.
struct Pair
{
    juce::AudioBuffer<float> fast, reference;
};

// How a processor renders: the fast renderer (either compilation of its runs)
// or the straightforward one.
enum class Renderer
{
    fast,
    fastBaseline,
    reference
};

// One processor over the input, block by block, with the row's automation.
template <typename Processor = SorvanelAudioProcessor>
juce::AudioBuffer<float> renderRow (const RenderSetting& row, const juce::AudioBuffer<float>& input, int numOut,
                                    Renderer renderer)
{
    Processor p;
    p.useReferenceRenderer (renderer == Renderer::reference);
    p.useBaselineInstructionSet (renderer == Renderer::fastBaseline);
    const auto numIn = input.getNumChannels();
    EXPECT_TRUE (setLayout (p, numIn, numOut));
    for (const auto& v : row.values)
        setParameter (p, v.id, v.value);
    p.prepareToPlay (row.sampleRate, row.blockSize);

    return processRow (p, row, input, numIn, std::max (numIn, numOut));
}

template <typename Processor = SorvanelAudioProcessor>
Pair renderBoth (const RenderSetting& row, const juce::AudioBuffer<float>& input, int numOut, Renderer fast)
{
    return { renderRow<Processor> (row, input, numOut, fast),
             renderRow<Processor> (row, input, numOut, Renderer::reference) };
}

// The runs' two compilations round differently (only the AVX2 one fuses
// multiplies and adds): each is held to the bounds on its own.
constexpr Renderer kCompilations[] = { Renderer::fast, Renderer::fastBaseline };

const char* compilationName (Renderer r) { return r == Renderer::fast ? "chosen runs" : "baseline runs"; }

// Whether this processor (and this build) renders with the AVX2 runs: where it
// does not, the chosen runs are the baseline ones.
bool avx2RunsChosenHere()
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    return p.rendersWithAvx2();
}

class BlockRendererAgainstReference : public ::testing::TestWithParam<Case>
{
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    return info.param.row.name + "_" + info.param.variant.name + (info.param.baselineOnly ? "_baseline" : "");
}
} // namespace

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.row.name << " at " << c.variant.name << (c.baselineOnly ? ", baseline" : "");
}

// The table's smooth input, so that the model comparison means what it means
// for the reference: the fast renderer may not stray further from the model.
TEST_P (BlockRendererAgainstReference, MatchesReferenceAndStaysAsCloseToTheModel)
{
    const auto& row = GetParam().row;
    if (GetParam().baselineOnly && ! avx2RunsChosenHere())
        GTEST_SKIP() << "no AVX2 and FMA here: the chosen runs are the baseline ones (the case without _baseline), "
                        "and the AVX2 compilation goes untested";

    SorvanelAudioProcessor fast, reference;
    fast.useBaselineInstructionSet (GetParam().baselineOnly);
    reference.useReferenceRenderer (true);
    const auto f = renderWithModel (fast, row);
    const auto r = renderWithModel (reference, row);

    const auto difference = maxDifference (f.processor, r.processor);
    const auto fastFromModel = maxDifferenceFromModel (f);
    const auto referenceFromModel = maxDifferenceFromModel (r);
    std::printf ("[ fast/ref ] %-34s |fast - ref| %.3g   |ref - model| %.6g   |fast - model| %.6g   excess %.3g\n",
                 caseName ({ GetParam(), 0 }).c_str(), difference, referenceFromModel, fastFromModel,
                 fastFromModel - referenceFromModel);

    EXPECT_TRUE (allFinite (f.processor));
    EXPECT_LE (difference, kRendererTolerance);
    EXPECT_LE (fastFromModel, referenceFromModel + kModelRoundingSlack);
}

INSTANTIATE_TEST_SUITE_P (RenderSettings, BlockRendererAgainstReference, ::testing::ValuesIn (allCases()), caseName);

//==============================================================================
// Paths the table does not reach, on the table's smooth input: on noise, a read
// position that rounds one float step differently moves the output by up to
// that step times the jump between neighbouring samples.
namespace
{
RenderSetting eightCopiesRow()
{
    for (const auto& row : renderSettings())
        if (row.name == "eight_copies")
            return row;
    ADD_FAILURE() << "no eight_copies row";
    return {};
}

float differenceWhereFinite (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::isfinite (x) != std::isfinite (y))
                return std::numeric_limits<float>::infinity();
            if (std::isfinite (x))
                worst = std::max (worst, std::abs (x - y));
        }
    return worst;
}
} // namespace

TEST (BlockRendererPaths, NonFiniteInputIsTreatedAsTheReferenceTreatsIt)
{
    // Processed: sanitised to silence. Power off: the raw input, NaN included.
    for (const auto compilation : kCompilations)
    {
        for (const auto power : { 1.0f, 0.0f })
        {
            SCOPED_TRACE (compilationName (compilation));
            SCOPED_TRACE (power);
            auto row = eightCopiesRow();
            row.values.push_back ({ "power", power });
            row.automation.clear();
            row.blockSize = 301;

            auto input = makeRenderInput (2, 12000, row.sampleRate);
            const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity() };
            for (int i = 0; i < 60; ++i)
                input.setSample (i % 2, 3000 + i * 97, specials[i % 3]);

            const auto out = renderBoth (row, input, 2, compilation);
            EXPECT_LE (differenceWhereFinite (out.fast, out.reference), kRendererTolerance);
            if (power != 0.0f)
                EXPECT_TRUE (allFinite (out.fast));
        }
    }
}

TEST (BlockRendererPaths, OneInputTwoOutputsMatchesReference)
{
    auto row = eightCopiesRow();
    row.blockSize = 211;
    const auto input = makeRenderInput (1, 9000, row.sampleRate);
    for (const auto compilation : kCompilations)
    {
        SCOPED_TRACE (compilationName (compilation));
        const auto out = renderBoth<AnyLayoutProcessor> (row, input, 2, compilation);
        EXPECT_LE (maxDifference (out.fast, out.reference), kRendererTolerance);
    }
}

TEST (BlockRendererPaths, PreparingAtANewRateForgetsTheOldCoefficients)
{
    const auto row = eightCopiesRow();
    for (const auto compilation : kCompilations)
    {
        SCOPED_TRACE (compilationName (compilation));
        AnyLayoutProcessor fast, reference;
        fast.useBaselineInstructionSet (compilation == Renderer::fastBaseline);
        reference.useReferenceRenderer (true);
        for (auto* p : { &fast, &reference })
            for (const auto& v : row.values)
                setParameter (*p, v.id, v.value);

        for (const auto rate : { 44100.0, 96000.0, 22050.0 })
        {
            SCOPED_TRACE (rate);
            const auto input = makeRenderInput (2, static_cast<int> (rate * 0.2), rate);
            fast.prepareToPlay (rate, 333);
            reference.prepareToPlay (rate, 333);
            const auto a = processInBlocks (fast, input, 333);
            const auto b = processInBlocks (reference, input, 333);
            EXPECT_LE (maxDifference (a, b), kRendererTolerance);
        }
    }
}

TEST (BlockRendererPaths, GrainLengthFloorMatchesReference)
{
    // 8 kHz: the grain length is held at its 256-sample floor.
    auto row = eightCopiesRow();
    row.sampleRate = 8000.0;
    row.blockSize = 97;
    const auto input = makeRenderInput (2, static_cast<int> (row.sampleRate * 1.5), row.sampleRate);
    for (const auto compilation : kCompilations)
    {
        SCOPED_TRACE (compilationName (compilation));
        const auto out = renderBoth (row, input, 2, compilation);
        EXPECT_LE (maxDifference (out.fast, out.reference), kRendererTolerance);
    }
}

TEST (BlockRendererPaths, RatesTooLowForRunsMatchTheModel)
{
    // 400 Hz: the reads reach round the whole delay line, so the renderer hands
    // every block to the straightforward engine; it is held to the model here.
    // The signal is the table's made for 4410 Hz, some 20 to 35 Hz at this
    // rate. On a line of 320 samples a float read position resolves 3e-5
    // samples, a thousandth of what sets the table's tolerances: measured
    // 4e-7 from the model, where the runs forced on at this rate miss it by
    // 4e-4.
    constexpr double kTolerance = 1e-5;
    auto row = eightCopiesRow();
    row.sampleRate = 400.0;
    row.blockSize = 97;
    row.numSamples = 600;
    row.automation = { { 2, "spread", 40.0f }, { 4, "voice3_note", 9.0f } };
    const auto input = makeRenderInput (2, row.numSamples, 4410.0);

    SorvanelAudioProcessor p;
    const auto result = renderWithModel (p, row, input);
    double peak = 0.0;
    for (const auto& channel : result.model)
        for (const auto v : channel)
            peak = std::max (peak, std::abs (v));
    const auto difference = maxDifferenceFromModel (result);
    std::printf ("[ 400 Hz   ] eight_copies   |processor - model| %.3g (peak %.3f)\n", difference, peak);
    EXPECT_GT (peak, 0.05);
    EXPECT_LE (difference, kTolerance);
}

TEST (BlockRendererPaths, HostBlockSizeDoesNotChangeTheOutput)
{
    // The straightforward engine works sample by sample, so how the host cuts
    // the stream into blocks cannot show in its output; the same must hold for
    // the runs of the fast one, in either compilation. Also where ramps start
    // and end: the changes land between blocks in every split, and the ramps
    // they start (1440 and 960 samples) end inside runs, which each split cuts
    // differently. In the first schedule the changes land where runs start
    // (multiples of 1024 samples); in the second inside runs (multiples of 480),
    // and some ramps get a new target before they have finished.
    struct Change
    {
        int atSample;
        const char* id;
        float value;
    };
    struct Schedule
    {
        const char* name;
        std::vector<Change> changes;
        int expectedBlockSize;
        std::vector<int> blockSizes;
    };
    const Schedule schedules[] = {
        { "standing", {}, 64, { 1, 37, 137, 512, 20000 } },
        { "changes where runs start",
          { { 2048, "mainDistance", 30.0f },
            { 4096, "humanize", 30.0f },
            { 5120, "mainPan", -50.0f },
            { 6144, "mainPitch", 20.0f },
            { 8192, "voice2_pan", -40.0f },
            { 8192, "voice3_note", 5.0f },
            { 11264, "voice4_pitch", -20.0f },
            { 14336, "voice5_active", 0.0f },
            { 17408, "timing", 25.0f } },
          64,
          { 1, 32, 128, 256, 1024 } },
        { "changes inside runs, new targets mid-ramp",
          { { 960, "voice1_pan", 60.0f },      { 1440, "voice1_pan", -30.0f },  { 1920, "spread", 60.0f },
            { 2400, "spread", 120.0f },        { 2880, "voice2_distance", 70.0f }, { 3360, "depth", 10.0f },
            { 3840, "voice3_gain", -12.0f },   { 4320, "voice4_hpf", 300.0f },  { 4800, "voice5_lpf", 3000.0f },
            { 5280, "voice6_delay", 40.0f },   { 5760, "voice6_delay", 10.0f }, { 6240, "voice7_pitch", 30.0f },
            { 6720, "voice7_pitch", -30.0f },  { 7680, "humanize", 20.0f },    { 8160, "humanize", 70.0f },
            { 9120, "timing", 40.0f },         { 9600, "mix", 40.0f },          { 10080, "voice8_active", 0.0f },
            { 10560, "voice8_pan", -80.0f },   { 10560, "voice2_pan", 20.0f },  { 11040, "voice8_active", 1.0f },
            { 12000, "voice3_note", -3.0f },   { 12480, "voice3_note", 4.0f },  { 12960, "voice1_mute", 1.0f },
            { 13440, "voice1_mute", 0.0f },    { 14400, "voice4_pitch", 10.0f } },
          32,
          { 1, 40, 96, 160, 480 } },
    };
    juce::AudioBuffer<float> input (2, 20000);
    fillNoise (input, 15);

    for (const auto renderer : kCompilations)
        for (const auto& schedule : schedules)
        {
            SCOPED_TRACE (compilationName (renderer));
            SCOPED_TRACE (schedule.name);
            const auto renderInBlocks = [&] (int blockSize)
            {
                auto row = eightCopiesRow();
                row.sampleRate = 48000.0;
                row.blockSize = blockSize;
                row.automation.clear();
                for (const auto& c : schedule.changes)
                {
                    EXPECT_EQ (c.atSample % blockSize, 0);
                    row.automation.push_back ({ c.atSample / blockSize, c.id, c.value });
                }
                return renderRow (row, input, 2, renderer);
            };

            const auto expected = renderInBlocks (schedule.expectedBlockSize);
            for (const auto blockSize : schedule.blockSizes)
            {
                SCOPED_TRACE (blockSize);
                const auto out = renderInBlocks (blockSize);
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (maxAbsDifference (out, expected, ch), 0.0f);
            }
        }
}

TEST (BlockRendererPaths, LongRendersThroughLfoWrapsMatchReference)
{
    // The table's renders end before any LFO phase wraps; these go on until
    // most of the drift LFOs have wrapped at least once.
    struct Long
    {
        double sampleRate;
        int blockSize;
        double seconds;
    };
    for (const auto compilation : kCompilations)
    {
        for (const auto& c : { Long { 48000.0, 509, 8.5 }, Long { 96000.0, 1023, 4.0 }, Long { 8000.0, 97, 4.0 } })
        {
            SCOPED_TRACE (compilationName (compilation));
            SCOPED_TRACE (c.sampleRate);
            auto row = eightCopiesRow();
            row.sampleRate = c.sampleRate;
            row.blockSize = c.blockSize;
            row.automation.clear();
            const auto input = makeRenderInput (2, static_cast<int> (c.sampleRate * c.seconds), c.sampleRate);
            const auto out = renderBoth (row, input, 2, compilation);
            const auto difference = maxDifference (out.fast, out.reference);
            std::printf ("[ long     ] eight_copies %.0f Hz %.1f s, %s   |fast - ref| %.3g\n", c.sampleRate, c.seconds,
                         compilationName (compilation), difference);
            EXPECT_LE (difference, kRendererTolerance);
        }
    }
}

//==============================================================================
// The runs' two compilations: every test above that renders the fast engine
// runs both, each against the reference on its own.
TEST (InstructionSets, TheAvx2RunsAreChosenWhereTheProcessorHasAvx2UnlessTheBaselineIsAsked)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    std::cout << "The CPU check picked the " << (p.rendersWithAvx2() ? "AVX2" : "baseline") << " compilation of the runs\n";
    // The compiler's own check where there is one: JUCE 7's misses AVX2 in
    // MinGW builds.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
    const bool hasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    const bool hasAvx2 = juce::SystemStats::hasAVX2() && juce::SystemStats::hasFMA3();
#endif
#if defined(__x86_64__) || defined(_M_X64)
    EXPECT_EQ (p.rendersWithAvx2(), hasAvx2);
#else
    EXPECT_FALSE (p.rendersWithAvx2());
#endif

    p.useBaselineInstructionSet (true);
    EXPECT_EQ (p.rendersWithAvx2(), hasAvx2) << "the choice waits for the next preparation";
    p.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (p.rendersWithAvx2());
}
