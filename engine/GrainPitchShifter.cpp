#include "engine/GrainPitchShifter.h"

#include "engine/DspFunctions.h"

#include <cmath>

GrainPitchShifter::GrainPitchShifter (const DelayLine& line, float grainLengthSamples, float grainOffsetSamples) noexcept
    : delayLine (line), grainLength (grainLengthSamples), grainOffset (grainOffsetSamples)
{
}

float grainLengthSamples (double sampleRate) noexcept
{
    return std::max (static_cast<float> (sampleRate) * engine::kGrainSeconds, engine::kMinGrainSamples);
}

float grainOffsetSamples (double sampleRate) noexcept
{
    return static_cast<float> (sampleRate) * engine::kGrainOffsetSeconds;
}

float grainBlend (float cents) noexcept
{
    const auto k = std::clamp ((std::abs (cents) - 0.1f) / 0.9f, 0.0f, 1.0f);
    return k * k * (3.0f - 2.0f * k);
}

float GrainPitchShifter::read (VoiceDspState& state, float delaySamples, float cents) const noexcept
{
    const auto plain = delayLine.readDelayed (delaySamples);
    const auto ratio = std::pow (2.0f, cents / 1200.0f);

    if (! state.grainStarted)
    {
        state.grainPhase = 0.0f;
        state.grainStarted = true;
    }

    const auto p1 = wrapPosition ((1.0f - ratio) + state.grainPhase, grainLength);
    state.grainPhase = p1;
    const auto p2 = wrapPosition (0.5f * grainLength + p1, grainLength);

    const auto tapDelay = delaySamples + grainOffset;
    const auto tap1 = delayLine.readDelayed (tapDelay + p1);
    const auto tap2 = delayLine.readDelayed (tapDelay + p2);

    const auto w1 = triangleWindow (p1, grainLength);
    const auto w2 = triangleWindow (p2, grainLength);
    const auto grain = (w1 * tap1 + w2 * tap2) / std::max (w1 + w2, 0.0001f);

    const auto blend = grainBlend (cents);
    return plain + blend * (grain - plain);
}
