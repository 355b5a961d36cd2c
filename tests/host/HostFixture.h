#pragma once

// Reusable host-side code for the host-level tests: find and load the built
// Sorvanel.vst3 through JUCE's own VST3 hosting, set bus layouts, prepare,
// process, automate, and inspect what comes out.
//
// Everything here runs on the message thread (the test's main thread, which
// HostTestMain.cpp makes the JUCE message thread) unless a function says
// otherwise. Only HostedPlugin::process and HostedPlugin::processBypassed may
// be called from another ("audio") thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace sorvanel_host
{
//==============================================================================
// Where the bundle is: the build tree's Sorvanel.vst3, unless the environment
// variable SORVANEL_VST3_PATH names another one (for example ~/.vst3/...).
// On Windows it is the module file inside the bundle
// (Sorvanel.vst3/Contents/x86_64-win/Sorvanel.vst3): JUCE 7's VST3 hosting
// there does not open the bundle folder.
inline juce::String bundlePath()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("SORVANEL_VST3_PATH", {});
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (SORVANEL_VST3_BUNDLE_PATH);
}

// The module's binary, which a host's loader opens.
inline juce::File moduleBinary()
{
#if JUCE_WINDOWS
    return juce::File (bundlePath());
#else
    return juce::File (bundlePath()).getChildFile ("Contents/x86_64-linux/Sorvanel.so");
#endif
}

// What a host's scan finds in the bundle: one description per audio module class.
inline juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());
    return found;
}

//==============================================================================
struct SampleStats
{
    int nans = 0, infs = 0, subnormals = 0;
    float maxAbs = 0.0f;
    double sumSquares = 0.0;
    std::int64_t count = 0;

    bool clean() const noexcept { return nans == 0 && infs == 0 && subnormals == 0; }
    bool finite() const noexcept { return nans == 0 && infs == 0; }
    double rms() const noexcept { return count > 0 ? std::sqrt (sumSquares / (double) count) : 0.0; }

    void add (const float* data, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            switch (std::fpclassify (x))
            {
                case FP_NAN:       ++nans; break;
                case FP_INFINITE:  ++infs; break;
                case FP_SUBNORMAL: ++subnormals; break;
                default:
                    maxAbs = std::max (maxAbs, std::abs (x));
                    sumSquares += (double) x * (double) x;
                    break;
            }
        }
        count += numSamples;
    }

    void add (const juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;
        for (int ch = 0; ch < numChannels; ++ch)
            add (buffer.getReadPointer (ch, startSample), numSamples);
    }

    void add (const juce::AudioBuffer<float>& buffer) noexcept
    {
        add (buffer, buffer.getNumChannels(), 0, buffer.getNumSamples());
    }
};

inline std::ostream& operator<< (std::ostream& os, const SampleStats& s)
{
    return os << "{nan " << s.nans << ", inf " << s.infs << ", subnormal " << s.subnormals << ", max |x| "
              << s.maxAbs << ", rms " << s.rms() << ", samples " << s.count << "}";
}

//==============================================================================
// Deterministic random source for inputs and automation.
class Random
{
public:
    explicit Random (std::uint32_t seed) : engine (seed) {}

    float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (engine); }
    int index (int size) { return std::uniform_int_distribution<int> (0, size - 1) (engine); }

    void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude = 0.5f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* d = buffer.getWritePointer (ch);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                d[i] = uniform (-amplitude, amplitude);
        }
    }

private:
    std::mt19937 engine;
};

//==============================================================================
// One loaded instance of the plug-in, as a host holds it.
class HostedPlugin
{
public:
    // Scans the bundle and creates an instance of its (single) audio module;
    // returns nullptr and fills the error text on failure.
    static std::unique_ptr<HostedPlugin> load (double sampleRate, int blockSize, juce::String& error)
    {
        auto found = scanBundle();
        if (found.isEmpty())
        {
            error = "no plug-in found in " + bundlePath();
            return {};
        }

        juce::VST3PluginFormat format;
        auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
        if (instance == nullptr)
            return {};

        return std::unique_ptr<HostedPlugin> (new HostedPlugin (std::move (instance), *found.getFirst()));
    }

    ~HostedPlugin()
    {
        if (prepared)
            instance->releaseResources();
    }

    juce::AudioPluginInstance& get() noexcept { return *instance; }
    juce::AudioPluginInstance* operator->() noexcept { return instance.get(); }
    const juce::PluginDescription& description() const noexcept { return desc; }

    //==========================================================================
    // Bus layouts: a host changes them only while the module is not active.
    static juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }

    bool setLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        release();
        return instance->setBusesLayout (layout (in, out));
    }

    int numChannels() const noexcept
    {
        return std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    }

    //==========================================================================
    // (JUCE's VST3 host records the rate and size itself. Do not call
    // setRateAndBufferSizeDetails first: its prepareToPlay skips the VST3
    // setupProcessing when rate and size already match an active instance, so
    // the module would keep its old maximum block size.)
    void prepare (double sampleRate, int maxBlockSize)
    {
        instance->prepareToPlay (sampleRate, maxBlockSize);
        prepared = true;
    }

    void release()
    {
        if (prepared)
            instance->releaseResources();
        prepared = false;
    }

    // Processes the whole buffer in place as one host block (any thread).
    void process (juce::AudioBuffer<float>& buffer)
    {
        midi.clear();
        instance->processBlock (buffer, midi);
    }

    // Processes numSamples from startSample of the buffer as one host block.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), startSample,
                                       numSamples);
        process (view);
    }

    // The host's own bypass path: JUCE's host switches the VST3 "Bypass" on
    // for this block (and off again at the next processBlock).
    void processBypassed (juce::AudioBuffer<float>& buffer)
    {
        midi.clear();
        instance->processBlockBypassed (buffer, midi);
    }

    //==========================================================================
    // State as a host saves it into its project and restores it (message
    // thread). Note: JUCE's VST3 host wraps the module's component and
    // controller states in its own XML ("VST3PluginState", base64 inside);
    // the plug-in's "VC2!" chunk is the component state within it.
    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        instance->getStateInformation (block);
        return block;
    }

    void restoreState (const juce::MemoryBlock& block)
    {
        instance->setStateInformation (block.getData(), (int) block.getSize());
    }

    // The module's own component state (what the wrapper's IComponent::getState
    // wrote: the processor's chunk followed by the wrapper's private block),
    // taken out of a state that saveState returned; empty if there is none.
    static juce::MemoryBlock componentStateIn (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock result;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                result.fromBase64Encoding (component->getAllSubText());
        return result;
    }

    //==========================================================================
    // Parameters as the host sees them, the wrapper's Bypass included.
    const juce::Array<juce::AudioProcessorParameter*>& parameters() const { return instance->getParameters(); }

    // The processor's own parameters (all but the wrapper's Bypass).
    std::vector<juce::AudioProcessorParameter*> pluginParameters() const
    {
        std::vector<juce::AudioProcessorParameter*> result;
        for (auto* p : instance->getParameters())
            if (p != instance->getBypassParameter())
                result.push_back (p);
        return result;
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (128) == name)
                return p;
        return nullptr;
    }

    // Sets a few parameters (not the Bypass) to random normalised values, as
    // host automation does between blocks.
    void automateRandomly (Random& random, int howMany)
    {
        const auto params = pluginParameters();
        for (int i = 0; i < howMany; ++i)
            params[(size_t) random.index ((int) params.size())]->setValueNotifyingHost (random.uniform (0.0f, 1.0f));
    }

    void setAllToDefaults()
    {
        for (auto* p : pluginParameters())
            p->setValueNotifyingHost (p->getDefaultValue());
    }

private:
    HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> i, juce::PluginDescription d)
        : instance (std::move (i)), desc (std::move (d))
    {
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription desc;
    juce::MidiBuffer midi;
    bool prepared = false;
};

// Loads an instance or fails the current test (use with ASSERT_NO_FATAL_FAILURE).
inline void loadOrFail (std::unique_ptr<HostedPlugin>& plugin, double sampleRate = 44100.0, int blockSize = 512)
{
    juce::String error;
    plugin = HostedPlugin::load (sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << "could not load " << bundlePath() << ": " << error;
}

// Feeds blocks of noise through the plug-in and gathers what comes out.
inline SampleStats processNoise (HostedPlugin& plugin, Random& random, juce::AudioBuffer<float>& buffer, int blocks,
                                 float amplitude = 0.5f)
{
    SampleStats stats;
    for (int b = 0; b < blocks; ++b)
    {
        random.fillNoise (buffer, amplitude);
        plugin.process (buffer);
        stats.add (buffer);
    }
    return stats;
}

//==============================================================================
// Test fixture: one fresh instance per test, stereo in and out.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (loadOrFail (plugin)); }
    void TearDown() override { plugin.reset(); }

    std::unique_ptr<HostedPlugin> plugin;
};

// Lets the message thread deliver what is pending (timers, async updates),
// as a host's UI loop does between its own work.
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Delivers every message posted so far (within a bounded wait): messages run
// in order, so one posted now runs after those already waiting.
inline void deliverPostedCalls()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    const auto end = juce::Time::getMillisecondCounter() + 5000u;
    while (! *delivered && juce::Time::getMillisecondCounter() < end)
        pumpMessages (1);
    ASSERT_TRUE (*delivered) << "the posted calls were not delivered within 5 s";
}

// The rates and block sizes the processing and robustness tests sweep.
inline const std::vector<double>& sweepRates()
{
    static const std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    return rates;
}

inline const std::vector<int>& sweepBlockSizes()
{
    static const std::vector<int> sizes { 1, 7, 64, 511, 4096 };
    return sizes;
}

// Every pair of them, for a parameterised test on HostSweepTest; each case
// loads an instance of its own at that rate and size.
struct RateAndBlockSize
{
    double rate;
    int blockSize;
};

inline std::vector<RateAndBlockSize> sweptRatesAndBlockSizes()
{
    std::vector<RateAndBlockSize> settings;
    for (const auto rate : sweepRates())
        for (const auto size : sweepBlockSizes())
            settings.push_back ({ rate, size });
    return settings;
}

inline std::string rateAndBlockSizeName (const ::testing::TestParamInfo<RateAndBlockSize>& info)
{
    return std::to_string ((int) info.param.rate) + "Hz_" + std::to_string (info.param.blockSize);
}

class HostSweepTest : public ::testing::TestWithParam<RateAndBlockSize>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (loadOrFail (plugin, GetParam().rate, GetParam().blockSize)); }

    std::unique_ptr<HostedPlugin> plugin;
};
} // namespace sorvanel_host
