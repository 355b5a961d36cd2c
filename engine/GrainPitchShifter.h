#pragma once

#include "engine/DelayLine.h"
#include "engine/VoiceDspState.h"

// Two crossfaded grain taps that read the shared delay line at a pitch ratio.
// Built once per block and passed to every voice's read.
struct GrainPitchShifter
{
    GrainPitchShifter (const DelayLine& line, float grainLengthSamples, float grainOffsetSamples) noexcept;

    // The voice's sample delaySamples behind the write index, shifted by cents;
    // moves the voice's grain phase whatever the blend.
    float read (VoiceDspState& state, float delaySamples, float cents) const noexcept;

    const DelayLine& delayLine;
    float grainLength;
    float grainOffset;
};

// The grain length G and the taps' extra delay O at a sample rate, in samples.
float grainLengthSamples (double sampleRate) noexcept;
float grainOffsetSamples (double sampleRate) noexcept;

// Smoothstep from the plain read (below 0.1 cent) to the grains (from 1 cent).
float grainBlend (float cents) noexcept;
