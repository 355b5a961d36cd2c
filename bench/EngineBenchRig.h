#pragma once

#include "engine/SorvanelAudioProcessor.h"

#include <vector>

// One processor set up the way a host runs it, fed a looping voice signal
// block by block, optionally with host automation moving some parameters to a
// new value before every block.
class EngineBenchRig
{
public:
    enum class Setting
    {
        defaults,   // the two copies a new instance starts with
        eightCopies // every copy audible, transposed and detuned, full humanize
    };

    // What the host moves before every block, so that the ramps never rest.
    enum class Automation
    {
        none,
        onePan,    // copy 1's pan
        everyPan,  // every copy's pan
        spread,    // "spread"
        everything // every continuous parameter of every copy, spread, depth, timing, humanize and mix
    };

    EngineBenchRig (Setting setting, double sampleRate, int blockSize, Automation automation = Automation::none);

    void renderBlock();
    const juce::AudioBuffer<float>& output() const noexcept { return work; }

    // The host's part of a block alone: the automated parameters set to the
    // block's values, as JUCE's VST3 wrapper sets them, without rendering.
    void moveAutomation();

private:
    // A parameter the host sweeps a little way from where it stood, one step
    // a block, through the parameter as the host's automation reaches it.
    struct Sweep
    {
        juce::RangedAudioParameter* parameter;
        float start;     // normalised
        float direction; // away from the nearer end of the range
    };

    void applyEightCopies();
    void addSweeps (Automation automation);

    SorvanelAudioProcessor processor;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
    std::vector<Sweep> sweeps;
    int readPosition = 0;
    int blockIndex = 0;
};
