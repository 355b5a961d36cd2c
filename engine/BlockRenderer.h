#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

#include "engine/EngineState.h"

// The engine the audio thread runs: the same formulas as ReferenceRenderer,
// rendered in short runs with the copies laid out side by side so that the
// compiler can vectorise them, and with every coefficient that only moves with
// a ramp computed when its inputs change.
class BlockRenderer
{
public:
    BlockRenderer();
    ~BlockRenderer();

    // Renders the buffer in place; the targets must be set.
    void render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numInputChannels,
                 int numOutputChannels) noexcept;

    // Scratch and caches, defined with the renderer's code.
    struct Workspace;

private:
    // Allocated here, on the message thread, so a block never allocates.
    std::unique_ptr<Workspace> workspace;

    JUCE_DECLARE_NON_COPYABLE (BlockRenderer)
};
