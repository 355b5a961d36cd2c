#include "engine/BlockRenderer.h"

#include "engine/GrainPitchShifter.h"
#include "engine/ReferenceRenderer.h"
#include "engine/RenderWorkspace.h"
#include "engine/RunRenderer.h"
#include "engine/VoiceFormulas.h"

#include <juce_core/juce_core.h>

#if SORVANEL_HAS_AVX2_RUNS
namespace avx2
{
std::unique_ptr<RunRenderer> makeRunRenderer();
} // namespace avx2
#endif

namespace
{
bool avx2Available() noexcept
{
#if SORVANEL_HAS_AVX2_RUNS && defined(__MINGW32__)
    // JUCE 7's CPU check built with MinGW asks CPUID leaf 7 with whatever ECX
    // held before instead of sub-leaf 0, and so never sees AVX2.
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#elif SORVANEL_HAS_AVX2_RUNS
    return juce::SystemStats::hasAVX2() && juce::SystemStats::hasFMA3();
#else
    return false;
#endif
}

std::unique_ptr<RunRenderer> makeRuns (bool avx2)
{
#if SORVANEL_HAS_AVX2_RUNS
    if (avx2)
        return avx2::makeRunRenderer();
#endif
    juce::ignoreUnused (avx2);
    return baseline::makeRunRenderer();
}

// Whether every read stays within one buffer length of the write index, with
// room for a run written ahead; only rates below about 1 kHz fail this.
bool fitsRuns (const DelayLine& line, float sampleRate, GrainShape grain) noexcept
{
    if (static_cast<int> (line.buffer.size()) != line.size)
        return false;
    const auto longestRead = msToSamples (sampleRate, engine::kMaxDelayMs) + grain.offset + grain.length + 2.0f;
    return longestRead + static_cast<float> (kRunLength) < static_cast<float> (line.size);
}
} // namespace

RunRenderer::~RunRenderer() = default;

BlockRenderer::BlockRenderer() { prepare (false); }

BlockRenderer::~BlockRenderer() = default;

void BlockRenderer::prepare (bool baselineOnly)
{
    const auto useAvx2 = ! baselineOnly && avx2Available();
    if (runs != nullptr && useAvx2 == avx2Selected)
        return;

    runs = makeRuns (useAvx2);
    avx2Selected = useAvx2;
}

void BlockRenderer::render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept
{
    const auto rate = engine.sampleRate;
    const GrainShape grain { grainLengthSamples (rate), grainOffsetSamples (rate) };
    if (fitsRuns (engine.delayLine, static_cast<float> (rate), grain))
        runs->render (engine, buffer, numIn, numOut);
    else
        ReferenceRenderer::render (engine, buffer, numIn, numOut);
}
