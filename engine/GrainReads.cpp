#include "engine/GrainReads.h"

#include "engine/GrainPitchShifter.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cmath>

inline namespace SORVANEL_ISA
{
namespace
{
// The taps' samples and their neighbours; the neighbour of the last sample is
// the first, which only runs that pass the end of the line read.
template <bool Wraps>
inline void gatherTaps (RenderWorkspace::TapReads& reads, const float* buffer, int size, int numSamples,
                        bool plainNeeded) noexcept
{
    const auto nextOf = [size] (int i) noexcept { return Wraps && i + 1 == size ? 0 : i + 1; };
    for (int t = 1; t < 3; ++t)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto i = reads.index[t][j];
            reads.a[t][j] = buffer[i];
            reads.b[t][j] = buffer[nextOf (i)];
        }
    if (plainNeeded)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto needed = reads.plainMask[j] != 0;
            const auto i = reads.index[0][j];
            reads.a[0][j] = needed ? buffer[i] : 0.0f;
            reads.b[0][j] = needed ? buffer[nextOf (i)] : 0.0f;
        }
}

inline float interpolated (const RenderWorkspace::TapReads& reads, int tap, int j) noexcept
{
    return reads.a[tap][j] + (reads.b[tap][j] - reads.a[tap][j]) * reads.fraction[tap][j];
}
} // namespace

void renderGrainReads (RenderWorkspace::TapReads& reads, const float* writePosition, VoiceRun voice,
                       const DelayLine& line, int numSamples, GrainShape grain) noexcept
{
    const auto* buffer = line.buffer.data();
    const auto size = line.size;
    const auto length = static_cast<float> (size);
    const auto* delaySamples = voice.delaySamples;
    const auto* first = voice.first;
    auto* second = voice.second;

    // The second tap, half a grain behind: one wrap at most.
    const auto halfGrain = 0.5f * grain.length;
    for (int j = 0; j < numSamples; ++j)
        second[j] = wrapOnce (halfGrain + first[j], grain.length);

    int readsLast = 0;
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto wf = writePosition[j];
        const auto tapDelay = delaySamples[j] + grain.offset;
        const float position[3] = { wf - delaySamples[j], wf - (tapDelay + first[j]), wf - (tapDelay + second[j]) };
        for (int t = 0; t < 3; ++t)
        {
            const auto pos = wrapOnce (position[t], length);
            const auto whole = static_cast<int> (pos);
            reads.fraction[t][j] = pos - static_cast<float> (whole);
            // In range already; held there so that no value can read outside.
            const auto index = std::max (0, std::min (whole, size - 1));
            reads.index[t][j] = index;
            readsLast |= static_cast<int> (index == size - 1);
        }
    }

    // From kFullBlendCents of shift on, the blend is exactly 1 and the plain
    // read drops out: plain + (grain - plain) is the grain to within its last
    // bit. Told apart on the bit patterns, which order like the magnitudes.
    const auto* cents = voice.cents;
    const auto fullBlendBits = floatBits (kFullBlendCents);
    int belowFullBlend = 0;
    for (int j = 0; j < numSamples; ++j)
    {
        reads.plainMask[j] = -static_cast<std::int32_t> ((floatBits (cents[j]) & 0x7fffffff) < fullBlendBits);
        belowFullBlend -= reads.plainMask[j];
    }

    // Only runs with a read on the last sample need its neighbour wrapped.
    if (readsLast != 0)
        gatherTaps<true> (reads, buffer, size, numSamples, belowFullBlend > 0);
    else
        gatherTaps<false> (reads, buffer, size, numSamples, belowFullBlend > 0);

    auto* shifted = voice.shifted;
    for (int j = 0; j < numSamples; ++j)
        shifted[j] = grainCrossfade (triangleWindow (first[j], grain.length), interpolated (reads, 1, j),
                                     triangleWindow (second[j], grain.length), interpolated (reads, 2, j));

    if (belowFullBlend > 0)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto plain = interpolated (reads, 0, j);
            shifted[j] = choose (reads.plainMask[j], plain + grainBlend (cents[j]) * (shifted[j] - plain), shifted[j]);
        }
}
} // namespace SORVANEL_ISA
