#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/EngineState.h"

// The engine written sample by sample exactly as its formulas read: the
// yardstick the faster renderer is held to.
class ReferenceRenderer
{
public:
    // Renders numSamples of the buffer in place; the targets must be set.
    static void render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numInputChannels,
                        int numOutputChannels) noexcept;
};
