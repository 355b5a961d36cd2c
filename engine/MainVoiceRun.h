#pragma once

#include "engine/EngineState.h"
#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// The main voice along a run, in three steps: its reads into the workspace's
// mainRun (the shifted samples, and the coefficients of every sample where its
// ramps move) from the run's globals, advancing its grain phase; its filters,
// which the copies' filter pass runs beside theirs (CopyPasses); then its
// level, distance and pan into mainLeft and mainRight. The input of the run
// must already be in the delay line.
void readMainVoice (RenderWorkspace& work, EngineState& engine, int numSamples, GrainShape grain) noexcept;
void placeMainVoice (RenderWorkspace& work, int numSamples) noexcept;
} // namespace SORVANEL_ISA
