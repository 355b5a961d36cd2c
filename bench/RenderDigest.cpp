// Prints a digest of every sample that both renderers produce for the render
// table at several rates and block sizes, on smooth input, on noise with NaNs
// and infinities, with one input and two outputs, and through long renders.
// Two builds whose digests match render bit for bit alike:
//   RenderDigest > before.txt   (then, after the change)   RenderDigest | diff before.txt -
// With --baseline the fast renderer runs its baseline compilation even where
// the processor has AVX2.

#include "EngineTestHelpers.h"
#include "RenderSettings.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
using namespace enginetest;

std::uint64_t digest (const juce::AudioBuffer<float>& buffer)
{
    // FNV-1a over the samples' bytes.
    std::uint64_t hash = 1469598103934665603ull;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample (ch, i);
            unsigned char bytes[sizeof sample];
            std::memcpy (bytes, &sample, sizeof sample);
            for (const auto b : bytes)
                hash = (hash ^ b) * 1099511628211ull;
        }
    return hash;
}

bool baselineOnly = false;

juce::AudioBuffer<float> render (const RenderSetting& row, const juce::AudioBuffer<float>& input, bool reference,
                                 int numIn, int numOut)
{
    AnyLayoutProcessor p;
    p.useReferenceRenderer (reference);
    p.useBaselineInstructionSet (baselineOnly);
    setLayout (p, numIn, numOut);
    for (const auto& v : row.values)
        setParameter (p, v.id, v.value);
    p.prepareToPlay (row.sampleRate, row.blockSize);

    return processRow (p, row, input, numIn, std::max (numIn, numOut));
}

void print (const std::string& what, const juce::AudioBuffer<float>& output)
{
    std::printf ("%-60s %016llx\n", what.c_str(), static_cast<unsigned long long> (digest (output)));
}

// The row at another rate and block size, its automation at about the same times.
RenderSetting atRate (const RenderSetting& row, double rate, int blockSize)
{
    auto r = row;
    r.sampleRate = rate;
    r.blockSize = blockSize;
    r.numSamples = std::max (200, static_cast<int> (row.numSamples / row.sampleRate * rate));
    for (auto& change : r.automation)
        change.atBlock = static_cast<int> (change.atBlock * row.blockSize / row.sampleRate * rate / blockSize);
    return r;
}

juce::AudioBuffer<float> noiseWithSpecials (int numSamples)
{
    juce::AudioBuffer<float> noise (2, numSamples);
    fillNoise (noise, 77);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() };
    for (int i = 0; i < 40; ++i)
        noise.setSample (i % 2, 5000 + i * 311, specials[i % 3]);
    return noise;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    baselineOnly = argc > 1 && std::strcmp (argv[1], "--baseline") == 0;

    struct Variant
    {
        const char* name;
        double rate;
        int blockSize;
    };
    const Variant variants[] = { { "44k1/509", 44100.0, 509 }, { "48k/137", 48000.0, 137 },
                                 { "96k/1023", 96000.0, 1023 }, { "8k/97", 8000.0, 97 },
                                 { "400/97", 400.0, 97 },      { "22k05/64", 22050.0, 64 },
                                 { "48k/1", 48000.0, 1 } };

    const auto noise = noiseWithSpecials (30000);
    for (const auto& row : renderSettings())
        for (const auto reference : { false, true })
        {
            const std::string renderer = reference ? "reference" : "fast";
            for (const auto& v : variants)
            {
                const auto r = atRate (row, v.rate, v.blockSize);
                const auto input = makeRenderInput (r.numChannels, r.numSamples, r.sampleRate);
                print (row.name + " " + v.name + " " + renderer, render (r, input, reference, r.numChannels, r.numChannels));
            }

            auto r = row;
            r.blockSize = 301;
            print (row.name + " noise " + renderer, render (r, noise, reference, 2, 2));
            print (row.name + " noise 1in2out " + renderer, render (r, noise, reference, 1, 2));
        }

    // Long enough for the drift LFOs to wrap.
    for (const auto& row : renderSettings())
        for (const auto rate : { 48000.0, 96000.0, 8000.0 })
        {
            auto r = row;
            r.sampleRate = rate;
            r.blockSize = 509;
            r.automation.clear();
            const auto input = makeRenderInput (2, static_cast<int> (rate * 9.0), rate);
            print (row.name + " 9s " + juce::String (rate, 0).toStdString() + " fast", render (r, input, false, 2, 2));
        }
    return 0;
}
