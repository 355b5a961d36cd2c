#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// The peer: eight stereo juce::dsp::Chorus voices on the same input, summed.
class ChorusBenchRig
{
public:
    static constexpr int kVoices = 8;

    ChorusBenchRig (double sampleRate, int blockSize);

    void renderBlock();
    const juce::AudioBuffer<float>& output() const noexcept { return mix; }

private:
    std::array<juce::dsp::Chorus<float>, kVoices> voices;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> block;
    juce::AudioBuffer<float> voiceOut;
    juce::AudioBuffer<float> mix;
    int readPosition = 0;
};
