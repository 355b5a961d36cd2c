#include "engine/CopyDrift.h"

#include "engine/DriftFormulas.h"
#include "engine/Floats8.h"
#include "engine/LfoPhaseRun.h"
#include "engine/MulAdd.h"
#include "engine/PitchRatioRun.h"
#include "engine/SteppedLfoPhases.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;
using namespace drift;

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

// The LFO phases of a lane that drift reads: stepped into the workspace, or
// in closed form from where the run starts (then never stored).
struct LfoPhases
{
    const float* stepped[4];
    float start[4];
    float spacedStep[4];
};

#if defined(__AVX2__)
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

#endif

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

    renderPitchRatios (work, lane, numSamples, Steady);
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
        renderSteadyPitchRatios (work, lane, numSamples, false);
    }
    else
    {
        renderDriftPolynomials<true> (delaySamples, cents, anchor, delayBase, centsBase, firstU, numSamples, sampleRate);
        renderSteadyPitchRatios (work, lane, numSamples, true);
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
            renderPitchRatios (work, lane, numSamples, false);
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
