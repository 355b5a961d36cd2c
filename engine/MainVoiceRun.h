#pragma once

#include "engine/EngineState.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// Renders the main voice along a run into the workspace's mainLeft and
// mainRight, from the run's globals, and advances its state. The input of the
// run must already be in the delay line.
void renderMainVoice (RenderWorkspace& work, EngineState& engine, int numSamples, GrainShape grain) noexcept;
} // namespace SORVANEL_ISA
