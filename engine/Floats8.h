#pragma once

#include "engine/InstructionSet.h"

#if defined(__AVX2__)
 #include <immintrin.h>

inline namespace SORVANEL_ISA
{
// Eight floats in one AVX2 vector, for the formulas written as templates
// (VoiceFormulas.h, DspFunctions.h): each operation rounds exactly as the
// scalar one does, and the selects take the sign bit as whereNegative does,
// so eight samples computed this way are bit for bit the scalar values. Where
// GCC vectorises those formulas on its own, each select costs five
// instructions; here it is two.
struct Floats8
{
    __m256 v;

    Floats8() noexcept = default;
    // Implicit, so that the formulas' float constants broadcast.
    Floats8 (float x) noexcept : v (_mm256_set1_ps (x)) {}
    explicit Floats8 (__m256 x) noexcept : v (x) {}

    static Floats8 load (const float* p) noexcept { return Floats8 (_mm256_loadu_ps (p)); }
    void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
};

inline Floats8 operator+ (Floats8 a, Floats8 b) noexcept { return Floats8 (_mm256_add_ps (a.v, b.v)); }
inline Floats8 operator- (Floats8 a, Floats8 b) noexcept { return Floats8 (_mm256_sub_ps (a.v, b.v)); }
inline Floats8 operator* (Floats8 a, Floats8 b) noexcept { return Floats8 (_mm256_mul_ps (a.v, b.v)); }
inline Floats8 operator/ (Floats8 a, Floats8 b) noexcept { return Floats8 (_mm256_div_ps (a.v, b.v)); }
inline Floats8 operator- (Floats8 a) noexcept { return Floats8 (_mm256_xor_ps (a.v, _mm256_set1_ps (-0.0f))); }

// The sign bit cleared, as std::abs does.
inline Floats8 abs (Floats8 a) noexcept { return Floats8 (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v)); }

inline Floats8 mulAdd (Floats8 a, Floats8 b, Floats8 c) noexcept
{
 #if defined(__FMA__)
    return Floats8 (_mm256_fmadd_ps (a.v, b.v, c.v));
 #else
    return a * b + c;
 #endif
}

inline Floats8 whereNegative (Floats8 test, Floats8 ifNegative, Floats8 otherwise) noexcept
{
    return Floats8 (_mm256_blendv_ps (otherwise.v, ifNegative.v, test.v));
}

inline Floats8 atLeast (Floats8 x, float floor) noexcept { return whereNegative (x - floor, floor, x); }
inline Floats8 atMost (Floats8 x, float ceiling) noexcept { return whereNegative (Floats8 (ceiling) - x, ceiling, x); }
inline Floats8 clampedTo (Floats8 x, float floor, float ceiling) noexcept { return atMost (atLeast (x, floor), ceiling); }

// p * 2^whole for a whole number `whole`, by its exponent bits.
inline Floats8 timesPowerOfTwo (Floats8 p, Floats8 whole) noexcept
{
    const auto exponent = _mm256_slli_epi32 (_mm256_cvttps_epi32 (whole.v), 23);
    return Floats8 (_mm256_castsi256_ps (_mm256_add_epi32 (_mm256_castps_si256 (p.v), exponent)));
}

// Bit by bit, so that the sign bits gather where any and where both are set.
inline Floats8 signsOfEither (Floats8 a, Floats8 b) noexcept { return Floats8 (_mm256_or_ps (a.v, b.v)); }
inline Floats8 signsOfBoth (Floats8 a, Floats8 b) noexcept { return Floats8 (_mm256_and_ps (a.v, b.v)); }

// Which of the eight are negative, by sign bit, one bit each.
inline int negativeMask (Floats8 x) noexcept { return _mm256_movemask_ps (x.v); }

// Calls body (j) for j = 0, 8, 16, ... along a row of numSamples, the last
// eight ending at numSamples (so overlapping the ones before where eight does
// not divide it): for a body that writes at j what it reads at j only, and
// never in place.
// Returns the samples it covered: all of them, or none below eight.
template <typename Body>
inline int eachEight (int numSamples, Body&& body) noexcept
{
    if (numSamples < 8)
        return 0;
    const auto last = numSamples - 8;
    for (int j = 0; j <= last; j += 8)
        body (j);
    if (numSamples % 8 != 0)
        body (numSamples - 8);
    return numSamples;
}
} // namespace SORVANEL_ISA
#endif
