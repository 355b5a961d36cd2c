#pragma once

#include "engine/EngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

struct RenderWorkspace;

// The engine the audio thread runs: the same formulas as ReferenceRenderer,
// rendered in runs with the copies side by side in lanes so that the compiler
// can vectorise them, and with every coefficient that only moves with a ramp
// computed when its inputs change. Where a run could read round the whole
// delay line (sample rates below about 1 kHz) it hands the block to
// ReferenceRenderer.
class BlockRenderer
{
public:
    BlockRenderer();
    ~BlockRenderer();

    // Renders the buffer in place; the targets must be set.
    void render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numInputChannels,
                 int numOutputChannels) noexcept;

private:
    // Allocated here, on the message thread, so a block never allocates.
    std::unique_ptr<RenderWorkspace> workspace;

    JUCE_DECLARE_NON_COPYABLE (BlockRenderer)
};
