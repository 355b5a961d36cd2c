#pragma once

#include <cmath>

// Whole pixels and sizes round halves away from zero; JUCE 7's roundToInt
// rounds them to even, which would move layouts by a pixel.
inline int roundHalfAway (float value) noexcept { return static_cast<int> (std::lround (value)); }
inline int roundHalfAway (double value) noexcept { return static_cast<int> (std::lround (value)); }
