#pragma once

#include "engine/SorvanelAudioProcessor.h"

// One processor set up the way a host runs it, fed a looping voice signal
// block by block.
class EngineBenchRig
{
public:
    enum class Setting
    {
        defaults,   // the two copies a new instance starts with
        eightCopies // every copy audible, transposed and detuned, full humanize
    };

    EngineBenchRig (Setting setting, double sampleRate, int blockSize);

    void renderBlock();
    const juce::AudioBuffer<float>& output() const noexcept { return work; }

private:
    void applyEightCopies();

    SorvanelAudioProcessor processor;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
    int readPosition = 0;
};
