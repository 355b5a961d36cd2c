#pragma once

#include "engine/EngineState.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// Renders the copies along a run into the workspace's wet sum and weight: picks
// the copies that render as lanes, fills the lanes' rows from their ramps,
// gathers their state side by side, runs the passes and scatters the state
// back. The input of the run must already be in the delay line, and the main
// voice read (readMainVoice): its filters run beside the copies'.
void renderCopies (RenderWorkspace& work, EngineState& engine, int numSamples, GrainShape grain) noexcept;
} // namespace SORVANEL_ISA
