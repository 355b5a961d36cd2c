#pragma once

#include "engine/EngineConstants.h"

#include <algorithm>
#include <cmath>

// Small per-sample building blocks; all single precision except the rate.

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
    const auto u = std::clamp (position / std::max (length, 1.0f), 0.0f, 1.0f);
    return std::max (0.0f, 1.0f - std::abs (2.0f * u - 1.0f));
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

inline void advanceLfoPhase (float& phase, float frequency, double sampleRate) noexcept
{
    phase = phase + frequency * engine::kTwoPi / static_cast<float> (sampleRate);
    if (phase >= engine::kTwoPi)
        phase -= engine::kTwoPi;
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
