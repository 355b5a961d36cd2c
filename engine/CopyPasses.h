#pragma once

#include "engine/DelayLine.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"
#include "engine/VoiceDspState.h"

inline namespace SORVANEL_ISA
{
// Renders the lanes' copies along a run, from their rows and gathered state to
// the wet sum: LFO phases, drift, grain phases, reads, then filters, level and
// pan summed in copy order. Advances the lanes' state. Steady runs (no ramp
// moves) have every lane rendering on every sample with the rows' sample 0.
// The main voice's filters run in the filter pass too, on the workspace's
// mainRun, advancing mainState.
void renderCopyPasses (RenderWorkspace& work, const DelayLine& line, int numSamples, int liveLanes, bool steady,
                       GrainShape grain, float sampleRate, VoiceDspState& mainState) noexcept;
} // namespace SORVANEL_ISA
