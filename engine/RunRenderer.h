#pragma once

#include "engine/EngineState.h"
#include "engine/InstructionSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The fast renderer's run loop with its workspace, compiled once for each
// instruction set the build has (BlockRenderer picks one): the input, the
// global ramps, MainVoiceRun, then CopyLanes, then the output.
class RunRenderer
{
public:
    virtual ~RunRenderer();

    // Renders the buffer in place; every read must fit the delay line with a
    // run to spare (BlockRenderer checks) and the targets must be set.
    virtual void render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numInputChannels,
                         int numOutputChannels) noexcept = 0;
};

inline namespace SORVANEL_ISA
{
// The runs of this compilation, their workspace allocated here.
std::unique_ptr<RunRenderer> makeRunRenderer();
} // namespace SORVANEL_ISA
