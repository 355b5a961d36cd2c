/*
 * Compares two undo snapshots: the six root values first, then each parameter value in order,
 * returning at the first difference.
 */
#include "state/StateSnapshot.h"

#include <cmath>
#include <limits>

// Distinct floats near 1 always differ by more than the double epsilon, but 1e-20f and 2e-20f,
// which are 1e-20 apart, compare equal.
bool StateSnapshot::sameNumber (float a, float b) noexcept
{
    // The tree holds each number as a double and compares two of them thus.
    return std::abs (static_cast<double> (a) - static_cast<double> (b)) < std::numeric_limits<double>::epsilon();
}

bool StateSnapshot::isEquivalentTo (const StateSnapshot& other) const noexcept
{
    const auto& a = root;
    const auto& b = other.root;
    if (a.presetName != b.presetName || a.presetIsUser != b.presetIsUser || a.presetModified != b.presetModified
        || ! sameNumber (a.windowWidth, b.windowWidth) || ! sameNumber (a.windowHeight, b.windowHeight)
        || a.windowSizeSet != b.windowSizeSet)
        return false;

    for (size_t i = 0; i < values.size(); ++i)
        if (! sameNumber (values[i], other.values[i]))
            return false;

    return true;
}
