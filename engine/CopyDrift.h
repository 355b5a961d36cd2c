#pragma once

#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// The lanes' LFO phases, then each lane's drift, delay and pitch ratio along
// the run, into the workspace's values. Advances the lanes' LFO phases.
void renderCopyDrift (RenderWorkspace& work, int numSamples, int liveLanes, bool steady, float sampleRate) noexcept;
} // namespace SORVANEL_ISA
