#pragma once

#include "engine/DelayLine.h"
#include "engine/VoiceDspState.h"

class SorvanelAudioProcessor;

// Two crossfaded grain taps that read the shared delay line at a pitch ratio.
// Built once per block and passed to every voice's read.
struct GrainPitchShifter
{
    GrainPitchShifter (const SorvanelAudioProcessor* owner, float grainLengthSamples, float grainOffsetSamples) noexcept;

    float read (VoiceDspState& state, float delaySamples, float cents, float extraCents) const noexcept;

    const SorvanelAudioProcessor* processor;
    float grainLength;
    float grainOffset;
};

// The grain read on its own, for a delay line given directly.
float readPitchShifted (const DelayLine& line, VoiceDspState& state, float delaySamples, float cents,
                        float grainLength, float grainOffset) noexcept;

// Smoothstep from the plain read (below 0.1 cent) to the grains (from 1 cent).
float grainBlend (float cents) noexcept;
