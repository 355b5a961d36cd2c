#pragma once

#include "engine/InstructionSet.h"

#include <cmath>
#include <cstdint>
#include <cstring>

inline namespace SORVANEL_ISA
{
// Where a float lies among its neighbours: its binade (the power of two at or
// below its magnitude) and the spacing of the floats there, 2^(e-23).
struct FloatSpacing
{
    float binade = 0.0f;
    float spacing = 0.0f;
};

// The spacing at a magnitude from 2^-100 up, where it is a normal float;
// false for zero, negatives, the smallest values, infinities and NaNs.
inline bool findFloatSpacing (float magnitude, FloatSpacing& at) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &magnitude, sizeof bits);
    const auto exponentBits = bits & 0x7f800000;
    if (! (bits > 0 && exponentBits >= (27 << 23) && exponentBits != 0x7f800000))
        return false;

    std::memcpy (&at.binade, &exponentBits, sizeof at.binade);
    at.spacing = at.binade * 0x1p-23f;
    return true;
}

// A step rounded to the spacing, as adding it to any float of that binade
// moves it while the sum stays there; false on a tie, which rounds either way.
inline bool roundStepToSpacing (float step, float spacing, float& spacedStep) noexcept
{
    const auto units = step / spacing; // exact: a power-of-two scale
    const auto whole = std::floor (units);
    const auto rest = units - whole;
    spacedStep = (rest < 0.5f ? whole : whole + 1.0f) * spacing;
    return rest != 0.5f;
}
} // namespace SORVANEL_ISA
