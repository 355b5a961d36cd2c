#pragma once

#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// Each lane's LFO phases, then its drift, delay and pitch ratio along the run,
// into the workspace's values. Advances the lanes' LFO phases.
void renderCopyDrift (RenderWorkspace& work, int numSamples, int liveLanes, float sampleRate) noexcept;
} // namespace SORVANEL_ISA
