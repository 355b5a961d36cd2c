#pragma once

#include "engine/InstructionSet.h"
#include "engine/RenderWorkspace.h"

inline namespace SORVANEL_ISA
{
// Whether a lane's LFO phases are stepped sample by sample: their steps move,
// or it renders on some samples only.
inline bool lfoPhasesStepped (const RenderWorkspace& work, int lane) noexcept
{
    return work.moves[lane].gated || work.globalRamping[engine::gHumanize];
}

// The LFO phases of the lanes whose phases are stepped, all stepped together
// so that their chains overlap, into work.values.phase. Where every lane is
// live and stepped and none is gated, the AVX2 compilation works out their
// drift as well, eight lanes in one vector, up to the sample it returns (a
// multiple of eight; 0 otherwise): from there on the phases are stored for
// each lane's drift.
int renderLfoPhases (RenderWorkspace& work, int numSamples, int liveLanes, float sampleRate) noexcept;
} // namespace SORVANEL_ISA
