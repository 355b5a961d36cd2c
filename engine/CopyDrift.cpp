#include "engine/CopyDrift.h"

#include "engine/Floats8.h"
#include "engine/LfoPhaseRun.h"
#include "engine/MulAdd.h"
#include "engine/TransposeEight.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cmath>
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

constexpr float kPi = 3.1415927f;
// 2 pi in single precision is this much above the true value.
constexpr float kTwoPiExcess = 1.7484555e-7f;
constexpr float kLn2f = 0.69314718f;

// Whether a lane's LFO phases are stepped sample by sample: their steps move,
// or it renders on some samples only.
inline bool lfoPhasesStepped (const RenderWorkspace& work, int lane) noexcept
{
    return work.moves[lane].gated || work.globalRamping[gHumanize];
}

// sin (anchor + d) and cos (anchor + d) from the anchor's sine and cosine: d is
// a few hundredths of a radian at most. Written on the number type, for one
// sample (float) or eight (Floats8).
template <typename F>
inline F sinOfSmall (F d) noexcept
{
    const auto d2 = d * d;
    return d * mulAdd (d2, mulAdd (d2, 1.0f / 120.0f, -1.0f / 6.0f), 1.0f);
}

template <typename F>
inline F cosOfSmall (F d) noexcept
{
    const auto d2 = d * d;
    return mulAdd (d2, mulAdd (d2, 1.0f / 24.0f, -0.5f), 1.0f);
}

// The sines of LFOs 0 to 2 and the cosine of LFO 3, d from their anchors.
template <typename F>
struct DriftSines
{
    F sin0, sin1, sin2, cos3;
};

template <typename F>
inline DriftSines<F> driftSines (const F (&d)[4], const F (&anchorSin)[4], const F (&anchorCos)[4]) noexcept
{
    return { mulAdd (anchorSin[0], cosOfSmall (d[0]), anchorCos[0] * sinOfSmall (d[0])),
             mulAdd (anchorSin[1], cosOfSmall (d[1]), anchorCos[1] * sinOfSmall (d[1])),
             mulAdd (anchorSin[2], cosOfSmall (d[2]), anchorCos[2] * sinOfSmall (d[2])),
             mulAdd (anchorCos[3], cosOfSmall (d[3]), -(anchorSin[3] * sinOfSmall (d[3]))) };
}

// The anchor's drift polynomial at u.
template <typename F>
inline F driftPolynomial (const float (&c)[kDriftDegree + 1], F u) noexcept
{
    static_assert (kDriftDegree == 5, "written out: as a loop, GCC leaves the passes around it scalar");
    return mulAdd (mulAdd (mulAdd (mulAdd (mulAdd (F (c[5]), u, c[4]), u, c[3]), u, c[2]), u, c[1]), u, c[0]);
}

// All ones where the four phases are the anchor's closed form at u and the
// depths stand at the anchor's: there the drift is the anchor's polynomial,
// whichever way the sample's run was reached.
inline std::int32_t followsAnchor (const RenderWorkspace::Anchor& anchor, const float (&phase)[4], float u,
                                   DriftDepths depths) noexcept
{
    auto same = static_cast<std::int32_t> (floatBits (depths.small) == floatBits (anchor.depths.small))
                & static_cast<std::int32_t> (floatBits (depths.large) == floatBits (anchor.depths.large));
    for (size_t q = 0; q < 4; ++q)
        same &= static_cast<std::int32_t> (floatBits (phase[q]) == floatBits (anchor.phase[q] + u * anchor.spacedStep[q]));
    return -same;
}

// How far a sine's argument moved from its anchor. Without a wrap of the LFO
// phase since the anchor, every step from it is a small positive one; with
// one, the distance is taken round the circle.
template <bool WrapFree, typename F>
inline F sinceAnchor (F arg, F anchor) noexcept
{
    const auto d = arg - anchor;
    if constexpr (WrapFree)
        return d;
    else
        return whereNegative (d + kPi, (d + kTwoPi) - kTwoPiExcess, d);
}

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

// The LFO phases of a lane that drift reads: stepped into the workspace, or
// in closed form from where the run starts (then never stored).
struct LfoPhases
{
    const float* stepped[4];
    float start[4];
    float spacedStep[4];
};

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

// renderDrift's loop from sample first (a multiple of eight) on, eight
// samples at a time in registers, with the same operations in the same order.
// GCC's own vectorisation of it spills the loop's constants and keeps working
// out the anchor's polynomials where no sample follows the anchor. Returns
// where it stopped.
template <bool Steady, bool WrapFree, bool ClosedForm>
inline int renderDriftEight (RenderWorkspace& work, int lane, int first, int numSamples, float sampleRate,
                             const LfoPhases& lfo) noexcept
{
    const auto& rows = work.rows;
    const auto& lanes = work.lanes;
    auto& out = work.values;
    const auto l = static_cast<size_t> (lane);
    // A copy, so that the compiler sees the loop's stores miss it.
    const auto anchor = work.copyAnchors[static_cast<size_t> (lanes.copy[l])];
    const auto* delayBase = rows.delayBase[l];
    const auto* centsBase = rows.centsBase[l];
    auto* delaySamples = out.delaySamples[l];
    auto* cents = out.cents[l];

    Floats8 offset[4], anchorArg[4], anchorSin[4], anchorCos[4];
    __m256 start[4], spacedStep[4];
    for (size_t q = 0; q < 4; ++q)
    {
        offset[q] = lanes.argOffset[q][l];
        anchorArg[q] = lanes.anchorArg[q][l];
        anchorSin[q] = lanes.anchorSin[q][l];
        anchorCos[q] = lanes.anchorCos[q][l];
        start[q] = _mm256_set1_ps (lfo.start[q]);
        spacedStep[q] = _mm256_set1_ps (lfo.spacedStep[q]);
    }
    const auto anchorSmall = _mm256_castps_si256 (_mm256_set1_ps (anchor.depths.small));
    const auto anchorLarge = _mm256_castps_si256 (_mm256_set1_ps (anchor.depths.large));
    const auto firstU = work.intoPeriod + 1;
    const auto ascending = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);

    int j = first;
    for (; j + 8 <= numSamples; j += 8)
    {
        const auto r = Steady ? 0 : j;
        __m256 p[4];
        for (size_t q = 0; q < 4; ++q)
        {
            if constexpr (ClosedForm)
            {
                const auto steps = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (j + 1), ascending));
                p[q] = _mm256_add_ps (start[q], _mm256_mul_ps (steps, spacedStep[q]));
            }
            else
            {
                p[q] = _mm256_loadu_ps (lfo.stepped[q] + j);
            }
        }
        const auto smallDepth = _mm256_loadu_ps (work.driftSmall + j);
        const auto largeDepth = _mm256_loadu_ps (work.driftLarge + j);
        const auto u = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (firstU + j), ascending));

        // Where the anchor's polynomials hold: the same test as followsAnchor.
        auto follows = _mm256_setzero_si256();
        if (anchor.polynomial)
        {
            follows = _mm256_and_si256 (_mm256_cmpeq_epi32 (_mm256_castps_si256 (smallDepth), anchorSmall),
                                        _mm256_cmpeq_epi32 (_mm256_castps_si256 (largeDepth), anchorLarge));
            if (! _mm256_testz_si256 (follows, follows))
                for (size_t q = 0; q < 4; ++q)
                {
                    const auto expected = _mm256_add_ps (_mm256_set1_ps (anchor.phase[q]),
                                                         _mm256_mul_ps (u, _mm256_set1_ps (anchor.spacedStep[q])));
                    follows = _mm256_and_si256 (follows, _mm256_cmpeq_epi32 (_mm256_castps_si256 (p[q]),
                                                                             _mm256_castps_si256 (expected)));
                }
        }
        const auto followsMask = _mm256_castsi256_ps (follows);
        const auto allFollow = _mm256_movemask_ps (followsMask) == 0xff;
        const auto someFollow = ! _mm256_testz_si256 (follows, follows);

        Floats8 delayDrift (0.0f), pitchDrift (0.0f);
        if (! allFollow)
        {
            Floats8 d[4];
            for (size_t q = 0; q < 4; ++q)
                d[q] = sinceAnchor<WrapFree> (offset[q] + Floats8 (p[q]), anchorArg[q]);
            const auto sines = driftSines (d, anchorSin, anchorCos);
            const DriftDepthsOf<Floats8> depths { Floats8 (smallDepth), Floats8 (largeDepth) };
            delayDrift = delayDriftMs (depths, sines.sin0, sines.sin1);
            pitchDrift = pitchDriftCents (depths, sines.sin2, sines.cos3);
        }
        if (someFollow)
        {
            const auto polynomialAt = [u, followsMask] (const float (&c)[kDriftDegree + 1], Floats8 otherwise) noexcept
            { return Floats8 (_mm256_blendv_ps (otherwise.v, driftPolynomial (c, Floats8 (u)).v, followsMask)); };
            delayDrift = polynomialAt (anchor.delayDrift, delayDrift);
            pitchDrift = polynomialAt (anchor.pitchDrift, pitchDrift);
        }

        const auto base = Steady ? Floats8 (delayBase[0]) : Floats8::load (delayBase + r);
        msToSamples (sampleRate, copyDelayMs (base, delayDrift)).store (delaySamples + j);
        const auto pitchBase = Steady ? Floats8 (centsBase[0]) : Floats8::load (centsBase + r);
        (pitchBase + pitchDrift).store (cents + j);
    }

    return j;
}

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

// The LFO steps of a lane that is not gated while humanize moves, from sample
// first on: its rows hold sample 0 only (CopyLanes leaves the rest to this
// pass); fillDriftRow's formula.
void fillLfoSteps (RenderWorkspace& work, int lane, int first, int numSamples, float sampleRate) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto copy = work.lanes.copy[l];
    const auto* humanize = work.global[gHumanize];
    for (size_t q = 0; q < 4; ++q)
    {
        auto* step = work.rows.lfoStep[l][q];
        const auto lfoRate = kDriftLfos[q].rate;
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = first; j < numSamples; ++j)
            step[j] = lfoStep (lfoRate * lfoFrequency (copy, humanize[j]), sampleRate);
    }
}

#if defined(__AVX2__)
// The lanes' anchors side by side, [quantity][lane].
struct LaneAnchors
{
    std::int32_t polynomial[kLanes]; // all ones where the anchor has its polynomials
    float small[kLanes];
    float large[kLanes];
    float phase[4][kLanes];
    float spacedStep[4][kLanes];
    float delayDrift[kDriftDegree + 1][kLanes];
    float pitchDrift[kDriftDegree + 1][kLanes];
};

// driftPolynomial with each lane's own coefficients.
inline Floats8 laneDriftPolynomial (const float (&c)[kDriftDegree + 1][kLanes], Floats8 u) noexcept
{
    auto p = mulAdd (Floats8::load (c[5]), u, Floats8::load (c[4]));
    for (int k = 3; k >= 0; --k)
        p = mulAdd (p, u, Floats8::load (c[k]));
    return p;
}

// Eight lanes' LFO phases and drift eight samples at a time, the lanes in one
// vector, while humanize moves and no lane is gated (so that every lane's drift
// rows move along the run and its phases are stepped): renderDrift's operations
// across the lanes, sample by sample. Each sample's LFO steps are worked out
// from humanize (fillLfoSteps' operations), where their divisions overlap the
// rest; the phases are never stored, and the delays and cents go in and out
// through transposes. Where no lane's phase wrapped since its anchor, no
// distance from it is negative, and sinceAnchor takes it as it is either way.
// Returns the samples done, a multiple of eight.
inline int stepEightLanesDrift (RenderWorkspace& work, int numSamples, float sampleRate) noexcept
{
    const auto& rows = work.rows;
    auto& lanes = work.lanes;
    auto& out = work.values;
    const auto* humanize = work.global[gHumanize];
    const auto twoPi = _mm256_set1_ps (kTwoPi);
    // lfoFrequency's terms before humanize's, exactly: adding zero keeps them.
    float copyFrequency[kLanes];
    for (size_t l = 0; l < kLanes; ++l)
        copyFrequency[l] = lfoFrequency (lanes.copy[l], 0.0f);
    Floats8 offset[4], anchorArg[4], anchorSin[4], anchorCos[4];
    for (size_t q = 0; q < 4; ++q)
    {
        offset[q] = Floats8::load (lanes.argOffset[q]);
        anchorArg[q] = Floats8::load (lanes.anchorArg[q]);
        anchorSin[q] = Floats8::load (lanes.anchorSin[q]);
        anchorCos[q] = Floats8::load (lanes.anchorCos[q]);
    }
    LaneAnchors anchors;
    auto anyPolynomial = false;
    for (size_t l = 0; l < kLanes; ++l)
    {
        const auto& anchor = work.copyAnchors[static_cast<size_t> (lanes.copy[l])];
        anchors.polynomial[l] = -static_cast<std::int32_t> (anchor.polynomial);
        anyPolynomial = anyPolynomial || anchor.polynomial;
        anchors.small[l] = anchor.depths.small;
        anchors.large[l] = anchor.depths.large;
        for (size_t q = 0; q < 4; ++q)
        {
            anchors.phase[q][l] = anchor.phase[q];
            anchors.spacedStep[q][l] = anchor.spacedStep[q];
        }
        for (size_t k = 0; k <= kDriftDegree; ++k)
        {
            anchors.delayDrift[k][l] = anchor.delayDrift[k];
            anchors.pitchDrift[k][l] = anchor.pitchDrift[k];
        }
    }
    const auto firstU = work.intoPeriod + 1;

    // The four LFOs' chains side by side, so that they overlap.
    __m256 p[4];
    for (size_t q = 0; q < 4; ++q)
        p[q] = _mm256_loadu_ps (lanes.lfoPhase[q]);
    int j = 0;
    for (; j + 8 <= numSamples; j += 8)
    {
        __m256 delay[8], cents[8];
        for (size_t l = 0; l < kLanes; ++l)
        {
            delay[l] = _mm256_loadu_ps (rows.delayBase[l] + j);
            cents[l] = _mm256_loadu_ps (rows.centsBase[l] + j);
        }
        transposeEight (delay);
        transposeEight (cents);
        for (int k = 0; k < 8; ++k)
        {
            const auto i = j + k;
            const auto frequency = Floats8::load (copyFrequency) + 0.26f * humanize[i];
            Floats8 arg[4], d[4];
            Floats8 signs (0.0f);
            for (size_t q = 0; q < 4; ++q)
            {
                const auto step = lfoStep (kDriftLfos[q].rate * frequency, sampleRate).v;
                p[q] = _mm256_add_ps (p[q], step);
                const auto wraps = _mm256_cmp_ps (p[q], twoPi, _CMP_GE_OQ);
                p[q] = _mm256_blendv_ps (p[q], _mm256_sub_ps (p[q], twoPi), wraps);
                arg[q] = offset[q] + Floats8 (p[q]);
                d[q] = sinceAnchor<true> (arg[q], anchorArg[q]);
                signs = signsOfEither (signs, d[q]);
            }
            if (negativeMask (signs) != 0)
                for (size_t q = 0; q < 4; ++q)
                    d[q] = sinceAnchor<false> (arg[q], anchorArg[q]);

            const auto sines = driftSines (d, anchorSin, anchorCos);
            const auto smallDepth = _mm256_set1_ps (work.driftSmall[i]);
            const auto largeDepth = _mm256_set1_ps (work.driftLarge[i]);
            const DriftDepthsOf<Floats8> depths { Floats8 (smallDepth), Floats8 (largeDepth) };
            auto delayDrift = delayDriftMs (depths, sines.sin0, sines.sin1);
            auto pitchDrift = pitchDriftCents (depths, sines.sin2, sines.cos3);

            // Where the anchor's polynomials hold: followsAnchor's test.
            if (anyPolynomial)
            {
                auto follows = _mm256_and_si256 (
                    _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (anchors.polynomial)),
                    _mm256_and_si256 (_mm256_cmpeq_epi32 (_mm256_castps_si256 (smallDepth),
                                                          _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (anchors.small))),
                                      _mm256_cmpeq_epi32 (_mm256_castps_si256 (largeDepth),
                                                          _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (anchors.large)))));
                if (! _mm256_testz_si256 (follows, follows))
                {
                    const Floats8 u (static_cast<float> (firstU + i));
                    for (size_t q = 0; q < 4; ++q)
                    {
                        const auto expected = _mm256_add_ps (_mm256_loadu_ps (anchors.phase[q]),
                                                             _mm256_mul_ps (u.v, _mm256_loadu_ps (anchors.spacedStep[q])));
                        follows = _mm256_and_si256 (follows, _mm256_cmpeq_epi32 (_mm256_castps_si256 (p[q]),
                                                                                 _mm256_castps_si256 (expected)));
                    }
                    const auto followsMask = _mm256_castsi256_ps (follows);
                    delayDrift = Floats8 (_mm256_blendv_ps (delayDrift.v, laneDriftPolynomial (anchors.delayDrift, u).v,
                                                            followsMask));
                    pitchDrift = Floats8 (_mm256_blendv_ps (pitchDrift.v, laneDriftPolynomial (anchors.pitchDrift, u).v,
                                                            followsMask));
                }
            }

            delay[k] = msToSamples (sampleRate, copyDelayMs (Floats8 (delay[k]), delayDrift)).v;
            cents[k] = (Floats8 (cents[k]) + pitchDrift).v;
        }
        transposeEight (delay);
        transposeEight (cents);
        for (size_t l = 0; l < kLanes; ++l)
        {
            _mm256_storeu_ps (out.delaySamples[l] + j, delay[l]);
            _mm256_storeu_ps (out.cents[l] + j, cents[l]);
        }
    }
    for (size_t q = 0; q < 4; ++q)
        _mm256_storeu_ps (lanes.lfoPhase[q], p[q]);
    return j;
}
#endif

// The LFO phases of those lanes, all stepped together so that their chains
// overlap. Where every lane is live and stepped and none is gated, the AVX2
// compilation works out their drift as well, eight lanes in one vector, up to
// the sample it returns (a multiple of eight; 0 otherwise): from there on the
// phases are stored for each lane's drift.
SORVANEL_NOINLINE int renderLfoPhases (RenderWorkspace& work, int numSamples, int liveLanes, float sampleRate) noexcept
{
    const auto& rows = work.rows;
    auto& lanes = work.lanes;
    auto& out = work.values;
    int stepped[kLanes];
    int count = 0;
    for (int l = 0; l < liveLanes; ++l)
        if (lfoPhasesStepped (work, l))
            stepped[count++] = l;

    int done = 0;
#if defined(__AVX2__)
    auto gated = false;
    for (int l = 0; l < liveLanes; ++l)
        gated = gated || work.moves[l].gated;
    if (count == kLanes && ! gated)
        done = stepEightLanesDrift (work, numSamples, sampleRate);
#endif
    if (work.globalRamping[gHumanize])
        for (int i = 0; i < count; ++i)
            if (! work.moves[stepped[i]].gated)
                fillLfoSteps (work, stepped[i], done, numSamples, sampleRate);
    for (int j = done; j < numSamples; ++j)
        for (int i = 0; i < count; ++i)
        {
            const auto l = stepped[i];
            const auto on = ! work.moves[l].gated || rows.running[l][j] != 0.0f;
            for (int q = 0; q < 4; ++q)
            {
                const auto phase = steppedLfoPhase (lanes.lfoPhase[q][l], rows.lfoStep[l][q][j]);
                out.phase[l][q][j] = phase;
                if (on)
                    lanes.lfoPhase[q][l] = phase;
            }
        }
    return done;
}

// The pitch ratios of one lane along the run.
template <bool Steady>
void renderLaneRatios (RenderWorkspace& work, int lane, int numSamples) noexcept
{
    int done = 0;
#if defined(__AVX2__)
    done = renderRatiosEight<Steady> (work, lane, numSamples);
#endif
    renderRatios<Steady> (work, lane, done, numSamples);
}

// Drift, delay and pitch ratio of one lane along the run; the drift from
// sample first on.
template <bool Steady, bool WrapFree, bool ClosedForm>
SORVANEL_NOINLINE void renderDrift (RenderWorkspace& work, int lane, int first, int numSamples, float sampleRate,
                                    const LfoPhases& lfo) noexcept
{
    const auto& rows = work.rows;
    const auto& lanes = work.lanes;
    auto& out = work.values;
    const auto l = static_cast<size_t> (lane);

    const float* phase[4] = { lfo.stepped[0], lfo.stepped[1], lfo.stepped[2], lfo.stepped[3] };
    float start[4], spacedStep[4];
    for (size_t q = 0; q < 4; ++q)
    {
        start[q] = lfo.start[q];
        spacedStep[q] = lfo.spacedStep[q];
    }
    float offset[4], anchorArg[4], anchorSin[4], anchorCos[4];
    for (size_t q = 0; q < 4; ++q)
    {
        offset[q] = lanes.argOffset[q][l];
        anchorArg[q] = lanes.anchorArg[q][l];
        anchorSin[q] = lanes.anchorSin[q][l];
        anchorCos[q] = lanes.anchorCos[q][l];
    }
    const auto* delayBase = rows.delayBase[l];
    const auto* centsBase = rows.centsBase[l];
    auto* delaySamples = out.delaySamples[l];
    auto* cents = out.cents[l];
    // A copy, so that the compiler sees the loop's stores miss it.
    const auto anchor = work.copyAnchors[static_cast<size_t> (lanes.copy[l])];
    const auto polynomial = -static_cast<std::int32_t> (anchor.polynomial);
    const auto firstU = work.intoPeriod + 1;

    auto from = first;
#if defined(__AVX2__)
    from = renderDriftEight<Steady, WrapFree, ClosedForm> (work, lane, first, numSamples, sampleRate, lfo);
#endif
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = from; j < numSamples; ++j)
    {
        const auto r = Steady ? 0 : j;
        float p[4], d[4];
        for (int q = 0; q < 4; ++q)
        {
            p[q] = ClosedForm ? closedFormPhase (start[q], spacedStep[q], j) : phase[q][j];
            d[q] = sinceAnchor<WrapFree> (offset[q] + p[q], anchorArg[q]);
        }
        const auto sines = driftSines (d, anchorSin, anchorCos);

        const DriftDepths depths { work.driftSmall[j], work.driftLarge[j] };
        const auto u = static_cast<float> (firstU + j);
        const auto follows = polynomial & followsAnchor (anchor, p, u, depths);
        const auto delayDrift = choose (follows, driftPolynomial (anchor.delayDrift, u),
                                        delayDriftMs (depths, sines.sin0, sines.sin1));
        const auto pitchDrift = choose (follows, driftPolynomial (anchor.pitchDrift, u),
                                        pitchDriftCents (depths, sines.sin2, sines.cos3));
        delaySamples[j] = msToSamples (sampleRate, copyDelayMs (delayBase[r], delayDrift));
        cents[j] = centsBase[r] + pitchDrift;
    }

    renderLaneRatios<Steady> (work, lane, numSamples);
}

// How far a drift polynomial can reach from zero up to u = lastU, with room
// for its rounding.
inline float driftReach (const float (&c)[kDriftDegree + 1], float lastU) noexcept
{
    auto reach = 0.0f, power = 1.0f;
    for (const auto coefficient : c)
    {
        reach += std::abs (coefficient) * power;
        power *= lastU;
    }
    return reach * 1.001f + 0.001f;
}

// The polynomials along the run; unclamped where the run's delays and cents
// cannot reach their clamps, which would then leave them as they are.
template <bool Clamped>
inline void renderDriftPolynomials (float* delaySamples, float* cents, const RenderWorkspace::Anchor& anchor,
                                    float delayBase, float centsBase, int firstU, int numSamples,
                                    float sampleRate) noexcept
{
    float delayDrift[kDriftDegree + 1], pitchDrift[kDriftDegree + 1];
    std::copy (std::begin (anchor.delayDrift), std::end (anchor.delayDrift), delayDrift);
    std::copy (std::begin (anchor.pitchDrift), std::end (anchor.pitchDrift), pitchDrift);

    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto u = static_cast<float> (firstU + j);
        const auto drift = driftPolynomial (delayDrift, u);
        delaySamples[j] = msToSamples (sampleRate, Clamped ? copyDelayMs (delayBase, drift) : delayBase + drift);
        cents[j] = centsBase + driftPolynomial (pitchDrift, u);
    }
}

// Drift, delay and pitch ratio of a steady lane whose phases follow its
// anchor's closed form over the whole run: the anchor's polynomials alone.
SORVANEL_NOINLINE void renderPolynomialDrift (RenderWorkspace& work, int lane, int numSamples, float sampleRate) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto& anchor = work.copyAnchors[static_cast<size_t> (work.lanes.copy[l])];
    const auto delayBase = work.rows.delayBase[l][0];
    const auto centsBase = work.rows.centsBase[l][0];
    auto* delaySamples = work.values.delaySamples[l];
    auto* cents = work.values.cents[l];
    const auto firstU = work.intoPeriod + 1;

    const auto lastU = static_cast<float> (firstU + numSamples - 1);
    const auto delayReach = driftReach (anchor.delayDrift, lastU);
    const auto centsReach = driftReach (anchor.pitchDrift, lastU);
    const auto clear = delayBase - delayReach > kMinCopyDelayMs && delayBase + delayReach < kMaxDelayMs
                       && std::abs (centsBase) + centsReach < kMaxShiftCents;
    if (clear)
    {
        renderDriftPolynomials<false> (delaySamples, cents, anchor, delayBase, centsBase, firstU, numSamples, sampleRate);
        renderRatios<true, false> (work, lane, 0, numSamples);
    }
    else
    {
        renderDriftPolynomials<true> (delaySamples, cents, anchor, delayBase, centsBase, firstU, numSamples, sampleRate);
        renderRatios<true> (work, lane, 0, numSamples);
    }
}

// Whether a steady lane's phases, which have the closed form over the run at
// these spaced steps, follow its anchor's closed form from the run's start to
// its end, with the depths standing at the anchor's.
bool followsAnchorThroughRun (const RenderWorkspace& work, int lane, int numSamples,
                              const float (&runSpacedStep)[4]) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto& anchor = work.copyAnchors[static_cast<size_t> (work.lanes.copy[l])];
    if (! anchor.polynomial || ! (work.driftSmall[0] == anchor.depths.small && work.driftLarge[0] == anchor.depths.large))
        return false;
    const auto into = work.intoPeriod;
    for (size_t q = 0; q < 4; ++q)
    {
        const auto start = work.lanes.lfoPhase[q][l];
        // From the anchor itself, the run's own closed form is the anchor's.
        if (into == 0 && start == anchor.phase[q] && runSpacedStep[q] == anchor.spacedStep[q])
            continue;
        float spaced = 0.0f;
        if (! lfoPhaseRunIsClosedForm (anchor.phase[q], work.rows.lfoStep[l][q][0], into + numSamples, spaced)
            || spaced != anchor.spacedStep[q]
            || start != (into == 0 ? anchor.phase[q] : closedFormPhase (anchor.phase[q], spaced, into - 1)))
            return false;
    }
    return true;
}

// Whether no LFO phase of the lane wrapped since its anchor: the phases only
// grow between wraps, so the run's last step decides.
bool wrapFreeSinceAnchor (const RenderWorkspace& work, int lane, const float (&lastPhase)[4]) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto& lanes = work.lanes;
    auto wrapFree = true;
    for (size_t q = 0; q < 4; ++q)
        wrapFree = wrapFree && (lanes.argOffset[q][l] + lastPhase[q]) - lanes.anchorArg[q][l] >= 0.0f;
    return wrapFree;
}

template <bool Steady, bool ClosedForm>
void renderDrift (RenderWorkspace& work, int lane, int first, int numSamples, float sampleRate, const LfoPhases& lfo,
                  const float (&lastPhase)[4]) noexcept
{
    if (wrapFreeSinceAnchor (work, lane, lastPhase))
        renderDrift<Steady, true, ClosedForm> (work, lane, first, numSamples, sampleRate, lfo);
    else
        renderDrift<Steady, false, ClosedForm> (work, lane, first, numSamples, sampleRate, lfo);
}

// A lane's drift, after its LFO phases where they are stepped (above), from
// the sample renderLfoPhases left it at. While its LFO steps stand and it
// renders on every sample, its four phases mostly have the closed form over
// the whole run and are never stored; a lane whose drift inputs stand too
// mostly follows its anchor's polynomials.
void renderLfoAndDrift (RenderWorkspace& work, int lane, int first, int numSamples, float sampleRate) noexcept
{
    auto& lanes = work.lanes;
    auto& values = work.values;
    const auto l = static_cast<size_t> (lane);
    const auto& moves = work.moves[l];
    const auto last = static_cast<size_t> (numSamples - 1);
    LfoPhases lfo {};
    float lastPhase[4];

    if (lfoPhasesStepped (work, lane))
    {
        if (first == numSamples)
        {
            renderLaneRatios<false> (work, lane, numSamples);
            return;
        }
        for (size_t q = 0; q < 4; ++q)
        {
            lfo.stepped[q] = values.phase[l][q];
            lastPhase[q] = values.phase[l][q][last];
        }
        renderDrift<false, false> (work, lane, first, numSamples, sampleRate, lfo, lastPhase);
        return;
    }

    auto closedForm = true;
    for (size_t q = 0; q < 4; ++q)
        closedForm = closedForm
                     && lfoPhaseRunIsClosedForm (lanes.lfoPhase[q][l], work.rows.lfoStep[l][q][0], numSamples,
                                                 lfo.spacedStep[q]);
    if (closedForm)
    {
        const auto polynomial = ! moves.drift && followsAnchorThroughRun (work, lane, numSamples, lfo.spacedStep);
        for (size_t q = 0; q < 4; ++q)
        {
            lfo.start[q] = lanes.lfoPhase[q][l];
            lastPhase[q] = closedFormPhase (lfo.start[q], lfo.spacedStep[q], numSamples - 1);
            lanes.lfoPhase[q][l] = lastPhase[q];
        }
        if (polynomial)
            renderPolynomialDrift (work, lane, numSamples, sampleRate);
        else if (moves.drift)
            renderDrift<false, true> (work, lane, 0, numSamples, sampleRate, lfo, lastPhase);
        else
            renderDrift<true, true> (work, lane, 0, numSamples, sampleRate, lfo, lastPhase);
        return;
    }

    for (size_t q = 0; q < 4; ++q)
    {
        stepLfoPhaseRun (lanes.lfoPhase[q][l], work.rows.lfoStep[l][q][0], values.phase[l][q], numSamples);
        lfo.stepped[q] = values.phase[l][q];
        lastPhase[q] = values.phase[l][q][last];
    }
    if (moves.drift)
        renderDrift<false, false> (work, lane, 0, numSamples, sampleRate, lfo, lastPhase);
    else
        renderDrift<true, false> (work, lane, 0, numSamples, sampleRate, lfo, lastPhase);
}
} // namespace

void renderCopyDrift (RenderWorkspace& work, int numSamples, int liveLanes, float sampleRate) noexcept
{
    const auto first = renderLfoPhases (work, numSamples, liveLanes, sampleRate);
    for (int lane = 0; lane < liveLanes; ++lane)
        renderLfoAndDrift (work, lane, first, numSamples, sampleRate);
}
} // namespace SORVANEL_ISA
