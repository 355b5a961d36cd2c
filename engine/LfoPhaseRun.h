#pragma once

#include "engine/InstructionSet.h"

inline namespace SORVANEL_ISA
{
// Steps an LFO phase numSamples times as advanceLfoPhase does with the same
// step (frequency * 2 pi / rate), bit for bit, writing the phase after each
// step to out; most of a run is computed in closed form rather than as a chain.
void stepLfoPhaseRun (float& phase, float step, float* out, int numSamples) noexcept;

// Whether the whole run from this phase has the closed form: then the phase
// after step j (from 0) is closedFormPhase (phase, spacedStep, j).
bool lfoPhaseRunIsClosedForm (float phase, float step, int numSamples, float& spacedStep) noexcept;

inline float closedFormPhase (float start, float spacedStep, int j) noexcept
{
    return start + static_cast<float> (j + 1) * spacedStep;
}
} // namespace SORVANEL_ISA
