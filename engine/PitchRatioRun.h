#pragma once

#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// A lane's pitch ratios, 2^(cents / 1200), along the run from its cents
// (work.values.cents) into work.values.ratio: exact where its interval glides
// (unless steady: lanes.exactRatio), otherwise continued from its anchor's
// ratio. Steady: the lane's drift inputs stand.
void renderPitchRatios (RenderWorkspace& work, int lane, int numSamples, bool steady) noexcept;

// A steady lane's pitch ratios one sample at a time; unclamped where no cents
// of the run can reach the clamp.
void renderSteadyPitchRatios (RenderWorkspace& work, int lane, int numSamples, bool clamped) noexcept;
} // namespace SORVANEL_ISA
