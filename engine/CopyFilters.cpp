#include "engine/CopyFilters.h"

#include "engine/Floats8.h"
#include "engine/TransposeEight.h"
#include "engine/VectorLoop.h"

#include <algorithm>

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;

// Level and pan of one lane added to the sum: its rows at sample 0 where they
// stand, along the run where they move, and its running row where it is gated.
template <bool Moves, bool Gated>
inline void addLaneToWet (RenderWorkspace& work, int l, int numSamples) noexcept
{
    const auto& rows = work.rows;
    const auto* y = work.values.shifted[l];
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = Moves ? j : 0;
        // Zero, or one while the copy renders: the products are then exact.
        const auto on = Gated ? rows.running[l][r] : 1.0f;
        const auto amplitude =
            copyAmplitude (rows.distanceGain[l][r], rows.levelGain[l][r], y[j], rows.active[l][r], rows.audible[l][r]);
        work.wetLeft[j] += amplitude * rows.panLeft[l][r] * on;
        work.wetRight[j] += amplitude * rows.panRight[l][r] * on;
        work.weight[j] += rows.active[l][r] * on;
    }
}

// Level and pan, then the sum over the lanes, which is copy order.
inline void sumWet (RenderWorkspace& work, int numSamples, int liveLanes) noexcept
{
    std::fill (work.wetLeft, work.wetLeft + numSamples, 0.0f);
    std::fill (work.wetRight, work.wetRight + numSamples, 0.0f);
    std::fill (work.weight, work.weight + numSamples, 0.0f);
    for (int l = 0; l < liveLanes; ++l)
    {
        const auto& moves = work.moves[l];
        if (moves.gated)
            addLaneToWet<true, true> (work, l, numSamples);
        else if (moves.mix)
            addLaneToWet<true, false> (work, l, numSamples);
        else
            addLaneToWet<false, false> (work, l, numSamples);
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
// the live ones idle on silence; highPassStep and lowPassStep eight wide.
// The coefficients are the rows' sample 0, or, AlongRows, each sample's (every
// live lane's rows filled), which come in through transposes too. The main
// voice's filter steps beside them. Returns the samples done, a multiple of
// eight.
template <bool AlongRows>
inline int filterEightLanes (float (&highPassOut)[kLanes], float (&highPassIn)[kLanes], float (&lowPass)[kLanes],
                             const RenderWorkspace::LaneRows& rows, float (&x)[kLanes][kRunLength], int liveLanes,
                             int numSamples, MainFilter& main) noexcept
{
    // Each live lane's row from sample j, silence past them.
    const auto loadLanes = [liveLanes] (const float (&row)[kLanes][kRunLength], int j, __m256 (&lanes)[8]) noexcept
    {
        for (int l = 0; l < kLanes; ++l)
            lanes[l] = l < liveLanes ? _mm256_loadu_ps (row[l] + j) : _mm256_setzero_ps();
    };
    Floats8 standingA (0.0f), standingB (0.0f);
    if constexpr (! AlongRows)
    {
        float a[kLanes], b[kLanes];
        for (int l = 0; l < kLanes; ++l)
        {
            a[l] = l < liveLanes ? rows.highPassA[l][0] : 0.0f;
            b[l] = l < liveLanes ? rows.lowPassB[l][0] : 0.0f;
        }
        standingA = Floats8::load (a);
        standingB = Floats8::load (b);
    }

    auto previousOutput = Floats8::load (highPassOut);
    auto previousInput = Floats8::load (highPassIn);
    auto state = Floats8::load (lowPass);
    int j = 0;
    for (; j + 8 <= numSamples; j += 8)
    {
        __m256 in[8], a[8], b[8];
        loadLanes (x, j, in);
        transposeEight (in);
        if constexpr (AlongRows)
        {
            loadLanes (rows.highPassA, j, a);
            loadLanes (rows.lowPassB, j, b);
            transposeEight (a);
            transposeEight (b);
        }
        for (int k = 0; k < 8; ++k)
        {
            const auto highPassA = AlongRows ? Floats8 (a[k]) : standingA;
            const auto lowPassB = AlongRows ? Floats8 (b[k]) : standingB;
            const auto highPassed = highPassStep (highPassA, Floats8 (in[k]), previousOutput, previousInput);
            in[k] = lowPassStep (lowPassB, highPassed, state).v;
            main.step (j + k);
        }
        transposeEight (in);
        for (int l = 0; l < liveLanes; ++l)
            _mm256_storeu_ps (x[l] + j, in[l]);
    }
    previousOutput.store (highPassOut);
    previousInput.store (highPassIn);
    state.store (lowPass);
    return j;
}
#endif

// One lane's high-pass then low-pass, a sample at a time in place of its
// shifted sample, with its state held here; its coefficients along the run
// where they move.
struct FilterLane
{
    FilterLane (const RenderWorkspace& work, RenderWorkspace::LaneValues& values, int lane, float highPassOutState,
                float highPassInState, float lowPassState) noexcept
        : rows (work.rows), x (values.shifted[lane]), l (lane), stride (work.moves[lane].filters ? 1 : 0),
          gated (work.moves[lane].gated), highPassOut (highPassOutState), highPassIn (highPassInState),
          lowPass (lowPassState)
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

    // A copy that stands still keeps its filters. Steady: every lane's
    // coefficients stand and it renders on every sample.
    template <bool Steady>
    void step (int j) noexcept
    {
        const auto r = Steady ? 0 : j * stride;
        if (! Steady && gated && rows.running[l][j] == 0.0f)
            return;
        const auto highPassed = highPassStep (rows.highPassA[l][r], x[j], highPassOut, highPassIn);
        x[j] = lowPassStep (rows.lowPassB[l][r], highPassed, lowPass);
    }

    const RenderWorkspace::LaneRows& rows;
    float* x;
    int l;
    int stride;
    bool gated;
    float highPassOut, highPassIn, lowPass;
};

// The high-pass then the low-pass, in place of the shifted sample, then the
// wet sum; a copy that stands still keeps its filters and adds nothing. (The
// sum is part of this pass: as a pass of its own, GCC 12 packed the filters'
// lanes worse.) Steady: every lane's coefficients stand and it renders on
// every sample.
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
        j = filterEightLanes<false> (highPassOut, highPassIn, lowPass, rows, out.shifted, liveLanes, numSamples, main);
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
        int done = 0;
#if defined(__AVX2__)
        // Most lanes live and none gated: all side by side, as above, with
        // their coefficients along the run.
        if (! work.anyLaneGated (liveLanes) && liveLanes > kLanes / 2)
        {
            auto& laneRows = work.rows;
            for (int l = 0; l < liveLanes; ++l)
                if (! work.moves[l].filters)
                {
                    std::fill (laneRows.highPassA[l] + 1, laneRows.highPassA[l] + numSamples, laneRows.highPassA[l][0]);
                    std::fill (laneRows.lowPassB[l] + 1, laneRows.lowPassB[l] + numSamples, laneRows.lowPassB[l][0]);
                }
            for (int l = liveLanes; l < kLanes; ++l)
                highPassOut[l] = highPassIn[l] = lowPass[l] = 0.0f;
            done = filterEightLanes<true> (highPassOut, highPassIn, lowPass, laneRows, out.shifted, liveLanes,
                                           numSamples, main);
        }
#endif
        // Lanes two by two, each pair's chains in registers, the main voice's
        // beside the first pair's (from where the above left off).
        for (int first = 0; first < liveLanes; first += 2)
        {
            const auto withMain = first == 0;
            const auto pair = first + 1 < liveLanes;
            FilterLane lane[2] = { { work, out, first, highPassOut[first], highPassIn[first], lowPass[first] },
                                   { work, out, pair ? first + 1 : first, 0.0f, 0.0f, 0.0f } };
            if (pair)
                lane[1].load (highPassOut[first + 1], highPassIn[first + 1], lowPass[first + 1]);
            for (int j = done; j < numSamples; ++j)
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
    sumWet (work, numSamples, liveLanes);
}
} // namespace

void renderCopyFiltersAndSum (RenderWorkspace& work, int numSamples, int liveLanes, VoiceDspState& mainState) noexcept
{
    auto stand = true;
    for (int l = 0; l < liveLanes; ++l)
        stand = stand && ! work.moves[l].filters;
    if (stand)
        renderFiltersAndSum<true> (work, numSamples, liveLanes, mainState);
    else
        renderFiltersAndSum<false> (work, numSamples, liveLanes, mainState);
}

void filterMainVoiceAlone (RenderWorkspace& work, int numSamples, VoiceDspState& mainState) noexcept
{
    MainFilter main (work.mainRun, mainState);
    for (int j = 0; j < numSamples; ++j)
        main.step (j);
    main.store (mainState);
}
} // namespace SORVANEL_ISA
