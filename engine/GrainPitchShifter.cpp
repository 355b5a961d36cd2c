/*
 * Reads a voice's sample from the shared delay line and, as the shift in cents grows, blends in
 * two grain taps half a grain apart, crossfaded by triangle windows. The grain phase kept in the
 * voice's state carries the taps from one call to the next.
 */
#include "engine/GrainPitchShifter.h"

#include "engine/DspFunctions.h"
#include "engine/VoiceFormulas.h"

GrainPitchShifter::GrainPitchShifter (const DelayLine& line, float grainLengthSamples, float grainOffsetSamples) noexcept
    : delayLine (line), grainLength (grainLengthSamples), grainOffset (grainOffsetSamples)
{
}

float grainLengthSamples (double sampleRate) noexcept
{
    // At 44100 Hz this is 1543.5 samples; below about 7314 Hz the 256-sample floor holds.
    return std::max (static_cast<float> (sampleRate) * engine::kGrainSeconds, engine::kMinGrainSamples);
}

float grainOffsetSamples (double sampleRate) noexcept
{
    return static_cast<float> (sampleRate) * engine::kGrainOffsetSeconds;
}

float GrainPitchShifter::read (VoiceDspState& state, float delaySamples, float cents) const noexcept
{
    const auto plain = delayLine.readDelayed (delaySamples);
    const auto ratio = pitchRatio (cents);

    if (! state.grainStarted)
    {
        state.grainPhase = 0.0f;
        state.grainStarted = true;
    }

    // The phase moves by 1 - ratio each sample, so a ratio of 1 leaves the taps' delay fixed.
    const auto p1 = wrapPosition ((1.0f - ratio) + state.grainPhase, grainLength);
    state.grainPhase = p1;
    const auto p2 = wrapPosition (0.5f * grainLength + p1, grainLength);

    const auto tapDelay = delaySamples + grainOffset;
    const auto tap1 = delayLine.readDelayed (tapDelay + p1);
    const auto tap2 = delayLine.readDelayed (tapDelay + p2);
    const auto grain = grainCrossfade (triangleWindow (p1, grainLength), tap1, triangleWindow (p2, grainLength), tap2);

    // A blend of 0 gives the plain read and 1 gives the grains alone.
    return plain + grainBlend (cents) * (grain - plain);
}
