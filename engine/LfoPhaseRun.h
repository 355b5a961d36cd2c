#pragma once

#include "engine/InstructionSet.h"

inline namespace SORVANEL_ISA
{
// Steps an LFO phase numSamples times as advanceLfoPhase does with the same
// step (frequency * 2 pi / rate), bit for bit, writing the phase after each
// step to out; most of a run is computed in closed form rather than as a chain.
void stepLfoPhaseRun (float& phase, float step, float* out, int numSamples) noexcept;
} // namespace SORVANEL_ISA
