#pragma once

#include "engine/BranchFree.h"
#include "engine/EngineConstants.h"
#include "engine/InstructionSet.h"
#include "engine/MulAdd.h"

#include <algorithm>
#include <array>
#include <cmath>

// The voice model's formulas, written once for both renderers: where a voice
// stands, how far it is delayed and detuned, how the copies drift and how the
// ensemble is mixed. All single precision; the operations and their order are
// part of the result, so a renderer that needs a value calls these rather than
// writing them out again. The selects and clamps are branch-free so that the
// fast renderer's loops still vectorise around them; the few it also takes
// eight samples at a time are templates on the number type (Floats8.h).

inline namespace SORVANEL_ISA
{
//==============================================================================
// Distance and delay.

template <typename F>
inline F distanceMetres (F distancePercent, F depthMetres) noexcept
{
    return distancePercent * 0.01f * depthMetres;
}

inline float distanceDelayMs (float metres) noexcept { return metres / engine::kSpeedOfSound * 1000.0f; }

template <typename F>
inline F msToSamples (float sampleRate, F ms) noexcept { return sampleRate * ms * 0.001f; }

// The main voice has no fixed delay and no drift.
inline float mainDelayMs (float metres, float mainDelay) noexcept
{
    return clampedTo (distanceDelayMs (metres) + mainDelay, 0.0f, engine::kMaxDelayMs);
}

// A copy's delay before its drift: "timing", the fixed 7 ms, its own delay and
// its distance.
inline float copyBaseDelayMs (float timing, float copyDelay, float metres) noexcept
{
    return timing + engine::kCopyBaseDelayMs + copyDelay + distanceDelayMs (metres);
}

template <typename F>
inline F copyDelayMs (F baseDelayMs, F driftMs) noexcept
{
    return clampedTo (baseDelayMs + driftMs, engine::kMinCopyDelayMs, engine::kMaxDelayMs);
}

//==============================================================================
// Pitch.

inline float voiceCents (float note, float pitch) noexcept { return note * 100.0f + pitch; }

// Octaves of shift. Held within kMaxShiftCents so that the grain phase moves by
// less than a grain per sample whatever reaches here.
template <typename F>
inline F shiftOctaves (F cents) noexcept
{
    return clampedTo (cents, -engine::kMaxShiftCents, engine::kMaxShiftCents) / 1200.0f;
}

inline float pitchRatio (float cents) noexcept { return std::pow (2.0f, shiftOctaves (cents)); }

//==============================================================================
// The copies' drift: four slow sine LFOs per copy. LFO q runs at rate[q] times
// the copy's LFO frequency; inside its sine its phase is offset by
// offsetMultiple[q] times the copy's phase offset. LFOs 0 and 1 move the delay,
// 2 and 3 the pitch.
struct DriftLfo
{
    float rate;
    float offsetMultiple;
};

constexpr std::array<DriftLfo, 4> kDriftLfos { { { 1.0f, 4.7f }, { 0.57f, 9.3f }, { 0.83f, 7.1f }, { 0.41f, 5.2f } } };

// 0.05 Hz for copy 0, 0.025 Hz faster per copy, up to 0.26 Hz more with humanize.
inline float lfoFrequency (int copyIndex, float humanize) noexcept
{
    return 0.05f + 0.025f * static_cast<float> (copyIndex) + 0.26f * humanize;
}

inline float lfoPhaseOffset (int copyIndex) noexcept { return 0.13f + 0.18f * static_cast<float> (copyIndex); }

// The drift's two depths, in ms for the delay and in cents for the pitch.
template <typename F>
struct DriftDepthsOf
{
    F small;
    F large;
};
using DriftDepths = DriftDepthsOf<float>;

inline DriftDepths driftDepths (float humanize) noexcept { return { 1.0f + 5.0f * humanize, 2.0f + 8.0f * humanize }; }

// From the sines of LFOs 0 and 1.
template <typename F>
inline F delayDriftMs (DriftDepthsOf<F> depths, F sin0, F sin1) noexcept
{
    return depths.small * sin1 + depths.large * sin0;
}

// From the sine of LFO 2 and the cosine of LFO 3.
template <typename F>
inline F pitchDriftCents (DriftDepthsOf<F> depths, F sin2, F cos3) noexcept
{
    return depths.small * cos3 + depths.large * sin2;
}

//==============================================================================
// Level, colour and place.

// Distance darkens a voice: its low-pass cutoff falls by up to `darkening` of
// itself at kDarkeningDistanceMetres. Within the low-pass coefficient's range.
static_assert (engine::kMinLowPassHz >= engine::kMinCutoffHz, "the darkened cutoff is taken as within range");
template <typename F>
inline F darkenedCutoff (F metres, float darkening, F cutoff) noexcept
{
    const auto closeness = clampedTo (metres / engine::kDarkeningDistanceMetres, 0.0f, 1.0f);
    return clampedTo ((1.0f - darkening * closeness) * cutoff, engine::kMinLowPassHz, engine::kMaxCutoffHz);
}

inline float mainAmplitude (float distanceGain, float level, float sample, float audible) noexcept
{
    return distanceGain * (level * sample) * audible;
}

inline float copyAmplitude (float distanceGain, float levelGain, float sample, float active, float audible) noexcept
{
    return distanceGain * (levelGain * sample) * active * audible;
}

// Pans as the pan law takes them; "spread" scales only the copies'.
inline float mainPan (float pan) noexcept { return pan * 0.01f; }
template <typename F>
inline F copyPan (F pan, F spread) noexcept { return clampedTo (pan * 0.01f * spread, -1.0f, 1.0f); }

//==============================================================================
// The mix.

inline float monoSum (float left, float right) noexcept { return (right + left) * 0.5f; }

// More than one active copy: their sum is scaled down by the square root of
// their active values' sum. Times one is exact, so a caller may always apply it.
inline float copySumScale (float weight) noexcept { return weight > 1.0f ? 1.0f / std::sqrt (weight) : 1.0f; }

// The processed sample crossfaded with the input by the power ramp. (Power off
// is the raw input itself, which the renderers pass through.)
inline float mixOutput (float wet, float main, float in, float mix, float outputGain, float power) noexcept
{
    return mulAdd (mulAdd (mulAdd (wet, mix, main), outputGain, -in), power, in);
}
} // namespace SORVANEL_ISA
