#pragma once

#include "engine/BranchFree.h"
#include "engine/EngineConstants.h"
#include "engine/InstructionSet.h"

#include <algorithm>
#include <cmath>

// Small per-sample building blocks; all single precision except the rate.
// Those the fast renderer runs in vectorised loops are written branch-free.

inline namespace SORVANEL_ISA
{
inline float wrapPosition (float position, float length) noexcept
{
    while (position < 0.0f)
        position += length;
    while (position >= length)
        position -= length;
    return position;
}

inline float triangleWindow (float position, float length) noexcept
{
    const auto u = clampedTo (position / atLeast (length, 1.0f), 0.0f, 1.0f);
    return atLeast (1.0f - std::abs (2.0f * u - 1.0f), 0.0f);
}

inline float highPassCoefficient (double sampleRate, float cutoff) noexcept
{
    const auto f = std::clamp (cutoff, engine::kMinCutoffHz, engine::kMaxCutoffHz);
    const auto rc = 1.0f / (f * engine::kTwoPi);
    const auto dt = 1.0f / static_cast<float> (sampleRate);
    return std::clamp (rc / (rc + dt), 0.0005f, 0.9995f);
}

inline float lowPassCoefficient (double sampleRate, float cutoff) noexcept
{
    const auto f = std::clamp (cutoff, engine::kMinCutoffHz, engine::kMaxCutoffHz);
    return std::clamp (1.0f - std::exp (-engine::kTwoPi * f / static_cast<float> (sampleRate)), 0.0005f, 0.99f);
}

// Radians per sample of an LFO at this frequency.
inline float lfoStep (float frequency, double sampleRate) noexcept
{
    return frequency * engine::kTwoPi / static_cast<float> (sampleRate);
}

// One step of an LFO phase; it wraps once at most.
inline float steppedLfoPhase (float phase, float step) noexcept
{
    phase = phase + step;
    if (phase >= engine::kTwoPi)
        phase -= engine::kTwoPi;
    return phase;
}

inline void advanceLfoPhase (float& phase, float frequency, double sampleRate) noexcept
{
    phase = steppedLfoPhase (phase, lfoStep (frequency, sampleRate));
}

// One-pole high-pass: y = a (previous y + x - previous x).
inline float highPassStep (float a, float x, float& previousOutput, float& previousInput) noexcept
{
    const auto y = a * (previousOutput + x - previousInput);
    previousOutput = y;
    previousInput = x;
    return y;
}

// One-pole low-pass: the state moves by b of the way towards x.
inline float lowPassStep (float b, float x, float& state) noexcept
{
    state = state + (x - state) * b;
    return state;
}

inline float distanceGain (float metres) noexcept
{
    return 1.0f / (1.0f + std::max (metres, 0.0f));
}

struct PanGains
{
    float left;
    float right;
};

// Equal-power law: -1 is full left, 1 full right.
inline PanGains panGains (float pan) noexcept
{
    const auto angle = (std::clamp (pan, -1.0f, 1.0f) + 1.0f) * engine::kHalfPi * 0.5f;
    return { std::cos (angle), std::sin (angle) };
}
} // namespace SORVANEL_ISA
