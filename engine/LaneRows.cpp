#include "engine/LaneRows.h"

#include "engine/Floats8.h"
#include "engine/RampRun.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cstdint>

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;

// One copy's ramp values for one sample.
struct CopyValues
{
    float pan, distance, delay, note, pitch, gain, highPass, lowPass, active, audible;
};

CopyValues currentValues (const CopySmoothers& c, size_t k) noexcept
{
    return { c[cPan][k].getCurrentValue(),      c[cDistance][k].getCurrentValue(), c[cDelay][k].getCurrentValue(),
             c[cNote][k].getCurrentValue(),     c[cPitch][k].getCurrentValue(),    c[cGain][k].getCurrentValue(),
             c[cHighPass][k].getCurrentValue(), c[cLowPass][k].getCurrentValue(), c[cActive][k].getCurrentValue(),
             c[cAudible][k].getCurrentValue() };
}

// Which of the lane's row groups move along the run, from the ramps of its
// copy and the globals that reach it.
RenderWorkspace::LaneMoves laneMoves (const RenderWorkspace& work, size_t k) noexcept
{
    const auto ramping = work.rampingSmoothers[k];
    const auto moves = [ramping] (int q) { return (ramping & (1u << q)) != 0; };
    const auto* global = work.globalRamping;
    const auto gated = work.activeRamping[k];
    const auto metres = moves (cDistance) || global[gDepth];
    return { gated,
             gated || metres || moves (cDelay) || moves (cNote) || moves (cPitch) || global[gTiming]
                 || global[gHumanize],
             gated || metres || moves (cHighPass) || moves (cLowPass),
             gated || metres || moves (cAudible) || moves (cGain) || moves (cPan) || global[gSpread] };
}

// formula's value at each sample of the run into row: eight samples at a time
// with AVX2, one at a time elsewhere. formula (at) reads each of its inputs
// as at (inputRow), eight samples (Floats8) or one (float).
template <typename Formula>
inline void fillAlongRun (float* row, int numSamples, const Formula& formula) noexcept
{
    int done = 0;
#if defined(__AVX2__)
    done = eachEight (numSamples, [&] (int j)
                      { formula ([j] (const float* in) noexcept { return Floats8::load (in + j); }).store (row + j); });
#endif
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = done; j < numSamples; ++j)
        row[j] = formula ([j] (const float* in) noexcept { return in[j]; });
}

// Row[0] along the rest of the run.
void repeatFirst (float* row, int numSamples) noexcept
{
#if defined(__AVX2__)
    // Sixteen at a time, the last eight ending at numSamples (clang leaves
    // std::fill's tail here a float at a time).
    if (numSamples >= 8)
    {
        const Floats8 first (row[0]);
        int j = 0;
        for (; j + 16 <= numSamples; j += 16)
        {
            first.store (row + j);
            first.store (row + j + 8);
        }
        if (j + 8 <= numSamples)
            first.store (row + j);
        first.store (row + numSamples - 8);
        return;
    }
#endif
    std::fill (row + 1, row + std::max (numSamples, 1), row[0]);
}

// Which of a moving lane's filter and mix rows are worked out along the run
// from sample 0 (the others stand at sample 0).
struct RowsAlongRun
{
    bool highPass = false, lowPass = false, distanceGain = false, level = false, audible = false, pan = false;
};

RowsAlongRun rowsAlongRun (const RenderWorkspace& work, const RenderWorkspace::LaneMoves& moves,
                           std::uint32_t moving) noexcept
{
    const auto movesQ = [moving] (int q) { return (moving & (1u << q)) != 0; };
    const auto* global = work.globalRamping;
    const auto mix = moves.mix;
    return { moves.filters && movesQ (cHighPass),
             moves.filters,
             mix && (movesQ (cDistance) || global[gDepth]),
             mix && movesQ (cGain),
             mix && movesQ (cAudible),
             mix && (movesQ (cPan) || global[gSpread]) };
}

// Sample r of a lane's rows, by group: the copy's values that do not depend
// on its drift.
inline void fillDriftRow (RenderWorkspace& work, size_t l, size_t i, int copy, const CopyValues& v, double rate) noexcept
{
    auto& rows = work.rows;
    auto& cache = work.copyCaches[static_cast<size_t> (copy)];
    const auto r = static_cast<int> (i);
    const auto metres = distanceMetres (v.distance, work.globalAt (gDepth, r));
    rows.delayBase[l][i] = copyBaseDelayMs (work.globalAt (gTiming, r), v.delay, metres);
    rows.centsBase[l][i] = voiceCents (v.note, v.pitch);

    const auto humanize = work.globalAt (gHumanize, r);
    if (! (humanize == cache.lfoHumanize))
    {
        cache.lfoHumanize = humanize;
        const auto frequency = lfoFrequency (copy, humanize);
        for (size_t q = 0; q < 4; ++q)
            cache.lfoSteps[q] = lfoStep (kDriftLfos[q].rate * frequency, rate);
    }
    for (size_t q = 0; q < 4; ++q)
        rows.lfoStep[l][q][i] = cache.lfoSteps[q];
}

// Beside the row fills, what they work out along the run is left to them
// (the caches then keep an older input and its value, which still agree).
template <bool BesideRowFills>
void fillFilterRow (RenderWorkspace& work, size_t l, size_t i, int copy, const CopyValues& v, double rate,
                    const RowsAlongRun& along) noexcept
{
    auto& rows = work.rows;
    auto& cache = work.copyCaches[static_cast<size_t> (copy)];
    if (! (BesideRowFills && along.highPass))
        rows.highPassA[l][i] = cache.highPass.get (v.highPass, [rate] (float f) { return highPassCoefficient (rate, f); });
    if (! (BesideRowFills && along.lowPass))
    {
        const auto metres = distanceMetres (v.distance, work.globalAt (gDepth, static_cast<int> (i)));
        rows.lowPassB[l][i] = cache.lowPass.get (rate, metres, v.lowPass, kCopyDistanceDarkening);
    }
}

template <bool BesideRowFills>
void fillMixRow (RenderWorkspace& work, size_t l, size_t i, int copy, const CopyValues& v,
                 const RowsAlongRun& along) noexcept
{
    auto& rows = work.rows;
    auto& cache = work.copyCaches[static_cast<size_t> (copy)];
    const auto r = static_cast<int> (i);
    rows.active[l][i] = v.active;
    rows.audible[l][i] = v.audible;
    if (! (BesideRowFills && along.distanceGain))
    {
        const auto metres = distanceMetres (v.distance, work.globalAt (gDepth, r));
        rows.distanceGain[l][i] = cache.distance.get (metres, [] (float m) { return distanceGain (m); });
    }
    if (! (BesideRowFills && along.level))
        rows.levelGain[l][i] = cache.level.get (v.gain, [] (float g) { return polynomialDecibelGain (g); });
    if (! (BesideRowFills && along.pan))
    {
        const auto gains = cache.pan.get (copyPan (v.pan, work.globalAt (gSpread, r)));
        rows.panLeft[l][i] = gains.left;
        rows.panRight[l][i] = gains.right;
    }
}

template <bool BesideRowFills = false>
void fillRow (RenderWorkspace& work, size_t l, size_t i, int copy, const CopyValues& v, double rate,
              const RowsAlongRun& along = {}) noexcept
{
    fillDriftRow (work, l, i, copy, v, rate);
    fillFilterRow<BesideRowFills> (work, l, i, copy, v, rate, along);
    fillMixRow<BesideRowFills> (work, l, i, copy, v, along);
}

// The drift rows of a lane that renders on every sample, along the run, from
// its ramps (work.ramp) and the globals, all there along the run. These row
// fills stay out of line: inlined into fillLaneRows, GCC 12 left them scalar.
SORVANEL_NOINLINE void fillDriftRows (RenderWorkspace& work, size_t l, int numSamples) noexcept
{
    auto& rows = work.rows;
    const auto& ramp = work.ramp;
    const auto* depth = work.global[gDepth];
    const auto* timing = work.global[gTiming];
    auto* delayBase = rows.delayBase[l];
    auto* centsBase = rows.centsBase[l];
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto metres = distanceMetres (ramp[cDistance][j], depth[j]);
        delayBase[j] = copyBaseDelayMs (timing[j], ramp[cDelay][j], metres);
        centsBase[j] = voiceCents (ramp[cNote][j], ramp[cPitch][j]);
    }

    // While humanize moves, the drift pass works out the LFO steps past
    // sample 0 as it steps the phases (CopyDrift).
    if (! work.globalRamping[gHumanize])
        for (size_t q = 0; q < 4; ++q)
            std::fill (rows.lfoStep[l][q] + 1, rows.lfoStep[l][q] + numSamples, rows.lfoStep[l][q][0]);
}

// The filter rows of a lane that renders on every sample, along the run.
SORVANEL_NOINLINE void fillFilterRows (RenderWorkspace& work, size_t l, const RowsAlongRun& along, int numSamples,
                                       double rate) noexcept
{
    auto& rows = work.rows;
    const auto& ramp = work.ramp;
    const auto* depth = work.global[gDepth];
    auto* highPass = rows.highPassA[l];
    if (along.highPass)
        fillAlongRun (highPass, numSamples,
                      [&] (auto at) noexcept { return highPassCoefficient (rate, at (ramp[cHighPass])); });
    else
        repeatFirst (highPass, numSamples);
    auto* lowPass = rows.lowPassB[l];
    int done = 0;
#if defined(__AVX2__)
    // Two passes, each short enough to keep its constants in registers: the
    // exponent x along the run, then its coefficient. Cutoffs keep to one side
    // of the series' switch along most runs: only that side is worked out.
    float exponent[kRunLength];
    auto anyBelow = Floats8 (0.0f), allBelow = Floats8 (-0.0f);
    done = eachEight (numSamples, [&] (int j)
    {
        const auto metres = distanceMetres (Floats8::load (ramp[cDistance] + j), Floats8::load (depth + j));
        const auto x = lowPassExponent (
            rate, darkenedCutoff (metres, kCopyDistanceDarkening, Floats8::load (ramp[cLowPass] + j)));
        const auto below = x - 0.5f;
        anyBelow = signsOfEither (anyBelow, below);
        allBelow = signsOfBoth (allBelow, below);
        x.store (exponent + j);
    });
    if (negativeMask (anyBelow) == 0)
        eachEight (numSamples, [&] (int j)
                   { heldLowPassCoefficient (lowPassComplement (Floats8::load (exponent + j))).store (lowPass + j); });
    else if (negativeMask (allBelow) == 0xff)
        eachEight (numSamples, [&] (int j)
                   { heldLowPassCoefficient (lowPassSeries (Floats8::load (exponent + j))).store (lowPass + j); });
    else
        eachEight (numSamples, [&] (int j)
        {
            const auto x = Floats8::load (exponent + j);
            heldLowPassCoefficient (whereNegative (x - 0.5f, lowPassSeries (x), lowPassComplement (x))).store (lowPass + j);
        });
#endif
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = done; j < numSamples; ++j)
        lowPass[j] = polynomialLowPassCoefficientInRange (
            rate, darkenedCutoff (distanceMetres (ramp[cDistance][j], depth[j]), kCopyDistanceDarkening, ramp[cLowPass][j]));
}

// The mix rows of a lane that renders on every sample, along the run, from
// the ramps (work.ramp) that move: the pan gains eight samples at a time.
SORVANEL_NOINLINE void fillMixRows (RenderWorkspace& work, size_t l, const RowsAlongRun& along, int numSamples) noexcept
{
    auto& rows = work.rows;
    const auto& ramp = work.ramp;

    if (along.distanceGain)
        fillAlongRun (rows.distanceGain[l], numSamples, [&] (auto at) noexcept
                      { return distanceGain (distanceMetres (at (ramp[cDistance]), at (work.global[gDepth]))); });
    else
        repeatFirst (rows.distanceGain[l], numSamples);

    if (along.level)
        fillAlongRun (rows.levelGain[l], numSamples,
                      [&] (auto at) noexcept { return polynomialDecibelGain (at (ramp[cGain])); });
    else
        repeatFirst (rows.levelGain[l], numSamples);

    if (along.audible)
        std::copy (ramp[cAudible], ramp[cAudible] + numSamples, rows.audible[l]);
    else
        repeatFirst (rows.audible[l], numSamples);
    repeatFirst (rows.active[l], numSamples);

    if (along.pan)
    {
        const auto* pan = ramp[cPan];
        const auto* spread = work.global[gSpread];
        auto* left = rows.panLeft[l];
        auto* right = rows.panRight[l];
        int done = 0;
#if defined(__AVX2__)
        done = eachEight (numSamples, [&] (int j)
        {
            const auto gains = polynomialPanGainsInRange (copyPan (Floats8::load (pan + j), Floats8::load (spread + j)));
            gains.left.store (left + j);
            gains.right.store (right + j);
        });
#endif
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = done; j < numSamples; ++j)
        {
            const auto gains = polynomialPanGainsInRange (copyPan (pan[j], spread[j]));
            left[j] = gains.left;
            right[j] = gains.right;
        }
    }
    else
    {
        repeatFirst (rows.panLeft[l], numSamples);
        repeatFirst (rows.panRight[l], numSamples);
    }
}
} // namespace

void fillLaneRows (RenderWorkspace& work, CopySmoothers& smoothers, int lane, int numSamples, double rate) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto copy = work.lanes.copy[l];
    const auto k = static_cast<size_t> (copy);
    const auto moves = laneMoves (work, k);
    work.moves[l] = moves;
    // A gliding interval moves too far within a run to continue from an anchor.
    work.lanes.exactRatio[l] = (work.rampingSmoothers[k] & ((1u << cNote) | (1u << cPitch))) != 0;
    work.rows.running[l][0] = 1.0f;

    auto values = currentValues (smoothers, k);
    if (! (moves.drift || moves.filters || moves.mix))
    {
        fillRow (work, l, 0, copy, values, rate);
        return;
    }

    if (moves.gated)
    {
        for (int j = 0; j < numSamples; ++j)
        {
            const auto i = static_cast<size_t> (j);
            values.active = work.copyActive[k][i];
            const auto renders = values.active > kSilentActiveValue;
            if (renders)
            {
                values.pan = smoothers[cPan][k].getNextValue();
                values.distance = smoothers[cDistance][k].getNextValue();
                values.delay = smoothers[cDelay][k].getNextValue();
                values.note = smoothers[cNote][k].getNextValue();
                values.pitch = smoothers[cPitch][k].getNextValue();
                values.gain = smoothers[cGain][k].getNextValue();
                values.highPass = smoothers[cHighPass][k].getNextValue();
                values.lowPass = smoothers[cLowPass][k].getNextValue();
                values.audible = smoothers[cAudible][k].getNextValue();
            }
            fillRow (work, l, i, copy, values, rate);
            work.rows.running[l][i] = renders ? 1.0f : 0.0f;
        }
        return;
    }

    // Only the ramps that move are stepped, each along the whole run.
    auto& ramp = work.ramp;
    std::uint32_t moving = 0;
    for (size_t q = 0; q < kNumCopySmoothers; ++q)
    {
        auto& smoother = smoothers[q][k];
        if (q == cActive || ! smoother.isSmoothing())
        {
            ramp[q][0] = smoother.getTargetValue();
            continue;
        }
        moving |= 1u << q;
        stepRampRun (smoother, ramp[q], numSamples);
    }
    const auto valuesAt = [&ramp, moving, &values] (int j)
    {
        const auto at = [&ramp, moving, j] (int q) { return ramp[q][(moving & (1u << q)) != 0 ? j : 0]; };
        return CopyValues { at (cPan),  at (cDistance), at (cDelay),    at (cNote),  at (cPitch),
                            at (cGain), at (cHighPass), at (cLowPass), values.active, at (cAudible) };
    };

    const auto along = rowsAlongRun (work, moves, moving);
    fillRow<true> (work, l, 0, copy, valuesAt (0), rate, along);
    // The rows' formulas take every input along the run.
    if (! work.copyGlobalsAlongRun)
    {
        for (const auto g : { gSpread, gDepth, gTiming, gHumanize })
            if (! work.globalRamping[g])
                repeatFirst (work.global[g], numSamples);
        work.copyGlobalsAlongRun = true;
    }
    // Of the ramps that stand, only those the row fills below read along the
    // run are stored along it.
    const auto bit = [] (int q) { return 1u << q; };
    std::uint32_t readAlong = 0;
    if (moves.drift) // fillDriftRows' inputs
        readAlong |= bit (cDistance) | bit (cDelay) | bit (cNote) | bit (cPitch);
    if (along.lowPass)
        readAlong |= bit (cDistance) | bit (cLowPass);
    if (along.distanceGain)
        readAlong |= bit (cDistance);
    if (along.pan)
        readAlong |= bit (cPan);
    for (const auto q : { cPan, cDistance, cDelay, cNote, cPitch, cLowPass })
        if ((readAlong & ~moving & bit (q)) != 0)
            repeatFirst (ramp[q], numSamples);
    if (moves.drift)
        fillDriftRows (work, l, numSamples);
    if (moves.filters)
        fillFilterRows (work, l, along, numSamples, rate);
    if (moves.mix)
        fillMixRows (work, l, along, numSamples);
}
} // namespace SORVANEL_ISA
