#pragma once

// Small helpers shared by the engine tests: parameter access by ID, bus
// layouts, deterministic test signals and block processing.

#include "engine/SorvanelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace enginetest
{
// The parameter with this ID among the processor's parameters, or nullptr.
inline juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

// Sets a parameter to a plain value the way the editor and the host do.
// Returns false when the ID names no parameter.
inline bool setParameter (juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* p = findParameter (processor, id);
    if (p == nullptr)
        return false;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    return true;
}

inline juce::AudioChannelSet channelSetFor (int numChannels)
{
    if (numChannels <= 0)
        return juce::AudioChannelSet::disabled();
    return juce::AudioChannelSet::canonicalChannelSet (numChannels);
}

inline juce::AudioProcessor::BusesLayout makeLayout (int numIn, int numOut)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSetFor (numIn));
    layout.outputBuses.add (channelSetFor (numOut));
    return layout;
}

inline bool setLayout (juce::AudioProcessor& processor, int numIn, int numOut)
{
    return processor.setBusesLayout (makeLayout (numIn, numOut));
}

// Accepts every layout, so the renderer can be driven with channel
// combinations that the real processor refuses (no input, 1 in / 2 out).
struct AnyLayoutProcessor : SorvanelAudioProcessor
{
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

// Deterministic uniform noise in [-amplitude, amplitude].
inline void fillNoise (juce::AudioBuffer<float>& buffer, uint32_t seed, float amplitude = 0.5f)
{
    uint32_t state = seed * 747796405u + 2891336453u;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            const auto unit = static_cast<float> (state >> 8) / static_cast<float> (1u << 24); // [0, 1)
            buffer.setSample (ch, i, (unit * 2.0f - 1.0f) * amplitude);
        }
}

inline void fillConstant (juce::AudioBuffer<float>& buffer, float value)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
}

inline void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Runs the processor over a long input in blocks and returns the output.
inline juce::AudioBuffer<float> processInBlocks (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                                 int blockSize)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (input.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        process (processor, block);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }
    return output;
}

inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel,
                               int start = 0)
{
    float worst = 0.0f;
    for (int i = start; i < a.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return worst;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

inline bool bitEqual (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Every copy inactive: the main voice alone.
inline void deactivateAllCopies (juce::AudioProcessor& processor)
{
    for (int k = 0; k < 8; ++k)
        setParameter (processor, makeVoiceParamID ("active", k), 0.0f);
}
} // namespace enginetest
