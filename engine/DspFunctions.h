#pragma once

#include "engine/BranchFree.h"
#include "engine/EngineConstants.h"
#include "engine/InstructionSet.h"
#include "engine/MulAdd.h"

#include <algorithm>
#include <cmath>

// Small per-sample building blocks; all single precision except the rate.
// Those the fast renderer runs in vectorised loops are written branch-free;
// those it also takes eight samples at a time under automation are templates
// on the number type, float or, in the AVX2 compilation, Floats8.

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

template <typename F>
inline F highPassCoefficient (double sampleRate, F cutoff) noexcept
{
    const auto f = clampedTo (cutoff, engine::kMinCutoffHz, engine::kMaxCutoffHz);
    const auto rc = 1.0f / (f * engine::kTwoPi);
    const auto dt = 1.0f / static_cast<float> (sampleRate);
    return clampedTo (rc / (rc + dt), 0.0005f, 0.9995f);
}

inline float lowPassCoefficient (double sampleRate, float cutoff) noexcept
{
    const auto f = std::clamp (cutoff, engine::kMinCutoffHz, engine::kMaxCutoffHz);
    return std::clamp (1.0f - std::exp (-engine::kTwoPi * f / static_cast<float> (sampleRate)), 0.0005f, 0.99f);
}

// Radians per sample of an LFO at this frequency.
template <typename F>
inline F lfoStep (F frequency, double sampleRate) noexcept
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

// One-pole high-pass: y = a (previous y + x - previous x). For one lane
// (float) or eight side by side (Floats8), as the low-pass below.
template <typename F>
inline F highPassStep (F a, F x, F& previousOutput, F& previousInput) noexcept
{
    const auto y = a * (previousOutput + x - previousInput);
    previousOutput = y;
    previousInput = x;
    return y;
}

// One-pole low-pass: the state moves by b of the way towards x.
template <typename F>
inline F lowPassStep (F b, F x, F& state) noexcept
{
    state = state + (x - state) * b;
    return state;
}

template <typename F>
inline F distanceGain (F metres) noexcept
{
    return 1.0f / (1.0f + atLeast (metres, 0.0f));
}

template <typename F>
struct PanGainsOf
{
    F left;
    F right;
};

using PanGains = PanGainsOf<float>;

// Equal-power law: -1 is full left, 1 full right.
inline PanGains panGains (float pan) noexcept
{
    const auto angle = (std::clamp (pan, -1.0f, 1.0f) + 1.0f) * engine::kHalfPi * 0.5f;
    return { std::cos (angle), std::sin (angle) };
}

// The fast renderer's pan law: panGains' cosine and sine as series about the
// middle of the quarter turn, within a rounding or two of the library's, and
// branch-free, so that a run of moving pans is worked out eight samples at a
// time. Its every path takes this one, so a pan's gains do not depend on how
// they were reached.
//
// Of a pan already within [-1, 1], as copyPan gives (clamping it again would
// change nothing, not even a NaN that came through the first clamp).
template <typename F>
inline PanGainsOf<F> polynomialPanGainsInRange (F pan) noexcept
{
    // (pan + 1) pi / 4 is pi / 4 + x.
    const auto x = pan * (engine::kHalfPi * 0.5f);
    const auto x2 = x * x;
    const auto sine = x * mulAdd (x2, mulAdd (x2, mulAdd (x2, mulAdd (x2, 1.0f / 362880.0f, -1.0f / 5040.0f), 1.0f / 120.0f), -1.0f / 6.0f), 1.0f);
    const auto cosine = mulAdd (x2, mulAdd (x2, mulAdd (x2, mulAdd (x2, mulAdd (x2, -1.0f / 3628800.0f, 1.0f / 40320.0f), -1.0f / 720.0f), 1.0f / 24.0f), -0.5f), 1.0f);
    constexpr auto kRootHalf = 0.70710678f;
    return { (cosine - sine) * kRootHalf, (cosine + sine) * kRootHalf };
}

template <typename F>
inline PanGainsOf<F> polynomialPanGains (F pan) noexcept
{
    return polynomialPanGainsInRange (clampedTo (pan, -1.0f, 1.0f));
}

// p * 2^whole for a whole number `whole`, by its exponent bits.
inline float timesPowerOfTwo (float p, float whole) noexcept
{
    const auto bits = floatBits (p) + static_cast<std::int32_t> (whole) * (1 << 23);
    float out;
    std::memcpy (&out, &bits, sizeof out);
    return out;
}

// 2^x for |x| up to about 126, branch-free: the whole power by the exponent
// bits, the rest by its series on [-1/2, 1/2], within a rounding or two.
template <typename F>
inline F exp2Polynomial (F x) noexcept
{
    // Adding and taking away 1.5 * 2^23 rounds to the nearest whole number.
    constexpr float kRound = 12582912.0f;
    const auto whole = (x + kRound) - kRound;
    const auto f = x - whole;
    // ln(2)^k / k!
    const auto p = mulAdd (f, mulAdd (f, mulAdd (f, mulAdd (f, mulAdd (f, mulAdd (f, mulAdd (f, 1.5252734e-5f, 1.5403530e-4f), 1.3333558e-3f), 9.6181291e-3f), 5.5504109e-2f), 2.4022651e-1f), 6.9314718e-1f), 1.0f);
    return timesPowerOfTwo (p, whole);
}

// The fast renderer's copies' level and both voices' low-pass coefficient:
// decibelsToGain and lowPassCoefficient as polynomials, within a rounding or
// two, so that moving ones are worked out eight samples at a time; every path
// takes these, so a value does not depend on how it was reached. The level
// covers the parameter's range (down to -48 dB).
template <typename F>
inline F polynomialDecibelGain (F decibels) noexcept
{
    constexpr auto kLog2TenOver20 = 0.16609640f;
    return exp2Polynomial (decibels * kLog2TenOver20);
}

// The low-pass coefficient is 1 - e^-x of this x (held to 20: past it the
// coefficient is at its ceiling whatever e^-x is).
template <typename F>
inline F lowPassExponent (double sampleRate, F f) noexcept
{
    return atMost (engine::kTwoPi * f / static_cast<float> (sampleRate), 20.0f);
}

// 1 - e^-x by its own series, taken below x = 1/2, where taking e^-x from one
// would cancel; and from e^-x at and above.
template <typename F>
inline F lowPassSeries (F x) noexcept
{
    return x * mulAdd (x, mulAdd (x, mulAdd (x, mulAdd (x, mulAdd (x, mulAdd (x, mulAdd (x, -1.0f / 40320.0f, 1.0f / 5040.0f), -1.0f / 720.0f), 1.0f / 120.0f), -1.0f / 24.0f), 1.0f / 6.0f), -0.5f), 1.0f);
}

template <typename F>
inline F lowPassComplement (F x) noexcept
{
    constexpr auto kLog2E = 1.4426950f;
    return 1.0f - exp2Polynomial (-x * kLog2E);
}

template <typename F>
inline F heldLowPassCoefficient (F coefficient) noexcept
{
    return clampedTo (coefficient, 0.0005f, 0.99f);
}

// Of a cutoff within [kMinCutoffHz, kMaxCutoffHz], as every darkened cutoff
// is: lowPassCoefficient's clamp of the cutoff would change nothing.
template <typename F>
inline F polynomialLowPassCoefficientInRange (double sampleRate, F f) noexcept
{
    const auto x = lowPassExponent (sampleRate, f);
    return heldLowPassCoefficient (whereNegative (x - 0.5f, lowPassSeries (x), lowPassComplement (x)));
}
} // namespace SORVANEL_ISA
