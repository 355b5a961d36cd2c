#pragma once

#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"
#include "engine/VoiceDspState.h"

inline namespace SORVANEL_ISA
{
// The lanes' high-pass then low-pass in place of their shifted samples, then
// level and pan summed in copy order into the wet sum. The main voice's
// filters run beside the lanes', on the workspace's mainRun, advancing
// mainState. Each lane's coefficients and gains are read along the run only
// where they move.
void renderCopyFiltersAndSum (RenderWorkspace& work, int numSamples, int liveLanes, VoiceDspState& mainState) noexcept;

// The main voice's filters on a run without copies.
void filterMainVoiceAlone (RenderWorkspace& work, int numSamples, VoiceDspState& mainState) noexcept;
} // namespace SORVANEL_ISA
