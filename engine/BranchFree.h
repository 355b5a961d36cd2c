#pragma once

#include "engine/InstructionSet.h"

#include <cstdint>
#include <cstring>

// Selects, clamps and wraps without a float comparison. Compilers turn a float
// comparison into a branch (it may raise a flag) and then cannot vectorise the
// loop around it; these work on the bit patterns instead. For finite inputs
// they give exactly what std::clamp, std::max and one wrap step give.

inline namespace SORVANEL_ISA
{
inline std::int32_t floatBits (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// mask is all ones (take ifSet) or all zeros (take otherwise).
inline float choose (std::int32_t mask, float ifSet, float otherwise) noexcept
{
    const auto r = (floatBits (ifSet) & mask) | (floatBits (otherwise) & ~mask);
    float out;
    std::memcpy (&out, &r, sizeof out);
    return out;
}

// By the sign bit, so -0 counts as negative.
inline float whereNegative (float test, float ifNegative, float otherwise) noexcept
{
    const auto sign = static_cast<std::uint32_t> (floatBits (test)) >> 31;
    return choose (-static_cast<std::int32_t> (sign), ifNegative, otherwise);
}

inline float atLeast (float x, float floor) noexcept { return whereNegative (x - floor, floor, x); }
inline float atMost (float x, float ceiling) noexcept { return whereNegative (ceiling - x, ceiling, x); }
inline float clampedTo (float x, float floor, float ceiling) noexcept { return atMost (atLeast (x, floor), ceiling); }

// wrapPosition for positions less than one length out of range; for one
// position (float) or eight (Floats8).
template <typename F>
inline F wrapOnce (F position, float length) noexcept
{
    position = whereNegative (position, position + length, position);
    const auto down = position - length;
    return whereNegative (down, position, down);
}
} // namespace SORVANEL_ISA
