#include "engine/CopyPasses.h"

#include "engine/CopyDrift.h"
#include "engine/CopyFilters.h"
#include "engine/GrainReads.h"
#include "engine/TransposeEight.h"
#include "engine/VectorLoop.h"

inline namespace SORVANEL_ISA
{
// The passes run over the whole run: LFO phases and drift (CopyDrift), grain
// phases (here), grain reads (GrainReads), then filters and the wet sum
// (CopyFilters). The recurrences (grain phases, filters, and LFO phases while
// ramps move) step all lanes together, sample by sample, so that their chains
// overlap; everything between them runs lane by lane along the run, where the
// compiler vectorises across samples.
namespace
{
using namespace engine;

#if defined(__AVX2__)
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
        const bool gated[2] = { ! Steady && work.moves[l].gated, ! Steady && work.moves[m].gated };
        for (int j = 0; j < numSamples; ++j)
        {
            const float first[2] = { wrapPosition ((1.0f - out.ratio[l][j]) + phase[0], grain.length),
                                     wrapPosition ((1.0f - out.ratio[m][j]) + phase[1], grain.length) };
            out.grainFirst[l][j] = first[0];
            out.grainFirst[m][j] = first[1];
            if (! gated[0] || rows.running[l][j] != 0.0f)
                phase[0] = first[0];
            if (! gated[1] || rows.running[m][j] != 0.0f)
                phase[1] = first[1];
        }
        lanes.grainPhase[l] = phase[0];
        lanes.grainPhase[m] = phase[1];
    }
}

// Steady: no lane is gated, so every lane renders on every sample.
template <bool Steady>
void renderPasses (RenderWorkspace& work, const DelayLine& line, int numSamples, int liveLanes, GrainShape grain,
                   float sampleRate, VoiceDspState& mainState) noexcept
{
    renderCopyDrift (work, numSamples, liveLanes, sampleRate);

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

    renderCopyFiltersAndSum (work, numSamples, liveLanes, mainState);
}
} // namespace

void renderCopyPasses (RenderWorkspace& work, const DelayLine& line, int numSamples, int liveLanes, GrainShape grain,
                       float sampleRate, VoiceDspState& mainState) noexcept
{
    if (work.anyLaneGated (liveLanes))
        renderPasses<false> (work, line, numSamples, liveLanes, grain, sampleRate, mainState);
    else
        renderPasses<true> (work, line, numSamples, liveLanes, grain, sampleRate, mainState);
}
} // namespace SORVANEL_ISA
