#pragma once

#include "engine/InstructionSet.h"

#include <cmath>
#include <type_traits>

inline namespace SORVANEL_ISA
{
// a * b + c, rounded once where the compilation has fused multiply-add (the
// AVX2 runs with GCC and clang) and twice elsewhere. Written out where the
// runs fuse, so that every loop computing a formula rounds it the same way:
// the compilers are told not to fuse on their own.
template <typename Float>
inline Float mulAdd (Float a, Float b, Float c) noexcept
{
    static_assert (std::is_floating_point_v<Float>);
#if defined(__FMA__)
    return std::fma (a, b, c);
#else
    return a * b + c;
#endif
}
} // namespace SORVANEL_ISA
