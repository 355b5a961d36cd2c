#pragma once

#include "engine/BranchFree.h"
#include "engine/DelayLine.h"
#include "engine/InstructionSet.h"
#include "engine/MulAdd.h"
#include "engine/VoiceDspState.h"

#include <cmath>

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

// The grain length G and the taps' extra delay O, in samples.
struct GrainShape
{
    float length;
    float offset;
};

// G and O at a sample rate.
float grainLengthSamples (double sampleRate) noexcept;
float grainOffsetSamples (double sampleRate) noexcept;

// Below kBlendStartCents of shift a voice is the plain delayed read; from
// kFullBlendCents on the grains alone; a smoothstep in between.
constexpr float kBlendStartCents = 0.1f;
constexpr float kBlendWidthCents = 0.9f;
constexpr float kFullBlendCents = kBlendStartCents + kBlendWidthCents;
static_assert (kFullBlendCents == 1.0f, "the blend reaches 1 exactly where the fast renderer drops the plain read");

inline namespace SORVANEL_ISA
{
inline float grainBlend (float cents) noexcept
{
    const auto k = clampedTo ((std::abs (cents) - kBlendStartCents) / kBlendWidthCents, 0.0f, 1.0f);
    return k * k * (3.0f - 2.0f * k);
}

// The two taps weighted by their windows, which sum to one but for rounding.
inline float grainCrossfade (float window1, float tap1, float window2, float tap2) noexcept
{
    return (window1 * tap1 + window2 * tap2) / atLeast (window1 + window2, 0.0001f);
}

// The fast renderer's crossfade of the taps at grain phases p1 and
// p1 + G / 2 (wrapped). Their windows sum to one, so the second's is one less
// the first's and the division drops out; the window scales by 1 / G. Within
// a few roundings of grainCrossfade.
template <typename F>
inline F grainCrossfadeAt (F p1, F tap1, F tap2, float inverseLength) noexcept
{
    using std::abs;
    const auto u = clampedTo (p1 * inverseLength, 0.0f, 1.0f);
    const auto w1 = atLeast (1.0f - abs (2.0f * u - 1.0f), 0.0f);
    return mulAdd (w1, tap1 - tap2, tap2);
}

inline float inverseGrainLength (float length) noexcept { return 1.0f / atLeast (length, 1.0f); }
} // namespace SORVANEL_ISA
