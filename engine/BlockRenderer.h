#pragma once

#include "engine/EngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class RunRenderer;

// The engine the audio thread runs: the same formulas as ReferenceRenderer,
// rendered in runs with the copies side by side in lanes so that the compiler
// can vectorise them, and with every coefficient that only moves with a ramp
// computed when its inputs change. Where a run could read round the whole
// delay line (sample rates below about 1 kHz) it hands the block to
// ReferenceRenderer.
//
// The runs exist in two compilations, one for the x86-64 baseline and one
// with AVX2 and fused multiply-add (where the build has it). They round
// differently; each is held to the same bounds.
class BlockRenderer
{
public:
    BlockRenderer();
    ~BlockRenderer();

    // Picks the runs' compilation: AVX2 where the processor has it and FMA3
    // (the compilation uses both), unless the baseline is asked for. Allocates when the choice changes, so it is made
    // off the audio thread, when the engine is prepared.
    void prepare (bool baselineOnly);

    bool rendersWithAvx2() const noexcept { return avx2Selected; }

    // Renders the buffer in place; the targets must be set.
    void render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numInputChannels,
                 int numOutputChannels) noexcept;

private:
    std::unique_ptr<RunRenderer> runs;
    bool avx2Selected = false;

    JUCE_DECLARE_NON_COPYABLE (BlockRenderer)
};
