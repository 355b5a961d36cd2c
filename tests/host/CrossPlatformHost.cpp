// What the Windows and the Linux builds of the bundle must agree on, written
// by the same host program built for each, and the comparison of two such
// folders:
//   SorvanelCrossPlatformHost write FOLDER
//   SorvanelCrossPlatformHost compare FOLDER_A FOLDER_B
// "write" loads the built bundle as the host-level tests do, sets one state,
// renders a fixed input under automation and saves the output as render.f32
// (32-bit floats, little-endian, channel after channel) and the host's saved
// state as chunk.bin.

#include "HostFixture.h"

#include <cstdint>
#include <iostream>

using namespace sorvanel_host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 375; // 4 s
constexpr int numChannels = 2;
constexpr float tolerance = 1.0e-5f;

// The same input sample for sample on every platform (no library maths): a
// triangle, as a voice's fundamental, under softened noise as its breath, the
// noise from a linear congruential generator.
struct Input
{
    void fill (juce::AudioBuffer<float>& buffer, int block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto n = block * buffer.getNumSamples() + i;
            const auto phase = static_cast<float> (n % 220) / 110.0f; // about 218 Hz
            const auto triangle = phase < 1.0f ? phase * 2.0f - 1.0f : 3.0f - phase * 2.0f;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                seed = seed * 1664525u + 1013904223u;
                const auto white = static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
                breath[ch] += 0.25f * (white - breath[ch]);
                buffer.setSample (ch, i, 0.3f * triangle + 0.2f * breath[ch]);
            }
        }
    }

    std::uint32_t seed = 12345u;
    float breath[numChannels] {};
};

bool set (HostedPlugin& plugin, const juce::String& name, float normalised)
{
    auto* p = plugin.parameterNamed (name);
    if (p == nullptr)
    {
        std::cerr << "no parameter named " << name << "\n";
        return false;
    }
    p->setValueNotifyingHost (normalised);
    return true;
}

bool writeFile (const juce::File& file, const void* data, size_t size)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && out.write (data, size) && (out.flush(), out.getStatus().wasOk());
}

int write (const juce::File& folder)
{
    juce::String error;
    auto plugin = HostedPlugin::load (sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "could not load " << bundlePath() << ": " << error << "\n";
        return 1;
    }
    const auto stereo = juce::AudioChannelSet::stereo();
    if (! plugin->setLayout (stereo, stereo))
    {
        std::cerr << "stereo in and out refused\n";
        return 1;
    }
    plugin->prepare (sampleRate, blockSize);

    // Two more copies, placed and tuned, and humanize up, so the drift, the
    // pitch shifting and the filters all take part.
    const std::pair<const char*, float> setting[] {
        { "Humanize", 0.8f },       { "Spread", 0.7f },          { "Voice Active 3", 1.0f },
        { "Voice Pan 3", 0.2f },    { "Voice Distance 3", 0.6f }, { "Voice Pitch 3", 0.7f },
        { "Voice Active 4", 1.0f }, { "Voice Pan 4", 0.85f },    { "Voice Note 4", 0.6f },
        { "Voice LPF 4", 0.5f },    { "Voice HPF 3", 0.3f },     { "Voice Delay 4", 0.4f },
    };
    for (const auto& [name, value] : setting)
        if (! set (*plugin, name, value))
            return 1;

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::AudioBuffer<float> output (numChannels, blockSize * numBlocks);
    Input input;
    for (int b = 0; b < numBlocks; ++b)
    {
        // The host automates Mix and Main Pan along ramps between blocks.
        const auto ramp = static_cast<float> (b % 60) / 60.0f;
        set (*plugin, "Mix", 0.3f + 0.6f * ramp);
        set (*plugin, "Main Pan", 1.0f - ramp);

        input.fill (block, b);
        plugin->process (block);
        for (int ch = 0; ch < numChannels; ++ch)
            output.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }

    juce::MemoryOutputStream samples;
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            samples.writeFloat (output.getSample (ch, i));

    const auto chunk = plugin->saveState();
    if (! folder.createDirectory().wasOk()
        || ! writeFile (folder.getChildFile ("render.f32"), samples.getData(), samples.getDataSize())
        || ! writeFile (folder.getChildFile ("chunk.bin"), chunk.getData(), chunk.getSize()))
    {
        std::cerr << "could not write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}

int compare (const juce::File& a, const juce::File& b)
{
    int failures = 0;

    juce::MemoryBlock renderA, renderB;
    a.getChildFile ("render.f32").loadFileAsData (renderA);
    b.getChildFile ("render.f32").loadFileAsData (renderB);
    const auto expectedBytes = sizeof (float) * numChannels * blockSize * numBlocks;
    if (renderA.getSize() != expectedBytes || renderB.getSize() != expectedBytes)
    {
        std::cerr << "renders of " << renderA.getSize() << " and " << renderB.getSize() << " bytes, expected "
                  << expectedBytes << "\n";
        return 1;
    }

    juce::MemoryInputStream inA (renderA, false), inB (renderB, false);
    float maxDifference = 0.0f;
    double sumSquares = 0.0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < expectedBytes / sizeof (float); ++i)
    {
        const auto x = inA.readFloat();
        const auto y = inB.readFloat();
        const auto difference = std::abs (x - y);
        sumSquares += static_cast<double> (x) * x;
        if (! (difference <= maxDifference)) // a NaN counts as the worst
        {
            maxDifference = std::isnan (difference) ? std::numeric_limits<float>::infinity() : difference;
            worst = i;
        }
    }
    const auto rms = std::sqrt (sumSquares / static_cast<double> (expectedBytes / sizeof (float)));
    std::cout << "render: largest difference " << maxDifference << " (sample " << worst << "), rms " << rms << "\n";
    if (! (maxDifference <= tolerance))
    {
        std::cerr << "the renders differ by more than " << tolerance << "\n";
        ++failures;
    }
    if (rms < 0.01)
    {
        std::cerr << "the render is all but silent\n";
        ++failures;
    }

    juce::MemoryBlock chunkA, chunkB;
    a.getChildFile ("chunk.bin").loadFileAsData (chunkA);
    b.getChildFile ("chunk.bin").loadFileAsData (chunkB);
    std::cout << "chunk: " << chunkA.getSize() << " and " << chunkB.getSize() << " bytes\n";
    if (chunkA.isEmpty() || chunkA != chunkB)
    {
        size_t at = 0;
        while (at < std::min (chunkA.getSize(), chunkB.getSize()) && chunkA[at] == chunkB[at])
            ++at;
        std::cerr << "the chunks differ from byte " << at << "\n";
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 2 && args[0] == "write")
        return write (juce::File (args[1]));
    if (args.size() == 3 && args[0] == "compare")
        return compare (juce::File (args[1]), juce::File (args[2]));

    std::cerr << "usage: SorvanelCrossPlatformHost write FOLDER | compare FOLDER_A FOLDER_B\n";
    return 2;
}
