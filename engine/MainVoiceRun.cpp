#include "engine/MainVoiceRun.h"

#include "engine/GrainPitchShifter.h"
#include "engine/GrainReads.h"
#include "engine/MulAdd.h"
#include "engine/VectorLoop.h"

#include <algorithm>

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;

// The main voice's coefficients for one sample.
struct MainSettings
{
    float metres, delaySamples, ratio, blend, highPassA, lowPassB, distanceGain, level, audible;
    PanGains pan;
};

// The ratio and blend of an interval, worked out again only where it moved
// since the last sample that asked.
inline const RenderWorkspace::MainCache& intervalOf (RenderWorkspace::MainCache& cache, float cents) noexcept
{
    if (! (cents == cache.cents))
    {
        cache.cents = cents;
        cache.ratio = pitchRatio (cents);
        cache.blend = grainBlend (cents);
    }
    return cache;
}

// Recomputed only where an input moved since the last sample that asked.
MainSettings settingsAt (RenderWorkspace& work, int j, double rate) noexcept
{
    auto& cache = work.mainCache;
    MainSettings v;
    v.metres = distanceMetres (work.globalAt (gMainDistance, j), work.globalAt (gDepth, j));
    v.delaySamples = msToSamples (static_cast<float> (rate), mainDelayMs (v.metres, work.globalAt (gMainDelay, j)));

    const auto& interval = intervalOf (cache, voiceCents (work.globalAt (gMainNote, j), work.globalAt (gMainPitch, j)));
    v.ratio = interval.ratio;
    v.blend = interval.blend;
    v.highPassA = cache.highPass.get (work.globalAt (gMainHighPass, j),
                                      [rate] (float f) { return highPassCoefficient (rate, f); });
    v.lowPassB = cache.lowPass.get (rate, v.metres, work.globalAt (gMainLowPass, j), kMainDistanceDarkening);
    v.distanceGain = cache.distance.get (v.metres, [] (float m) { return distanceGain (m); });
    v.level = work.globalAt (gMainLevel, j);
    v.audible = work.globalAt (gMainAudible, j);
    v.pan = cache.pan.get (mainPan (work.globalAt (gMainPan, j)));
    return v;
}

// The coefficients of sample j into the run's rows.
inline void storeSettings (RenderWorkspace::MainRun& run, int j, const MainSettings& v) noexcept
{
    run.highPassA[j] = v.highPassA;
    run.lowPassB[j] = v.lowPassB;
    run.distanceGain[j] = v.distanceGain;
    run.level[j] = v.level;
    run.audible[j] = v.audible;
    run.panLeft[j] = v.pan.left;
    run.panRight[j] = v.pan.right;
}

// The main voice's coefficients along a run whose interval stands, eight
// samples at a time: the same formulas as settingsAt's, whose caches give
// nothing else. A row whose inputs stand is its first value repeated.
SORVANEL_NOINLINE void fillMainRows (RenderWorkspace& work, int numSamples, double rate) noexcept
{
    const auto moves = [&work] (auto... groups) noexcept { return (work.globalRamping[groups] || ...); };
    const auto metresMove = moves (gMainDistance, gDepth);
    for (const auto g : { gDepth, gMainDistance, gMainDelay, gMainHighPass, gMainLowPass, gMainLevel, gMainAudible,
                          gMainPan })
        if (! work.globalRamping[g])
            std::fill (work.global[g] + 1, work.global[g] + numSamples, work.global[g][0]);

    auto& run = work.mainRun;
    const auto* distance = work.global[gMainDistance];
    const auto* depth = work.global[gDepth];
    const auto* delay = work.global[gMainDelay];
    const auto* highPass = work.global[gMainHighPass];
    const auto* lowPass = work.global[gMainLowPass];
    const auto* pan = work.global[gMainPan];
    const auto sampleRate = static_cast<float> (rate);
    const auto fill = [numSamples] (bool moving, float* row, auto valueAt) noexcept
    {
        const auto count = moving ? numSamples : 1;
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = 0; j < count; ++j)
            row[j] = valueAt (j);
        if (! moving)
            std::fill (row + 1, row + numSamples, row[0]);
    };

    fill (metresMove || moves (gMainDelay), run.delaySamples, [=] (int j) noexcept
          { return msToSamples (sampleRate, mainDelayMs (distanceMetres (distance[j], depth[j]), delay[j])); });
    fill (moves (gMainHighPass), run.highPassA, [=] (int j) noexcept { return highPassCoefficient (rate, highPass[j]); });
    fill (metresMove || moves (gMainLowPass), run.lowPassB, [=] (int j) noexcept
          {
              const auto metres = distanceMetres (distance[j], depth[j]);
              return polynomialLowPassCoefficientInRange (rate, darkenedCutoff (metres, kMainDistanceDarkening, lowPass[j]));
          });
    fill (metresMove, run.distanceGain, [=] (int j) noexcept { return distanceGain (distanceMetres (distance[j], depth[j])); });
    if (moves (gMainPan))
    {
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = 0; j < numSamples; ++j)
        {
            const auto gains = polynomialPanGains (mainPan (pan[j]));
            run.panLeft[j] = gains.left;
            run.panRight[j] = gains.right;
        }
    }
    else
    {
        const auto gains = polynomialPanGains (mainPan (pan[0]));
        std::fill (run.panLeft, run.panLeft + numSamples, gains.left);
        std::fill (run.panRight, run.panRight + numSamples, gains.right);
    }
    std::copy (work.global[gMainLevel], work.global[gMainLevel] + numSamples, run.level);
    std::copy (work.global[gMainAudible], work.global[gMainAudible] + numSamples, run.audible);
}

bool mainRampsStand (const RenderWorkspace& work) noexcept
{
    for (const auto g : { gDepth, gMainDistance, gMainDelay, gMainNote, gMainPitch, gMainHighPass, gMainLowPass,
                          gMainLevel, gMainAudible, gMainPan })
        if (work.globalRamping[g])
            return false;
    return true;
}
} // namespace

void readMainVoice (RenderWorkspace& work, EngineState& engine, int numSamples, GrainShape grain) noexcept
{
    const auto rate = engine.sampleRate;
    const auto& line = engine.delayLine;
    auto& run = work.mainRun;

    auto& state = engine.mainState;
    if (! state.grainStarted)
    {
        state.grainPhase = 0.0f;
        state.grainStarted = true;
    }
    // Worked on a local copy, written back at the end of the run.
    auto grainPhase = state.grainPhase;

    run.ramping = ! mainRampsStand (work);
    if (! run.ramping)
    {
        const auto v = settingsAt (work, 0, rate);
        storeSettings (run, 0, v);
        std::fill (run.delaySamples, run.delaySamples + numSamples, v.delaySamples);
        if (v.blend != 0.0f)
        {
            // Shifted and standing still: the grain reads run as a lane's do.
            for (int j = 0; j < numSamples; ++j)
            {
                grainPhase = wrapPosition ((1.0f - v.ratio) + grainPhase, grain.length);
                run.first[j] = grainPhase;
            }
            std::fill (run.cents, run.cents + numSamples, work.mainCache.cents);
            renderGrainReads (work.reads, work.writePosition,
                              { run.delaySamples, run.first, run.second, run.cents, run.shifted }, line, numSamples, grain);
        }
        else
        {
            // Standing still with no blend: the plain reads alone, and a
            // grain phase that moves only where the ratio is not exactly one.
            if (v.ratio != 1.0f)
                for (int j = 0; j < numSamples; ++j)
                    grainPhase = wrapPosition ((1.0f - v.ratio) + grainPhase, grain.length);
            renderPlainReads (work.reads, work.writePosition,
                              { run.delaySamples, nullptr, nullptr, nullptr, run.shifted }, line, numSamples);
        }
    }
    else
    {
        // Moving: the coefficients eight samples at a time, the ratio and
        // blend where the interval moves, then the reads as above, along the
        // moving delays and intervals: the same reads as while standing, so
        // that a sample does not depend on which of the two reached it.
        fillMainRows (work, numSamples, rate);
        for (int j = 0; j < numSamples; ++j)
        {
            const auto cents = voiceCents (work.globalAt (gMainNote, j), work.globalAt (gMainPitch, j));
            const auto ratio = intervalOf (work.mainCache, cents).ratio;
            grainPhase = wrapPosition ((1.0f - ratio) + grainPhase, grain.length);
            run.first[j] = grainPhase;
            run.cents[j] = cents;
        }
        renderGrainReads (work.reads, work.writePosition,
                          { run.delaySamples, run.first, run.second, run.cents, run.shifted }, line, numSamples, grain);
    }

    state.grainPhase = grainPhase;
}

void placeMainVoice (RenderWorkspace& work, int numSamples) noexcept
{
    const auto& run = work.mainRun;
    const auto stride = run.ramping ? 1 : 0;
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = j * stride;
        const auto amplitude = mainAmplitude (run.distanceGain[r], run.level[r], run.shifted[j], run.audible[r]);
        work.mainLeft[j] = amplitude * run.panLeft[r];
        work.mainRight[j] = amplitude * run.panRight[r];
    }
}
} // namespace SORVANEL_ISA
