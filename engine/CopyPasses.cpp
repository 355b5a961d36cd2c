#include "engine/CopyPasses.h"

#include "engine/GrainReads.h"
#include "engine/LfoPhaseRun.h"
#include "engine/MulAdd.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cmath>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

inline namespace SORVANEL_ISA
{
// The passes run over the whole run. The recurrences (grain phases, filters,
// and LFO phases while ramps move) step all lanes together, sample by sample,
// so that their chains overlap; everything between them runs lane by lane along
// the run, where the compiler vectorises across samples.
namespace
{
using namespace engine;

constexpr float kPi = 3.1415927f;
// 2 pi in single precision is this much above the true value.
constexpr float kTwoPiExcess = 1.7484555e-7f;
constexpr float kLn2f = 0.69314718f;

// The LFO phases of every lane while ramps move, all lanes stepped together.
SORVANEL_NOINLINE void renderLfoPhases (RenderWorkspace& work, int numSamples, int liveLanes) noexcept
{
    const auto& rows = work.rows;
    auto& lanes = work.lanes;
    auto& out = work.values;

    for (int j = 0; j < numSamples; ++j)
        for (int l = 0; l < liveLanes; ++l)
        {
            const auto on = rows.running[l][j] != 0.0f;
            for (int q = 0; q < 4; ++q)
            {
                const auto phase = steppedLfoPhase (lanes.lfoPhase[q][l], rows.lfoStep[l][q][j]);
                out.phase[l][q][j] = phase;
                if (on)
                    lanes.lfoPhase[q][l] = phase;
            }
        }
}

// sin (anchor + d) and cos (anchor + d) from the anchor's sine and cosine: d is
// a few hundredths of a radian at most.
inline float sinOfSmall (float d) noexcept
{
    const auto d2 = d * d;
    return d * (1.0f + d2 * (-1.0f / 6.0f + d2 * (1.0f / 120.0f)));
}

inline float cosOfSmall (float d) noexcept
{
    const auto d2 = d * d;
    return 1.0f + d2 * (-0.5f + d2 * (1.0f / 24.0f));
}

// The anchor's drift polynomial at u.
inline float driftPolynomial (const float (&c)[kDriftDegree + 1], float u) noexcept
{
    static_assert (kDriftDegree == 5, "written out: as a loop, GCC leaves the passes around it scalar");
    return mulAdd (mulAdd (mulAdd (mulAdd (mulAdd (c[5], u, c[4]), u, c[3]), u, c[2]), u, c[1]), u, c[0]);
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
template <bool WrapFree>
inline float sinceAnchor (float arg, float anchor) noexcept
{
    const auto d = arg - anchor;
    if constexpr (WrapFree)
        return d;
    else
        return whereNegative (d + kPi, (d + kTwoPi) - kTwoPiExcess, d);
}

// 2^(cents / 1200) of a lane along the run, continued from the anchor's: the
// anchor's ratio as a high and a low float, times e^t - 1 for the small step t
// from its exponent. It rounds as the library's power does but for about one
// sample in 1500, as often as the same continued in double precision did.
// Unclamped where no cents of the run can reach the clamp.
template <bool Steady, bool Clamped = true>
inline void renderRatios (RenderWorkspace& work, int lane, int numSamples) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto& lanes = work.lanes;
    const auto* cents = work.values.cents[l];
    auto* ratio = work.values.ratio[l];
    const auto anchorExponent = lanes.anchorExponent[l];
    const auto ratioHigh = static_cast<float> (lanes.anchorRatio[l]);
    const auto ratioLow = static_cast<float> (lanes.anchorRatio[l] - static_cast<double> (ratioHigh));
    for (int j = 0; j < numSamples; ++j)
    {
        const auto octaves = Clamped ? shiftOctaves (cents[j]) : cents[j] / 1200.0f;
        const auto t = (octaves - anchorExponent) * kLn2f;
        const auto e = t * mulAdd (t, mulAdd (t, mulAdd (t, 1.0f / 24.0f, 1.0f / 6.0f), 0.5f), 1.0f);
        ratio[j] = ratioHigh + mulAdd (ratioHigh, e, ratioLow);
    }

    if (! Steady && lanes.exactRatio[l])
        for (int j = 0; j < numSamples; ++j)
            ratio[j] = static_cast<float> (std::exp2 (static_cast<double> (shiftOctaves (cents[j]))));
}

// The LFO phases of a lane that drift reads: stepped into the workspace, or
// in closed form from where the run starts (then never stored).
struct LfoPhases
{
    const float* stepped[4];
    float start[4];
    float spacedStep[4];
};

// Drift, delay and pitch ratio of one lane along the run.
template <bool Steady, bool WrapFree, bool ClosedForm>
SORVANEL_NOINLINE void renderDrift (RenderWorkspace& work, int lane, int numSamples, float sampleRate,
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

    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = Steady ? 0 : j;
        float p[4], d[4];
        for (int q = 0; q < 4; ++q)
        {
            p[q] = ClosedForm ? closedFormPhase (start[q], spacedStep[q], j) : phase[q][j];
            d[q] = sinceAnchor<WrapFree> (offset[q] + p[q], anchorArg[q]);
        }
        const auto sin0 = anchorSin[0] * cosOfSmall (d[0]) + anchorCos[0] * sinOfSmall (d[0]);
        const auto sin1 = anchorSin[1] * cosOfSmall (d[1]) + anchorCos[1] * sinOfSmall (d[1]);
        const auto sin2 = anchorSin[2] * cosOfSmall (d[2]) + anchorCos[2] * sinOfSmall (d[2]);
        const auto cos3 = anchorCos[3] * cosOfSmall (d[3]) - anchorSin[3] * sinOfSmall (d[3]);

        const DriftDepths depths { work.driftSmall[j], work.driftLarge[j] };
        const auto u = static_cast<float> (firstU + j);
        const auto follows = polynomial & followsAnchor (anchor, p, u, depths);
        const auto delayDrift = choose (follows, driftPolynomial (anchor.delayDrift, u), delayDriftMs (depths, sin0, sin1));
        const auto pitchDrift = choose (follows, driftPolynomial (anchor.pitchDrift, u), pitchDriftCents (depths, sin2, cos3));
        delaySamples[j] = msToSamples (sampleRate, copyDelayMs (delayBase[r], delayDrift));
        cents[j] = centsBase[r] + pitchDrift;
    }

    renderRatios<Steady> (work, lane, numSamples);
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
        renderRatios<true, false> (work, lane, numSamples);
    }
    else
    {
        renderDriftPolynomials<true> (delaySamples, cents, anchor, delayBase, centsBase, firstU, numSamples, sampleRate);
        renderRatios<true> (work, lane, numSamples);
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

#if defined(__AVX2__)
// Rows r[0..7] become columns.
inline void transposeEight (__m256 (&r)[8]) noexcept
{
    const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
    const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
    const auto t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
    const auto t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
    const auto u0 = _mm256_shuffle_ps (t0, t2, 0x44), u1 = _mm256_shuffle_ps (t0, t2, 0xee);
    const auto u2 = _mm256_shuffle_ps (t1, t3, 0x44), u3 = _mm256_shuffle_ps (t1, t3, 0xee);
    const auto u4 = _mm256_shuffle_ps (t4, t6, 0x44), u5 = _mm256_shuffle_ps (t4, t6, 0xee);
    const auto u6 = _mm256_shuffle_ps (t5, t7, 0x44), u7 = _mm256_shuffle_ps (t5, t7, 0xee);
    r[0] = _mm256_permute2f128_ps (u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps (u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps (u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps (u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps (u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps (u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps (u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps (u3, u7, 0x31);
}

// Eight lanes' grain phases eight samples at a time, the lanes in one vector:
// the ratios come in and the phases go out through transposes, and a phase
// is wrapped only on the samples where one leaves [0, G) (sign bit set, or not
// below G), which are rare, so the chain from sample to sample is one
// addition. Exactly wrapOnce's result: it leaves a phase in range as it is.
// Returns the samples done, a multiple of eight.
inline int stepEightGrainPhases (float (&phase)[kLanes], const float (&ratio)[kLanes][kRunLength],
                                 float (&first)[kLanes][kRunLength], int numSamples, float length) noexcept
{
    auto p = _mm256_loadu_ps (phase);
    const auto one = _mm256_set1_ps (1.0f);
    const auto grainLength = _mm256_set1_ps (length);
    int j = 0;
    for (; j + 8 <= numSamples; j += 8)
    {
        __m256 rows[8];
        for (int l = 0; l < kLanes; ++l)
            rows[l] = _mm256_loadu_ps (ratio[l] + j);
        transposeEight (rows);
        for (auto& row : rows)
        {
            p = _mm256_add_ps (_mm256_sub_ps (one, row), p);
            const auto notBelow = _mm256_cmp_ps (p, grainLength, _CMP_NLT_UQ);
            if (_mm256_movemask_ps (_mm256_or_ps (p, notBelow)) != 0)
            {
                alignas (32) float wrapped[kLanes];
                _mm256_store_ps (wrapped, p);
                for (auto& w : wrapped)
                    w = wrapOnce (w, length);
                p = _mm256_load_ps (wrapped);
            }
            row = p;
        }
        transposeEight (rows);
        for (int l = 0; l < kLanes; ++l)
            _mm256_storeu_ps (first[l] + j, rows[l]);
    }
    _mm256_storeu_ps (phase, p);
    return j;
}
#endif

template <bool Steady, int FixedLanes>
SORVANEL_NOINLINE void renderGrainPhases (RenderWorkspace& work, int numSamples, int lanesLive, GrainShape grain) noexcept
{
    // A count known when compiling lets the per-lane loops unroll.
    const auto liveLanes = FixedLanes > 0 ? FixedLanes : lanesLive;
    const auto& rows = work.rows;
    auto& lanes = work.lanes;
    auto& out = work.values;

    if (Steady && liveLanes > kLanes / 2)
    {
        // All lanes side by side; the phase moves by less than a grain, so one
        // wrap is wrapPosition's whole work. Worth it only with most lanes live.
        float phase[kLanes], step[kLanes];
        for (int l = 0; l < kLanes; ++l)
            phase[l] = l < liveLanes ? lanes.grainPhase[l] : 0.0f;
        int j = 0;
#if defined(__AVX2__)
        if (liveLanes == kLanes)
            j = stepEightGrainPhases (phase, out.ratio, out.grainFirst, numSamples, grain.length);
#endif
        for (; j < numSamples; ++j)
        {
            for (int l = 0; l < kLanes; ++l)
                step[l] = l < liveLanes ? 1.0f - out.ratio[l][j] : 0.0f;
            for (int l = 0; l < kLanes; ++l)
                phase[l] = wrapOnce (step[l] + phase[l], grain.length);
            for (int l = 0; l < liveLanes; ++l)
                out.grainFirst[l][j] = phase[l];
        }
        for (int l = 0; l < liveLanes; ++l)
            lanes.grainPhase[l] = phase[l];
        return;
    }

    // Lanes two by two, each pair's chains in registers: the wraps are rare,
    // so predicted branches beat the selects.
    for (int l = 0; l < liveLanes; l += 2)
    {
        const auto pair = l + 1 < liveLanes;
        const auto m = pair ? l + 1 : l;
        float phase[2] = { lanes.grainPhase[l], lanes.grainPhase[m] };
        for (int j = 0; j < numSamples; ++j)
        {
            const float first[2] = { wrapPosition ((1.0f - out.ratio[l][j]) + phase[0], grain.length),
                                     wrapPosition ((1.0f - out.ratio[m][j]) + phase[1], grain.length) };
            out.grainFirst[l][j] = first[0];
            out.grainFirst[m][j] = first[1];
            if (Steady || rows.running[l][j] != 0.0f)
                phase[0] = first[0];
            if (Steady || rows.running[m][j] != 0.0f)
                phase[1] = first[1];
        }
        lanes.grainPhase[l] = phase[0];
        lanes.grainPhase[m] = phase[1];
    }
}

// Level and pan, then the sum over the lanes, which is copy order.
template <bool Steady>
inline void sumWet (RenderWorkspace& work, int numSamples, int liveLanes) noexcept
{
    const auto& rows = work.rows;
    std::fill (work.wetLeft, work.wetLeft + numSamples, 0.0f);
    std::fill (work.wetRight, work.wetRight + numSamples, 0.0f);
    std::fill (work.weight, work.weight + numSamples, 0.0f);
    for (int l = 0; l < liveLanes; ++l)
    {
        const auto* y = work.values.shifted[l];
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = 0; j < numSamples; ++j)
        {
            const auto r = Steady ? 0 : j;
            // Zero, or one while the copy renders: the products are then exact.
            const auto on = Steady ? 1.0f : rows.running[l][r];
            const auto amplitude =
                copyAmplitude (rows.distanceGain[l][r], rows.levelGain[l][r], y[j], rows.active[l][r], rows.audible[l][r]);
            work.wetLeft[j] += amplitude * rows.panLeft[l][r] * on;
            work.wetRight[j] += amplitude * rows.panRight[l][r] * on;
            work.weight[j] += rows.active[l][r] * on;
        }
    }
}

// The main voice's high-pass then low-pass, one sample at a time in place of
// its read sample. Its chain runs beside the lanes' chains, in the slack their
// latency leaves.
struct MainFilter
{
    explicit MainFilter (RenderWorkspace::MainRun& run, const VoiceDspState& state) noexcept
        : a (run.highPassA), b (run.lowPassB), x (run.shifted), stride (run.ramping ? 1 : 0),
          highPassOut (state.highPassPrevOutput), highPassIn (state.highPassPrevInput), lowPass (state.lowPassState)
    {
    }

    void step (int j) noexcept
    {
        const auto r = j * stride;
        const auto highPassed = highPassStep (a[r], x[j], highPassOut, highPassIn);
        x[j] = lowPassStep (b[r], highPassed, lowPass);
    }

    void store (VoiceDspState& state) const noexcept
    {
        state.highPassPrevOutput = highPassOut;
        state.highPassPrevInput = highPassIn;
        state.lowPassState = lowPass;
    }

    const float* a;
    const float* b;
    float* x;
    int stride;
    float highPassOut, highPassIn, lowPass;
};

#if defined(__AVX2__)
// The filters of up to eight lanes eight samples at a time, the lanes in one
// vector: the samples come in and go out through transposes, and lanes past
// the live ones idle on silence; highPassStep's and lowPassStep's operations.
// The main voice's filter steps beside them. Returns the samples done, a
// multiple of eight.
inline int filterEightLanes (float (&highPassOut)[kLanes], float (&highPassIn)[kLanes], float (&lowPass)[kLanes],
                             const float (&a)[kLanes], const float (&b)[kLanes], float (&x)[kLanes][kRunLength],
                             int liveLanes, int numSamples, MainFilter& main) noexcept
{
    auto previousOutput = _mm256_loadu_ps (highPassOut);
    auto previousInput = _mm256_loadu_ps (highPassIn);
    auto state = _mm256_loadu_ps (lowPass);
    const auto highPassA = _mm256_loadu_ps (a);
    const auto lowPassB = _mm256_loadu_ps (b);
    int j = 0;
    for (; j + 8 <= numSamples; j += 8)
    {
        __m256 rows[8];
        for (int l = 0; l < kLanes; ++l)
            rows[l] = l < liveLanes ? _mm256_loadu_ps (x[l] + j) : _mm256_setzero_ps();
        transposeEight (rows);
        for (int k = 0; k < 8; ++k)
        {
            const auto in = rows[k];
            const auto highPassed =
                _mm256_mul_ps (highPassA, _mm256_sub_ps (_mm256_add_ps (previousOutput, in), previousInput));
            previousOutput = highPassed;
            previousInput = in;
            state = _mm256_add_ps (state, _mm256_mul_ps (_mm256_sub_ps (highPassed, state), lowPassB));
            rows[k] = state;
            main.step (j + k);
        }
        transposeEight (rows);
        for (int l = 0; l < liveLanes; ++l)
            _mm256_storeu_ps (x[l] + j, rows[l]);
    }
    _mm256_storeu_ps (highPassOut, previousOutput);
    _mm256_storeu_ps (highPassIn, previousInput);
    _mm256_storeu_ps (lowPass, state);
    return j;
}
#endif

// One lane's high-pass then low-pass, a sample at a time in place of its
// shifted sample, with its state held here.
struct FilterLane
{
    FilterLane (const RenderWorkspace::LaneRows& laneRows, RenderWorkspace::LaneValues& values, int lane,
                float highPassOutState, float highPassInState, float lowPassState) noexcept
        : rows (laneRows), x (values.shifted[lane]), l (lane), highPassOut (highPassOutState),
          highPassIn (highPassInState), lowPass (lowPassState)
    {
    }

    void load (float highPassOutState, float highPassInState, float lowPassState) noexcept
    {
        highPassOut = highPassOutState;
        highPassIn = highPassInState;
        lowPass = lowPassState;
    }

    void store (float& highPassOutState, float& highPassInState, float& lowPassState) const noexcept
    {
        highPassOutState = highPassOut;
        highPassInState = highPassIn;
        lowPassState = lowPass;
    }

    // A copy that stands still keeps its filters.
    template <bool Steady>
    void step (int j) noexcept
    {
        const auto r = Steady ? 0 : j;
        if (! Steady && rows.running[l][r] == 0.0f)
            return;
        const auto highPassed = highPassStep (rows.highPassA[l][r], x[j], highPassOut, highPassIn);
        x[j] = lowPassStep (rows.lowPassB[l][r], highPassed, lowPass);
    }

    const RenderWorkspace::LaneRows& rows;
    float* x;
    int l;
    float highPassOut, highPassIn, lowPass;
};

// The high-pass then the low-pass, in place of the shifted sample, then the
// wet sum; a copy that stands still keeps its filters and adds nothing. (The
// sum is part of this pass: as a pass of its own, GCC 12 packed the filters'
// lanes worse.)
template <bool Steady>
SORVANEL_NOINLINE void renderFiltersAndSum (RenderWorkspace& work, int numSamples, int liveLanes,
                                             VoiceDspState& mainState) noexcept
{
    MainFilter main (work.mainRun, mainState);
    const auto& rows = work.rows;
    auto& lanes = work.lanes;
    auto& out = work.values;

    float highPassOut[kLanes], highPassIn[kLanes], lowPass[kLanes];
    for (int l = 0; l < liveLanes; ++l)
    {
        highPassOut[l] = lanes.highPassOut[l];
        highPassIn[l] = lanes.highPassIn[l];
        lowPass[l] = lanes.lowPass[l];
    }

    if (Steady && liveLanes > kLanes / 2)
    {
        // All lanes side by side, lanes past the live ones idle.
        float a[kLanes], b[kLanes], x[kLanes];
        for (int l = 0; l < kLanes; ++l)
        {
            const auto live = l < liveLanes;
            a[l] = live ? rows.highPassA[l][0] : 0.0f;
            b[l] = live ? rows.lowPassB[l][0] : 0.0f;
            if (! live)
                highPassOut[l] = highPassIn[l] = lowPass[l] = 0.0f;
        }
        int j = 0;
#if defined(__AVX2__)
        j = filterEightLanes (highPassOut, highPassIn, lowPass, a, b, out.shifted, liveLanes, numSamples, main);
#endif
        for (; j < numSamples; ++j)
        {
            for (int l = 0; l < kLanes; ++l)
                x[l] = l < liveLanes ? out.shifted[l][j] : 0.0f;
            // highPassStep and lowPassStep written out: through their
            // references the vectoriser no longer packs the lanes.
            for (int l = 0; l < kLanes; ++l)
            {
                const auto highPassed = a[l] * (highPassOut[l] + x[l] - highPassIn[l]);
                highPassOut[l] = highPassed;
                highPassIn[l] = x[l];
                lowPass[l] = lowPass[l] + (highPassed - lowPass[l]) * b[l];
            }
            for (int l = 0; l < liveLanes; ++l)
                out.shifted[l][j] = lowPass[l];
            main.step (j);
        }
    }
    else
    {
        // Lanes two by two, each pair's chains in registers, the main voice's
        // beside the first pair's.
        for (int first = 0; first < liveLanes; first += 2)
        {
            const auto withMain = first == 0;
            const auto pair = first + 1 < liveLanes;
            FilterLane lane[2] = { { rows, out, first, highPassOut[first], highPassIn[first], lowPass[first] },
                                   { rows, out, pair ? first + 1 : first, 0.0f, 0.0f, 0.0f } };
            if (pair)
                lane[1].load (highPassOut[first + 1], highPassIn[first + 1], lowPass[first + 1]);
            for (int j = 0; j < numSamples; ++j)
            {
                lane[0].step<Steady> (j);
                if (pair)
                    lane[1].step<Steady> (j);
                if (withMain)
                    main.step (j);
            }
            lane[0].store (highPassOut[first], highPassIn[first], lowPass[first]);
            if (pair)
                lane[1].store (highPassOut[first + 1], highPassIn[first + 1], lowPass[first + 1]);
        }
    }
    main.store (mainState);

    for (int l = 0; l < liveLanes; ++l)
    {
        lanes.highPassOut[l] = highPassOut[l];
        lanes.highPassIn[l] = highPassIn[l];
        lanes.lowPass[l] = lowPass[l];
    }
    sumWet<Steady> (work, numSamples, liveLanes);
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
void renderDrift (RenderWorkspace& work, int lane, int numSamples, float sampleRate, const LfoPhases& lfo,
                  const float (&lastPhase)[4]) noexcept
{
    if (wrapFreeSinceAnchor (work, lane, lastPhase))
        renderDrift<Steady, true, ClosedForm> (work, lane, numSamples, sampleRate, lfo);
    else
        renderDrift<Steady, false, ClosedForm> (work, lane, numSamples, sampleRate, lfo);
}

// LFO phases, then drift, lane by lane. A steady lane whose four phases have
// the closed form over the whole run (most runs) never stores them.
template <bool Steady>
void renderLfoAndDrift (RenderWorkspace& work, int numSamples, int liveLanes, float sampleRate) noexcept
{
    auto& lanes = work.lanes;
    auto& values = work.values;
    const auto last = static_cast<size_t> (numSamples - 1);

    if constexpr (Steady)
    {
        for (int lane = 0; lane < liveLanes; ++lane)
        {
            const auto l = static_cast<size_t> (lane);
            LfoPhases lfo {};
            auto closedForm = true;
            for (size_t q = 0; q < 4; ++q)
                closedForm = closedForm
                             && lfoPhaseRunIsClosedForm (lanes.lfoPhase[q][l], work.rows.lfoStep[l][q][0], numSamples,
                                                         lfo.spacedStep[q]);
            float lastPhase[4];
            if (closedForm)
            {
                const auto polynomial = followsAnchorThroughRun (work, lane, numSamples, lfo.spacedStep);
                for (size_t q = 0; q < 4; ++q)
                {
                    lfo.start[q] = lanes.lfoPhase[q][l];
                    lastPhase[q] = closedFormPhase (lfo.start[q], lfo.spacedStep[q], numSamples - 1);
                    lanes.lfoPhase[q][l] = lastPhase[q];
                }
                if (polynomial)
                    renderPolynomialDrift (work, lane, numSamples, sampleRate);
                else
                    renderDrift<true, true> (work, lane, numSamples, sampleRate, lfo, lastPhase);
                continue;
            }

            for (size_t q = 0; q < 4; ++q)
            {
                stepLfoPhaseRun (lanes.lfoPhase[q][l], work.rows.lfoStep[l][q][0], values.phase[l][q], numSamples);
                lfo.stepped[q] = values.phase[l][q];
                lastPhase[q] = values.phase[l][q][last];
            }
            renderDrift<true, false> (work, lane, numSamples, sampleRate, lfo, lastPhase);
        }
        return;
    }

    renderLfoPhases (work, numSamples, liveLanes);
    for (int lane = 0; lane < liveLanes; ++lane)
    {
        const auto l = static_cast<size_t> (lane);
        LfoPhases lfo {};
        float lastPhase[4];
        for (size_t q = 0; q < 4; ++q)
        {
            lfo.stepped[q] = values.phase[l][q];
            lastPhase[q] = values.phase[l][q][last];
        }
        renderDrift<false, false> (work, lane, numSamples, sampleRate, lfo, lastPhase);
    }
}

template <bool Steady>
void renderPasses (RenderWorkspace& work, const DelayLine& line, int numSamples, int liveLanes, GrainShape grain,
                   float sampleRate, VoiceDspState& mainState) noexcept
{
    renderLfoAndDrift<Steady> (work, numSamples, liveLanes, sampleRate);

    switch (liveLanes)
    {
        case 1: renderGrainPhases<Steady, 1> (work, numSamples, liveLanes, grain); break;
        case 2: renderGrainPhases<Steady, 2> (work, numSamples, liveLanes, grain); break;
        case 3: renderGrainPhases<Steady, 3> (work, numSamples, liveLanes, grain); break;
        case kLanes: renderGrainPhases<Steady, kLanes> (work, numSamples, liveLanes, grain); break;
        default: renderGrainPhases<Steady, 0> (work, numSamples, liveLanes, grain); break;
    }

    auto& values = work.values;
    for (size_t l = 0; l < static_cast<size_t> (liveLanes); ++l)
        renderGrainReads (work.reads, work.writePosition,
                          { values.delaySamples[l], values.grainFirst[l], values.grainSecond[l], values.cents[l],
                            values.shifted[l] },
                          line, numSamples, grain);

    renderFiltersAndSum<Steady> (work, numSamples, liveLanes, mainState);
}
} // namespace

void renderCopyPasses (RenderWorkspace& work, const DelayLine& line, int numSamples, int liveLanes, bool steady,
                       GrainShape grain, float sampleRate, VoiceDspState& mainState) noexcept
{
    if (steady)
        renderPasses<true> (work, line, numSamples, liveLanes, grain, sampleRate, mainState);
    else
        renderPasses<false> (work, line, numSamples, liveLanes, grain, sampleRate, mainState);
}

void filterMainVoiceAlone (RenderWorkspace& work, int numSamples, VoiceDspState& mainState) noexcept
{
    MainFilter main (work.mainRun, mainState);
    for (int j = 0; j < numSamples; ++j)
        main.step (j);
    main.store (mainState);
}
} // namespace SORVANEL_ISA
