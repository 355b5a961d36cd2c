#include "engine/SteppedLfoPhases.h"

#include "engine/DriftFormulas.h"
#include "engine/Floats8.h"
#include "engine/TransposeEight.h"
#include "engine/VectorLoop.h"

#include <cstdint>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;
using namespace drift;

// The LFO steps of a lane that is not gated while humanize moves, from sample
// first on: its rows hold sample 0 only (LaneRows leaves the rest to this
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
} // namespace

int renderLfoPhases (RenderWorkspace& work, int numSamples, int liveLanes, float sampleRate) noexcept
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
    if (count == kLanes && ! work.anyLaneGated (liveLanes))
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
} // namespace SORVANEL_ISA
