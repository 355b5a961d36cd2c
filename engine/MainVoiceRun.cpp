#include "engine/MainVoiceRun.h"

#include "engine/GrainPitchShifter.h"
#include "engine/GrainReads.h"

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

// Recomputed only where an input moved since the last sample that asked.
MainSettings settingsAt (RenderWorkspace& work, int j, double rate) noexcept
{
    auto& cache = work.mainCache;
    MainSettings v;
    v.metres = distanceMetres (work.globalAt (gMainDistance, j), work.globalAt (gDepth, j));
    v.delaySamples = msToSamples (static_cast<float> (rate), mainDelayMs (v.metres, work.globalAt (gMainDelay, j)));

    const auto cents = voiceCents (work.globalAt (gMainNote, j), work.globalAt (gMainPitch, j));
    if (! (cents == cache.cents))
    {
        cache.cents = cents;
        cache.ratio = pitchRatio (cents);
        cache.blend = grainBlend (cents);
    }
    v.ratio = cache.ratio;
    v.blend = cache.blend;
    v.highPassA = cache.highPass.get (work.globalAt (gMainHighPass, j),
                                      [rate] (float f) { return highPassCoefficient (rate, f); });
    v.lowPassB = cache.lowPass.get (rate, v.metres, work.globalAt (gMainLowPass, j), kMainDistanceDarkening);
    v.distanceGain = cache.distance.get (v.metres, [] (float m) { return distanceGain (m); });
    v.level = work.globalAt (gMainLevel, j);
    v.audible = work.globalAt (gMainAudible, j);
    v.pan = cache.pan.get (mainPan (work.globalAt (gMainPan, j)));
    return v;
}

// The delayed read for positions less than one buffer length out of range.
inline float readWrapped (const DelayLine& line, float position) noexcept
{
    const auto size = line.size;
    const auto length = static_cast<float> (size);
    if (position < 0.0f)
        position += length;
    if (position >= length)
        position -= length;
    auto i = static_cast<int> (position);
    if (i >= size)
        i = 0;
    const auto next = i + 1 == size ? 0 : i + 1;
    const auto a = line.buffer[static_cast<size_t> (i)];
    const auto b = line.buffer[static_cast<size_t> (next)];
    return a + (b - a) * (position - static_cast<float> (i));
}

// GrainPitchShifter::read for one sample; with no blend the grains add
// nothing (plain + 0 x (grain - plain)) and are not read.
inline float shiftedSample (const DelayLine& line, float writePosition, const MainSettings& v, float& grainPhase,
                            GrainShape grain) noexcept
{
    const auto plain = readWrapped (line, writePosition - v.delaySamples);
    grainPhase = wrapPosition ((1.0f - v.ratio) + grainPhase, grain.length);
    if (v.blend == 0.0f)
        return plain;

    const auto second = wrapPosition (0.5f * grain.length + grainPhase, grain.length);
    const auto tapDelay = v.delaySamples + grain.offset;
    const auto tap1 = readWrapped (line, writePosition - (tapDelay + grainPhase));
    const auto tap2 = readWrapped (line, writePosition - (tapDelay + second));
    const auto grained = grainCrossfade (triangleWindow (grainPhase, grain.length), tap1,
                                         triangleWindow (second, grain.length), tap2);
    return plain + v.blend * (grained - plain);
}

// High-pass, low-pass, level and pan of one read sample.
inline void filterAndPlace (RenderWorkspace& work, VoiceDspState& state, const MainSettings& v, int j, float x) noexcept
{
    const auto highPassed = highPassStep (v.highPassA, x, state.highPassPrevOutput, state.highPassPrevInput);
    const auto y = lowPassStep (v.lowPassB, highPassed, state.lowPassState);
    const auto amplitude = mainAmplitude (v.distanceGain, v.level, y, v.audible);
    work.mainLeft[j] = amplitude * v.pan.left;
    work.mainRight[j] = amplitude * v.pan.right;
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

void renderMainVoice (RenderWorkspace& work, EngineState& engine, int numSamples, GrainShape grain) noexcept
{
    const auto rate = engine.sampleRate;
    const auto& line = engine.delayLine;

    // Worked on a local copy, written back at the end of the run.
    auto state = engine.mainState;
    if (! state.grainStarted)
    {
        state.grainPhase = 0.0f;
        state.grainStarted = true;
    }

    const auto steady = mainRampsStand (work);
    if (steady && settingsAt (work, 0, rate).blend != 0.0f)
    {
        // Shifted and standing still: the grain reads run as a lane's do.
        const auto v = settingsAt (work, 0, rate);
        auto& run = work.mainRun;
        for (int j = 0; j < numSamples; ++j)
        {
            state.grainPhase = wrapPosition ((1.0f - v.ratio) + state.grainPhase, grain.length);
            run.first[j] = state.grainPhase;
        }
        std::fill (run.delaySamples, run.delaySamples + numSamples, v.delaySamples);
        std::fill (run.cents, run.cents + numSamples, work.mainCache.cents);
        renderGrainReads (work.reads, work.writePosition, { run.delaySamples, run.first, run.second, run.cents, run.shifted },
                          line, numSamples, grain);

        for (int j = 0; j < numSamples; ++j)
            filterAndPlace (work, state, v, j, run.shifted[j]);
    }
    else if (steady)
    {
        const auto v = settingsAt (work, 0, rate);
        for (int j = 0; j < numSamples; ++j)
            filterAndPlace (work, state, v, j,
                            shiftedSample (line, work.writePosition[j], v, state.grainPhase, grain));
    }
    else
    {
        for (int j = 0; j < numSamples; ++j)
        {
            const auto v = settingsAt (work, j, rate);
            filterAndPlace (work, state, v, j,
                            shiftedSample (line, work.writePosition[j], v, state.grainPhase, grain));
        }
    }

    engine.mainState = state;
}
} // namespace SORVANEL_ISA
