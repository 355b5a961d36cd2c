// Host-level robustness, as the strictest plug-in validators check it: noise
// in at every rate and block size, sub-block automation, extreme settings,
// block-size changes, release and re-prepare, and the host's own Bypass.

#include "HostFixture.h"

using namespace sorvanel_host;

namespace
{
class HostNoise : public HostSweepTest
{
};

// Processes numSamples of the given source through the plug-in in host blocks
// of blockSize, checking every block.
template <typename Source>
void run (HostedPlugin& plugin, int blockSize, int numSamples, Source&& fillBlock, SampleStats& stats,
          const char* phase)
{
    juce::AudioBuffer<float> buffer (plugin.numChannels(), blockSize);
    for (int done = 0, b = 0; done < numSamples; done += blockSize, ++b)
    {
        fillBlock (buffer, b);
        plugin.process (buffer);
        SampleStats blockStats;
        blockStats.add (buffer);
        stats.add (buffer);
        ASSERT_TRUE (blockStats.clean()) << phase << ", block " << b << ": " << blockStats;
    }
}
} // namespace

//==============================================================================
// Noise in under random automation, then silence for the tails to decay: no
// NaN, no infinity and no subnormal number ever comes out.
TEST_P (HostNoise, NoNaNInfOrSubnormalOut)
{
    const auto s = GetParam();
    plugin->prepare (s.rate, s.blockSize);

    Random random (42u + (std::uint32_t) s.rate + (std::uint32_t) s.blockSize);
    const auto half = std::max (s.blockSize, (int) (0.3 * s.rate));
    SampleStats stats;

    // Automation every block, but at most ~200 times a second, so 1-sample
    // blocks still hear each setting for a while.
    const auto automationEvery = std::max (1, (int) (s.rate / 200.0) / s.blockSize);

    ASSERT_NO_FATAL_FAILURE (run (*plugin, s.blockSize, half,
                                  [&] (juce::AudioBuffer<float>& b, int index) {
                                      random.fillNoise (b, 1.0f);
                                      if (index % automationEvery == 0)
                                          plugin->automateRandomly (random, 3);
                                  },
                                  stats, "noise"));

    ASSERT_NO_FATAL_FAILURE (run (*plugin, s.blockSize, half,
                                  [] (juce::AudioBuffer<float>& b, int) { b.clear(); }, stats, "silence"));

    EXPECT_TRUE (stats.clean()) << stats;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, HostNoise, ::testing::ValuesIn (sweptRatesAndBlockSizes()),
                          rateAndBlockSizeName);

//==============================================================================
// Every parameter at its minimum, then at its maximum, then alternating, with
// full-scale noise in: the output stays clean and bounded.
TEST_F (HostTest, EveryParameterAtItsExtremesStaysClean)
{
    plugin->prepare (48000.0, 512);
    Random random (3u);
    const auto params = plugin->pluginParameters();

    const std::function<float (size_t)> settings[] {
        [] (size_t) { return 0.0f; },
        [] (size_t) { return 1.0f; },
        [] (size_t i) { return (i % 2) == 0 ? 1.0f : 0.0f; },
        [] (size_t i) { return (i % 2) == 0 ? 0.0f : 1.0f; },
    };

    int which = 0;
    for (const auto& valueFor : settings)
    {
        SCOPED_TRACE ("setting " + std::to_string (which++));
        for (size_t i = 0; i < params.size(); ++i)
            params[i]->setValueNotifyingHost (valueFor (i));
        params[0]->setValueNotifyingHost (1.0f); // power on, so the engine is heard

        SampleStats stats;
        ASSERT_NO_FATAL_FAILURE (run (*plugin, 512, 48000 / 2,
                                      [&] (juce::AudioBuffer<float>& b, int) { random.fillNoise (b, 1.0f); }, stats,
                                      "noise"));
        ASSERT_NO_FATAL_FAILURE (run (*plugin, 512, 48000 / 2, [] (juce::AudioBuffer<float>& b, int) { b.clear(); },
                                      stats, "silence"));
        EXPECT_LT (stats.maxAbs, 100.0f) << stats;
    }
}

//==============================================================================
// Automation delivered in 32-sample sub-blocks: the host splits each 512
// block into sixteen 32-sample host blocks and moves random parameters to
// random values before each, as a validator's automation test does.
TEST_F (HostTest, AutomationIn32SampleSubBlocksStaysClean)
{
    constexpr int blockSize = 512, subBlock = 32;
    plugin->prepare (44100.0, blockSize);

    Random random (32u);
    juce::AudioBuffer<float> buffer (2, blockSize);
    SampleStats stats;

    for (int b = 0; b < 100; ++b)
    {
        random.fillNoise (buffer, 0.8f);
        for (int start = 0; start < blockSize; start += subBlock)
        {
            plugin->automateRandomly (random, 1 + random.index (4));
            plugin->process (buffer, start, subBlock);
        }
        SampleStats blockStats;
        blockStats.add (buffer);
        stats.add (buffer);
        ASSERT_TRUE (blockStats.clean()) << "block " << b << ": " << blockStats;
    }
    EXPECT_GT (stats.rms(), 0.0) << stats;
}

//==============================================================================
// Blocks of varying length up to the prepared size (0 included: VST3 hosts
// send empty blocks to flush parameters), then a re-prepare at a larger size
// and a block of that size.
//
// Not tested at this level: a block LARGER than the prepared maximum. The
// VST3 contract forbids it (ProcessSetup::maxSamplesPerBlock), and JUCE
// 7.0.5's wrapper copies the host's input into a scratch buffer sized at
// setupProcessing (ClientBufferMapperData::prepare), so such a block would
// overrun JUCE's own buffer before our processBlock is even called. The
// processor-level engine tests cover processBlock with an oversized buffer.
TEST_F (HostTest, VaryingBlockSizesAndGrowingThePreparedSize)
{
    plugin->prepare (48000.0, 512);
    Random random (11u);
    SampleStats stats;

    const int sizes[] { 512, 1, 0, 300, 17, 512, 0, 128, 511 };
    for (int round = 0; round < 20; ++round)
        for (const auto n : sizes)
        {
            juce::AudioBuffer<float> buffer (2, n);
            random.fillNoise (buffer);
            plugin->automateRandomly (random, 2);
            plugin->process (buffer);
            stats.add (buffer);
        }
    EXPECT_TRUE (stats.clean()) << stats;

    // The host now wants larger blocks: it prepares again (without a release,
    // as some hosts do) and sends them.
    plugin->prepare (48000.0, 4096);
    juce::AudioBuffer<float> big (2, 4096);
    const auto bigStats = processNoise (*plugin, random, big, 12);
    EXPECT_TRUE (bigStats.clean()) << bigStats;
    EXPECT_GT (bigStats.rms(), 0.01) << bigStats;
}

//==============================================================================
// releaseResources, then a new prepareToPlay at another rate and size: the
// plug-in processes cleanly and is heard again.
TEST_F (HostTest, ProcessesAfterReleaseAndANewPrepare)
{
    Random random (21u);
    struct Step
    {
        double rate;
        int block;
    };
    const Step steps[] { { 44100.0, 512 }, { 96000.0, 64 }, { 48000.0, 4096 }, { 44100.0, 1 }, { 48000.0, 480 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (std::to_string (step.rate) + " Hz, " + std::to_string (step.block));
        plugin->prepare (step.rate, step.block);

        SampleStats stats;
        const auto numSamples = (int) (0.3 * step.rate);
        ASSERT_NO_FATAL_FAILURE (run (*plugin, step.block, numSamples,
                                      [&] (juce::AudioBuffer<float>& b, int) { random.fillNoise (b, 0.5f); }, stats,
                                      "noise"));
        EXPECT_GT (stats.rms(), 0.01) << stats;
        EXPECT_EQ (plugin->get().getLatencySamples(), 0);

        plugin->release();
    }
}

//==============================================================================
// The host's Bypass on, then off: while it is on the input passes through
// unchanged; once it is lifted the copies do not replay audio from before the
// bypass (the engine restarts as after a reset). Both of JUCE's host routes:
// the Bypass parameter, and processBlockBypassed.
class HostBypass : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (loadOrFail (plugin, 48000.0, 480)); }

    std::unique_ptr<HostedPlugin> plugin;
};

TEST_P (HostBypass, OutputAfterBypassDoesNotReplayPreBypassAudio)
{
    const bool viaParameter = GetParam();
    constexpr double rate = 48000.0;
    constexpr int block = 480; // 10 ms
    plugin->prepare (rate, block);
    auto* bypass = plugin->get().getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    Random random (8u);
    juce::AudioBuffer<float> buffer (2, block), input (2, block);

    // 0.5 s of loud noise with the default setting: the copies (about 50 ms
    // late) and the delay line are full of it.
    const auto before = processNoise (*plugin, random, buffer, 50, 0.8f);
    ASSERT_GT (before.rms(), 0.05) << before;

    // 20 ms of bypass (shorter than every copy's delay): the input comes out
    // unchanged.
    if (viaParameter)
        bypass->setValueNotifyingHost (1.0f);

    for (int b = 0; b < 2; ++b)
    {
        random.fillNoise (input, 0.3f);
        buffer.makeCopyOf (input);
        if (viaParameter)
            plugin->process (buffer);
        else
            plugin->processBypassed (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i))
                    << "bypassed output differs from input at block " << b << ", ch " << ch << ", sample " << i;
    }

    // Bypass lifted, silence in for 0.4 s: nothing from before the bypass
    // may come back.
    if (viaParameter)
        bypass->setValueNotifyingHost (0.0f);

    SampleStats after;
    for (int b = 0; b < 40; ++b)
    {
        buffer.clear();
        plugin->process (buffer);
        SampleStats blockStats;
        blockStats.add (buffer);
        after.add (buffer);
        ASSERT_LE (blockStats.maxAbs, 1.0e-6f)
            << "pre-bypass audio replayed in the block " << (b * block) << " samples after the bypass was lifted: " << blockStats;
    }
    EXPECT_TRUE (after.clean()) << after;
    EXPECT_EQ (bypass->getValue(), 0.0f);

    // And the plug-in is heard again afterwards.
    const auto resumed = processNoise (*plugin, random, buffer, 30, 0.5f);
    EXPECT_GT (resumed.rms(), 0.05) << resumed;
}

INSTANTIATE_TEST_SUITE_P (Routes, HostBypass, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& info) {
                              return info.param ? std::string ("BypassParameter") : std::string ("ProcessBlockBypassed");
                          });

//==============================================================================
// Non-finite input samples (NaN, infinities, huge values) in some blocks: with
// the power on, nothing non-finite comes out, and once the input is clean
// again the plug-in is heard again (its filters and delay line were not
// poisoned).
TEST_F (HostTest, NonFiniteInputSamplesNeverReachTheOutput)
{
    plugin->prepare (48000.0, 256);
    Random random (13u);
    juce::AudioBuffer<float> buffer (2, 256);
    const float poison[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f };

    SampleStats dirty;
    for (int b = 0; b < 100; ++b)
    {
        random.fillNoise (buffer, 0.5f);
        for (int n = 0; n < 8; ++n)
            buffer.setSample (random.index (2), random.index (256), poison[random.index (5)]);
        plugin->process (buffer);
        dirty.add (buffer);
    }
    EXPECT_TRUE (dirty.finite()) << dirty;

    const auto clean = processNoise (*plugin, random, buffer, 100, 0.5f);
    EXPECT_TRUE (clean.clean()) << clean;
    EXPECT_GT (clean.rms(), 0.05) << clean;
}

// A host that sends non-finite automation values: JUCE's host and wrapper
// pass a NaN straight through to the parameter. The output stays finite, and
// after the parameters are set to valid values again the plug-in is heard.
TEST_F (HostTest, NonFiniteAutomationValuesNeverReachTheOutput)
{
    plugin->prepare (48000.0, 256);
    Random random (17u);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto params = plugin->pluginParameters();
    const float poison[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() };

    SampleStats dirty;
    for (int b = 0; b < 60; ++b)
    {
        for (int n = 0; n < 4; ++n)
            params[(size_t) random.index ((int) params.size())]->setValueNotifyingHost (poison[random.index (3)]);
        random.fillNoise (buffer, 0.5f);
        plugin->process (buffer);
        dirty.add (buffer);
        if (! dirty.finite())
            FAIL() << "non-finite output in block " << b << ": " << dirty;
    }

    plugin->setAllToDefaults();
    const auto clean = processNoise (*plugin, random, buffer, 100, 0.5f);
    EXPECT_TRUE (clean.clean()) << clean;
    EXPECT_GT (clean.rms(), 0.05) << clean;
}
