#pragma once

#include "engine/EngineState.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// A lane's rows along the run, from its copy's ramps (stepped here, as in the
// reference: each sample's values after its step) and the globals: its drift
// inputs, filter coefficients, level and pan. A gated lane's ramps other than
// active move only on the samples it renders, and every row is filled;
// otherwise only the groups that move are filled past sample 0. Notes which
// groups move in work.moves.
void fillLaneRows (RenderWorkspace& work, CopySmoothers& smoothers, int lane, int numSamples, double rate) noexcept;
} // namespace SORVANEL_ISA
