#pragma once

#include "engine/DelayLine.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// One voice's run: its delays, first grain taps and cents in; its second grain
// taps and shifted samples out.
struct VoiceRun
{
    const float* delaySamples;
    const float* first;
    float* second;
    const float* cents;
    float* shifted;
};

// The plain read, the two grain taps and their blend along a run, as
// GrainPitchShifter::read gives them sample by sample. The main voice and
// every lane go through here.
void renderGrainReads (RenderWorkspace::TapReads& reads, const float* writePosition, VoiceRun voice,
                       const DelayLine& line, int numSamples, GrainShape grain) noexcept;

// The plain reads alone, for a voice with no blend at all: only its
// delaySamples and shifted are used.
void renderPlainReads (RenderWorkspace::TapReads& reads, const float* writePosition, VoiceRun voice,
                       const DelayLine& line, int numSamples) noexcept;
} // namespace SORVANEL_ISA
