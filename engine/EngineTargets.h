#pragma once

#include "engine/EngineConstants.h"
#include "engine/ParameterCache.h"

#include <array>

// The value every smoother moves towards, read from the parameters at once.
struct EngineTargets
{
    std::array<float, engine::kNumGlobalSmoothers> global {};
    std::array<std::array<float, engine::kNumCopies>, engine::kNumCopySmoothers> copy {};

    static EngineTargets read (const ParameterCache& parameters) noexcept;
};
