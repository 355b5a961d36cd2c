#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Whole pixels and sizes round halves away from zero; JUCE 7's roundToInt
// rounds them to even, which would move layouts by a pixel.
inline int roundHalfAway (float value) noexcept { return static_cast<int> (std::lround (value)); }
inline int roundHalfAway (double value) noexcept { return static_cast<int> (std::lround (value)); }

// A rectangle in whole pixels: its position and its size each rounded alike.
inline juce::Rectangle<int> roundedBounds (float x, float y, float w, float h) noexcept
{
    return { roundHalfAway (x), roundHalfAway (y), roundHalfAway (w), roundHalfAway (h) };
}

inline juce::Rectangle<int> roundedBounds (juce::Rectangle<float> r) noexcept
{
    return roundedBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

// A value to the given number of decimals, halves away from zero, keeping
// the sign of a zero result (-0.3 to no decimals gives -0). Values arrive as
// binary fractions (1.45 is held as 1.4499...), so one within a hair of a
// half counts as the half.
inline double roundDecimalsHalfAway (double value, int decimals) noexcept
{
    const auto scale = std::pow (10.0, decimals);
    const auto scaled = std::abs (value * scale);
    const auto half = std::floor (scaled) + 0.5;
    const auto isHalf = std::abs (scaled - half) <= 1.0e-9 * (scaled > 1.0 ? scaled : 1.0);
    const auto rounded = isHalf ? half + 0.5 : std::round (scaled);
    return std::copysign (rounded / scale, value);
}
