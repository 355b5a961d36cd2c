#pragma once

#include "engine/DelayLine.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"
#include "engine/VoiceDspState.h"

inline namespace SORVANEL_ISA
{
// Renders the lanes' copies along a run, from their rows and gathered state to
// the wet sum: LFO phases, drift, grain phases, reads, then filters, level and
// pan summed in copy order. Advances the lanes' state. Each pass reads a
// lane's rows along the run only where the lane's moves say they move (the
// rows' sample 0 otherwise), and its running row only where it is gated.
// The main voice's filters run in the filter pass too, on the workspace's
// mainRun, advancing mainState.
void renderCopyPasses (RenderWorkspace& work, const DelayLine& line, int numSamples, int liveLanes, GrainShape grain,
                       float sampleRate, VoiceDspState& mainState) noexcept;
} // namespace SORVANEL_ISA
