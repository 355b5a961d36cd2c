#include "engine/PitchRatioRun.h"

#include "engine/Floats8.h"
#include "engine/MulAdd.h"
#include "engine/VectorLoop.h"

#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;

constexpr float kLn2f = 0.69314718f;

// 2^x in double precision for |x| up to a few hundred, branch-free so that a
// run of them is worked out several samples at a time: the whole power by the
// exponent bits, the rest by its series on [-1/2, 1/2], far within a float's
// rounding, so that as a float it is the library's but where a value falls
// within about 1e-16 of a float's rounding boundary.
inline double exp2InDouble (double x) noexcept
{
    // Adding and taking away 1.5 * 2^52 rounds to the nearest whole number,
    // which the sum's low bits then hold.
    constexpr double kRound = 6755399441055744.0;
    const auto shifted = x + kRound;
    const auto whole = shifted - kRound;
    const auto f = (x - whole) * 0.69314718055994531;
    // Written out: as a loop over the terms, GCC leaves this one scalar.
    auto p = mulAdd (1.0 / 6227020800.0, f, 1.0 / 479001600.0);
    p = mulAdd (p, f, 1.0 / 39916800.0);
    p = mulAdd (p, f, 1.0 / 3628800.0);
    p = mulAdd (p, f, 1.0 / 362880.0);
    p = mulAdd (p, f, 1.0 / 40320.0);
    p = mulAdd (p, f, 1.0 / 5040.0);
    p = mulAdd (p, f, 1.0 / 720.0);
    p = mulAdd (p, f, 1.0 / 120.0);
    p = mulAdd (p, f, 1.0 / 24.0);
    p = mulAdd (p, f, 1.0 / 6.0);
    p = mulAdd (p, f, 0.5);
    p = mulAdd (p, f, 1.0);
    p = mulAdd (p, f, 1.0);
    std::int64_t shiftedBits, bits;
    std::memcpy (&shiftedBits, &shifted, sizeof shiftedBits);
    std::memcpy (&bits, &p, sizeof bits);
    std::int64_t roundBits;
    std::memcpy (&roundBits, &kRound, sizeof roundBits);
    bits += (shiftedBits - roundBits) * (std::int64_t { 1 } << 52);
    double out;
    std::memcpy (&out, &bits, sizeof out);
    return out;
}

// The pitch ratio at these octaves, continued from the anchor's ratio (a high
// and a low float, at anchorExponent octaves) by e^t - 1 for the small step t.
template <typename F>
inline F continuedRatio (F octaves, float anchorExponent, float ratioHigh, float ratioLow) noexcept
{
    const auto t = (octaves - anchorExponent) * kLn2f;
    const auto e = t * mulAdd (t, mulAdd (t, mulAdd (t, 1.0f / 24.0f, 1.0f / 6.0f), 0.5f), 1.0f);
    return ratioHigh + mulAdd (ratioHigh, e, ratioLow);
}

// 2^(cents / 1200) of a lane along the run, continued from the anchor's: the
// anchor's ratio as a high and a low float, times e^t - 1 for the small step t
// from its exponent. It rounds as the library's power does but for about one
// sample in 1500, as often as the same continued in double precision did.
// Unclamped where no cents of the run can reach the clamp.
template <bool Steady, bool Clamped = true>
inline void renderRatios (RenderWorkspace& work, int lane, int first, int numSamples) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto& lanes = work.lanes;
    const auto* cents = work.values.cents[l];
    auto* ratio = work.values.ratio[l];
    if (! Steady && lanes.exactRatio[l])
    {
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = first; j < numSamples; ++j)
            ratio[j] = static_cast<float> (exp2InDouble (static_cast<double> (shiftOctaves (cents[j]))));
        return;
    }

    const auto anchorExponent = lanes.anchorExponent[l];
    const auto ratioHigh = static_cast<float> (lanes.anchorRatio[l]);
    const auto ratioLow = static_cast<float> (lanes.anchorRatio[l] - static_cast<double> (ratioHigh));
    for (int j = first; j < numSamples; ++j)
        ratio[j] = continuedRatio (Clamped ? shiftOctaves (cents[j]) : cents[j] / 1200.0f, anchorExponent, ratioHigh,
                                   ratioLow);
}

#if defined(__AVX2__)
namespace eightWide
{
// As mulAdd, on four doubles: fused where the compilation fuses.
inline __m256d mulAdd (__m256d a, __m256d b, __m256d c) noexcept
{
 #if defined(__FMA__)
    return _mm256_fmadd_pd (a, b, c);
 #else
    return _mm256_add_pd (_mm256_mul_pd (a, b), c);
 #endif
}

// exp2InDouble of eight values, the two halves side by side so that they
// share the series' constants.
SORVANEL_ALWAYS_INLINE __m256 exp2InDouble (__m256 x8) noexcept
{
    constexpr double kRound = 6755399441055744.0;
    const auto round = _mm256_set1_pd (kRound);
    const __m256d x[2] = { _mm256_cvtps_pd (_mm256_castps256_ps128 (x8)),
                           _mm256_cvtps_pd (_mm256_extractf128_ps (x8, 1)) };
    __m256d shifted[2], f[2], p[2];
    for (int h = 0; h < 2; ++h)
    {
        shifted[h] = _mm256_add_pd (x[h], round);
        const auto whole = _mm256_sub_pd (shifted[h], round);
        f[h] = _mm256_mul_pd (_mm256_sub_pd (x[h], whole), _mm256_set1_pd (0.69314718055994531));
        p[h] = mulAdd (_mm256_set1_pd (1.0 / 6227020800.0), f[h], _mm256_set1_pd (1.0 / 479001600.0));
    }
    constexpr double kTerms[] = { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                                  1.0 / 5040.0,     1.0 / 720.0,     1.0 / 120.0,    1.0 / 24.0,
                                  1.0 / 6.0,        0.5,             1.0,            1.0 };
    for (const auto term : kTerms)
    {
        const auto c = _mm256_set1_pd (term);
        p[0] = mulAdd (p[0], f[0], c);
        p[1] = mulAdd (p[1], f[1], c);
    }
    __m128 out[2];
    for (int h = 0; h < 2; ++h)
    {
        const auto wholeBits = _mm256_sub_epi64 (_mm256_castpd_si256 (shifted[h]), _mm256_castpd_si256 (round));
        const auto power = _mm256_slli_epi64 (wholeBits, 52);
        out[h] = _mm256_cvtpd_ps (_mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (p[h]), power)));
    }
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (out[0]), out[1], 1);
}
} // namespace eightWide

// renderRatios eight samples at a time, with the same operations. A pass of
// its own: chained onto the drift, each eight samples' work is too long for
// the processor to overlap the next. Returns the samples done, a multiple of
// eight.
template <bool Steady>
inline int renderRatiosEight (RenderWorkspace& work, int lane, int numSamples) noexcept
{
    const auto& lanes = work.lanes;
    const auto l = static_cast<size_t> (lane);
    const auto* cents = work.values.cents[l];
    auto* ratio = work.values.ratio[l];
    const auto exact = ! Steady && lanes.exactRatio[l];
    const auto anchorExponent = lanes.anchorExponent[l];
    const auto ratioHigh = static_cast<float> (lanes.anchorRatio[l]);
    const auto ratioLow = static_cast<float> (lanes.anchorRatio[l] - static_cast<double> (ratioHigh));
    const auto octaves = [cents] (int j) noexcept { return shiftOctaves (Floats8::load (cents + j)); };
    int j = 0;
    if (exact)
    {
        for (; j + 8 <= numSamples; j += 8)
            _mm256_storeu_ps (ratio + j, eightWide::exp2InDouble (octaves (j).v));
        return j;
    }
    for (; j + 8 <= numSamples; j += 8)
        continuedRatio (octaves (j), anchorExponent, ratioHigh, ratioLow).store (ratio + j);
    return j;
}
#endif


template <bool Steady>
void renderLaneRatios (RenderWorkspace& work, int lane, int numSamples) noexcept
{
    int done = 0;
#if defined(__AVX2__)
    done = renderRatiosEight<Steady> (work, lane, numSamples);
#endif
    renderRatios<Steady> (work, lane, done, numSamples);
}
} // namespace

void renderPitchRatios (RenderWorkspace& work, int lane, int numSamples, bool steady) noexcept
{
    if (steady)
        renderLaneRatios<true> (work, lane, numSamples);
    else
        renderLaneRatios<false> (work, lane, numSamples);
}

void renderSteadyPitchRatios (RenderWorkspace& work, int lane, int numSamples, bool clamped) noexcept
{
    if (clamped)
        renderRatios<true> (work, lane, 0, numSamples);
    else
        renderRatios<true, false> (work, lane, 0, numSamples);
}
} // namespace SORVANEL_ISA
