// Clean processing as a host drives it: 44.1, 48 and 96 kHz, block sizes from
// 1 to 4096, random automation between blocks, mono and stereo buses.

#include "HostFixture.h"

using namespace sorvanel_host;

namespace
{
// Enough blocks for the copies (up to ~0.3 s late) to sound and for ramps to
// move, but few enough that 1-sample blocks stay quick.
int numBlocksFor (const RateAndBlockSize& s, double seconds)
{
    return std::max (4, (int) std::ceil (seconds * s.rate / s.blockSize));
}

class HostProcessing : public HostSweepTest
{
};
} // namespace

// A sine with a little noise in, random automation (1 to 4 parameters to
// random values before every block): every output sample is finite.
TEST_P (HostProcessing, OutputStaysFiniteUnderRandomAutomation)
{
    const auto s = GetParam();
    plugin->prepare (s.rate, s.blockSize);

    Random random (1234u + (std::uint32_t) s.blockSize);
    juce::AudioBuffer<float> buffer (2, s.blockSize);
    SampleStats stats;
    double phase = 0.0;
    const auto numBlocks = numBlocksFor (s, 0.4);

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < s.blockSize; ++i)
        {
            const auto x = (float) (0.4 * std::sin (phase)) + random.uniform (-0.05f, 0.05f);
            phase += juce::MathConstants<double>::twoPi * 220.0 / s.rate;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }

        plugin->automateRandomly (random, 1 + random.index (4));
        plugin->process (buffer);
        stats.add (buffer);
        if (! stats.finite())
            FAIL() << "non-finite output in block " << b << ": " << stats;
    }

    EXPECT_TRUE (stats.finite()) << stats;
    EXPECT_LT (stats.maxAbs, 100.0f) << stats;
}

// At the defaults (main voice and two copies) a signal in gives a signal out,
// bounded, in both channels.
TEST_P (HostProcessing, DefaultSettingRendersASoundSignal)
{
    const auto s = GetParam();
    plugin->prepare (s.rate, s.blockSize);

    Random random (99u);
    juce::AudioBuffer<float> buffer (2, s.blockSize);
    SampleStats left, right;
    const auto numBlocks = numBlocksFor (s, 0.3);

    for (int b = 0; b < numBlocks; ++b)
    {
        random.fillNoise (buffer, 0.25f);
        plugin->process (buffer);
        left.add (buffer.getReadPointer (0), s.blockSize);
        right.add (buffer.getReadPointer (1), s.blockSize);
    }

    EXPECT_TRUE (left.clean()) << left;
    EXPECT_TRUE (right.clean()) << right;
    EXPECT_GT (left.rms(), 0.01) << left;
    EXPECT_GT (right.rms(), 0.01) << right;
    EXPECT_LT (left.maxAbs, 2.0f) << left;
    EXPECT_LT (right.maxAbs, 2.0f) << right;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, HostProcessing, ::testing::ValuesIn (sweptRatesAndBlockSizes()),
                          rateAndBlockSizeName);

//==============================================================================
// A mono track: the one channel carries the left side of the mix.
TEST_F (HostTest, MonoBusProcessesCleanlyUnderAutomation)
{
    ASSERT_TRUE (plugin->setLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    plugin->prepare (48000.0, 256);
    ASSERT_EQ (plugin->numChannels(), 1);

    Random random (7u);
    juce::AudioBuffer<float> buffer (1, 256);
    SampleStats stats;
    for (int b = 0; b < 200; ++b)
    {
        random.fillNoise (buffer, 0.5f);
        plugin->automateRandomly (random, 2);
        plugin->process (buffer);
        stats.add (buffer);
    }
    EXPECT_TRUE (stats.clean()) << stats;
    EXPECT_GT (stats.rms(), 0.0) << stats;
}

// Power off (after its 30 ms ramp): the output is the input, bit for bit, as
// the host sees it.
TEST_F (HostTest, PowerOffPassesTheInputThroughUnchanged)
{
    plugin->prepare (48000.0, 480);
    auto* power = plugin->parameterNamed ("Power");
    ASSERT_NE (power, nullptr);
    power->setValueNotifyingHost (0.0f);

    Random random (5u);
    juce::AudioBuffer<float> buffer (2, 480), input (2, 480);
    for (int b = 0; b < 10; ++b) // 100 ms: past the ramp
    {
        random.fillNoise (buffer);
        plugin->process (buffer);
    }

    for (int b = 0; b < 10; ++b)
    {
        random.fillNoise (input);
        buffer.makeCopyOf (input);
        plugin->process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "block " << b << " ch " << ch << " i " << i;
    }
}
