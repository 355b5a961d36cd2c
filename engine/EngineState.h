#pragma once

#include "engine/DelayLine.h"
#include "engine/EngineConstants.h"
#include "engine/LinearSmoother.h"
#include "engine/VoiceDspState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <type_traits>

// Indexed by engine::GlobalSmoother.
using GlobalSmoothers = std::array<LinearSmoother, engine::kNumGlobalSmoothers>;

// Ten arrays of eight: indexed by engine::CopySmoother, then by copy.
using CopySmoothers = std::array<std::array<LinearSmoother, engine::kNumCopies>, engine::kNumCopySmoothers>;

// The engine state that a renderer reads and advances, and nothing else of the
// processor: references to the processor's members, which own it. The
// read-only form is what tests and diagnostics may look at.
template <bool ReadOnly>
struct EngineStateRefs
{
    template <typename T>
    using Ref = std::conditional_t<ReadOnly, const T&, T&>;

    const double& sampleRate;
    Ref<DelayLine> delayLine;
    Ref<VoiceDspState> mainState;
    Ref<std::array<VoiceDspState, engine::kNumCopies>> copyStates;
    Ref<GlobalSmoothers> globalSmoothers;
    Ref<CopySmoothers> copySmoothers;
    const std::array<float, engine::kNumCopies>& lfoPhaseOffsets;
};

using EngineState = EngineStateRefs<false>;
using EngineStateView = EngineStateRefs<true>;
