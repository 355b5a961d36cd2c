#pragma once

#include "engine/ParameterLayout.h"
#include "state/FullState.h"

#include <array>
#include <utility>

// The full state as the undo history holds it: every parameter's plain value
// as the parameter holds it, in the order of the container's tree, and the
// six root values. About half a kilobyte, where the tree it stands for takes
// some 33 KB of heap. LiveState captures it and makes it live again through
// the same whole-state apply as a tree.
struct StateSnapshot
{
    using Values = std::array<float, kNumParameters>;

    // No default: a snapshot is always some state, and {} stays an empty
    // tree where a call takes either form.
    StateSnapshot (const Values& parameterValues, FullState::RootValues rootValues)
        : values (parameterValues), root (std::move (rootValues))
    {
    }

    Values values;
    FullState::RootValues root;

    // The full-state trees' own rule, so that a step is recorded, and found
    // already live, exactly when the trees would have been: same preset
    // name, same flags, and each number within the framework's double
    // epsilon of the other (NaN never equal to anything).
    bool isEquivalentTo (const StateSnapshot& other) const noexcept;

    static bool sameNumber (float a, float b) noexcept;
};
