#include "engine/GrainReads.h"

#include "engine/Floats8.h"
#include "engine/GrainPitchShifter.h"
#include "engine/MulAdd.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

inline namespace SORVANEL_ISA
{
namespace
{
// A read's sample and its neighbour; the neighbour of the last sample is the
// first, which only runs that pass the end of the line read.
template <bool Wraps>
inline void fetchPair (RenderWorkspace::TapReads& reads, int tap, int j, const float* buffer, int size) noexcept
{
    const auto i = reads.index[tap][j];
    reads.a[tap][j] = buffer[i];
    reads.b[tap][j] = buffer[Wraps && i + 1 == size ? 0 : i + 1];
}

#if defined(__AVX2__)
// Eight reads' samples and neighbours at once where all eight lie within 23
// samples past the first, as a tap's reads along a run mostly do (they
// advance by the pitch ratio, at most about two samples a sample): six loads
// and shuffles in place of sixteen scattered loads. False, with nothing
// written, elsewhere (a grain's jump, the end of the line).
inline bool nearbyPairs (__m256i index, const float* buffer, int size, __m256& a, __m256& b) noexcept
{
    constexpr int kWindow = 24;
    const auto base = _mm256_cvtsi256_si32 (index);
    if (base > size - (kWindow + 1))
        return false;
    const auto offsets = _mm256_sub_epi32 (index, _mm256_set1_epi32 (base));
    const auto pastFirst = _mm256_cmpgt_epi32 (offsets, _mm256_set1_epi32 (7));
    const auto before = _mm256_cmpgt_epi32 (_mm256_setzero_si256(), offsets);

    // A tap near unison stays within the first eight: one load and one
    // shuffle each for the samples and their neighbours.
    const auto outsideFirst = _mm256_or_si256 (pastFirst, before);
    if (_mm256_testz_si256 (outsideFirst, outsideFirst))
    {
        a = _mm256_permutevar8x32_ps (_mm256_loadu_ps (buffer + base), offsets);
        b = _mm256_permutevar8x32_ps (_mm256_loadu_ps (buffer + base + 1), offsets);
        return true;
    }

    const auto outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (offsets, _mm256_set1_epi32 (kWindow - 1)), before);
    if (! _mm256_testz_si256 (outside, outside))
        return false;

    // The neighbours come from the same window a sample further on.
    const auto fromSecond = _mm256_castsi256_ps (pastFirst);
    const auto fromThird = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (offsets, _mm256_set1_epi32 (15)));
    const auto pick = [offsets, fromSecond, fromThird] (const float* window) noexcept
    {
        const auto firstTwo = _mm256_blendv_ps (_mm256_permutevar8x32_ps (_mm256_loadu_ps (window), offsets),
                                                _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + 8), offsets),
                                                fromSecond);
        return _mm256_blendv_ps (firstTwo, _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + 16), offsets),
                                 fromThird);
    };
    a = pick (buffer + base);
    b = pick (buffer + base + 1);
    return true;
}

inline bool fetchNearbyPairs (RenderWorkspace::TapReads& reads, int tap, int j, const float* buffer, int size) noexcept
{
    __m256 a, b;
    if (! nearbyPairs (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (reads.index[tap] + j)), buffer, size, a, b))
        return false;
    _mm256_storeu_ps (reads.a[tap] + j, a);
    _mm256_storeu_ps (reads.b[tap] + j, b);
    return true;
}

// Both grain taps of samples j to j + 7, placed, read, interpolated and
// crossfaded in registers, with the formulas of the passes below; false,
// with nothing written, where a tap's eight reads are not nearby.
inline bool crossfadeNearbyTaps (const float* writePosition, VoiceRun voice, const float* buffer, int size, int j,
                                 GrainShape grain, float inverseLength) noexcept
{
    const auto length = static_cast<float> (size);
    const auto first = Floats8::load (voice.first + j);
    const auto second = wrapOnce (0.5f * grain.length + first, grain.length);
    const auto wf = Floats8::load (writePosition + j);
    const auto tapDelay = Floats8::load (voice.delaySamples + j) + grain.offset;
    const auto last = _mm256_set1_epi32 (size - 1);

    Floats8 tap[2];
    const Floats8 phase[2] = { first, second };
    for (int t = 0; t < 2; ++t)
    {
        const auto position = wrapOnce (wf - (tapDelay + phase[t]), length);
        const auto whole = _mm256_cvttps_epi32 (position.v);
        const auto fraction = position - Floats8 (_mm256_cvtepi32_ps (whole));
        const auto index = _mm256_max_epi32 (_mm256_setzero_si256(), _mm256_min_epi32 (whole, last));
        __m256 a, b;
        if (! nearbyPairs (index, buffer, size, a, b))
            return false;
        tap[t] = mulAdd (Floats8 (b) - Floats8 (a), fraction, Floats8 (a));
    }

    grainCrossfadeAt (first, tap[0], tap[1], inverseLength).store (voice.shifted + j);
    return true;
}

// Sample j's grain taps crossfaded, one sample at a time as the passes below
// compute it.
inline float crossfadedTaps (const float* writePosition, VoiceRun voice, const float* buffer, int size, int j,
                             GrainShape grain, float inverseLength) noexcept
{
    const auto first = voice.first[j];
    const auto second = wrapOnce (0.5f * grain.length + first, grain.length);
    const auto tapDelay = voice.delaySamples[j] + grain.offset;
    const auto read = [&] (float phase) noexcept
    {
        const auto position = wrapOnce (writePosition[j] - (tapDelay + phase), static_cast<float> (size));
        const auto whole = static_cast<int> (position);
        const auto fraction = position - static_cast<float> (whole);
        const auto i = std::max (0, std::min (whole, size - 1));
        const auto a = buffer[i];
        const auto b = buffer[i + 1 == size ? 0 : i + 1];
        return mulAdd (b - a, fraction, a);
    };
    return grainCrossfadeAt (first, read (first), read (second), inverseLength);
}
#endif


// The grain taps' samples and their neighbours.
template <bool Wraps>
inline void gatherTaps (RenderWorkspace::TapReads& reads, const float* buffer, int size, int numSamples) noexcept
{
    for (int t = 1; t < 3; ++t)
    {
        int j = 0;
#if defined(__AVX2__)
        if constexpr (! Wraps)
            for (; j + 8 <= numSamples; j += 8)
                if (! fetchNearbyPairs (reads, t, j, buffer, size))
                    for (int k = j; k < j + 8; ++k)
                        fetchPair<false> (reads, t, k, buffer, size);
#endif
        for (; j < numSamples; ++j)
            fetchPair<Wraps> (reads, t, j, buffer, size);
    }
}

// The plain reads' samples where they count, zeros elsewhere.
template <bool Wraps>
inline void gatherPlain (RenderWorkspace::TapReads& reads, const float* buffer, int size, int numSamples) noexcept
{
    int j = 0;
#if defined(__AVX2__)
    // A voice with no blend reads one sample further each sample.
    if constexpr (! Wraps)
        for (; j + 8 <= numSamples; j += 8)
        {
            const auto* mask = reads.plainMask + j;
            const auto all = mask[0] & mask[1] & mask[2] & mask[3] & mask[4] & mask[5] & mask[6] & mask[7];
            if (all == 0 || ! fetchNearbyPairs (reads, 0, j, buffer, size))
                break;
        }
#endif
    for (; j < numSamples; ++j)
    {
        if (reads.plainMask[j] != 0)
            fetchPair<Wraps> (reads, 0, j, buffer, size);
        else
            reads.a[0][j] = reads.b[0][j] = 0.0f;
    }
}

inline float interpolated (const RenderWorkspace::TapReads& reads, int tap, int j) noexcept
{
    return mulAdd (reads.b[tap][j] - reads.a[tap][j], reads.fraction[tap][j], reads.a[tap][j]);
}

// Where the reads fall in the line, taps FirstTap to EndTap - 1 (0 is the
// plain read, 1 and 2 the grain taps). Returns whether any falls on its last
// sample.
template <int FirstTap, int EndTap = 3>
int placeReads (RenderWorkspace::TapReads& reads, const float* writePosition, VoiceRun voice, int size, int numSamples,
                GrainShape grain) noexcept
{
    const auto length = static_cast<float> (size);
    int readsLast = 0;
    SORVANEL_INDEPENDENT_ITERATIONS
    for (int j = 0; j < numSamples; ++j)
    {
        const auto wf = writePosition[j];
        float position[3] = { wf - voice.delaySamples[j], 0.0f, 0.0f };
        if constexpr (EndTap > 1)
        {
            const auto tapDelay = voice.delaySamples[j] + grain.offset;
            position[1] = wf - (tapDelay + voice.first[j]);
            position[2] = wf - (tapDelay + voice.second[j]);
        }
        for (int t = FirstTap; t < EndTap; ++t)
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
    return readsLast;
}
} // namespace

void renderGrainReads (RenderWorkspace::TapReads& reads, const float* writePosition, VoiceRun voice,
                       const DelayLine& line, int numSamples, GrainShape grain) noexcept
{
    const auto* buffer = line.buffer.data();
    const auto size = line.size;
    const auto* first = voice.first;
    auto* second = voice.second;
    auto* shifted = voice.shifted;
    const auto inverseLength = inverseGrainLength (grain.length);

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

#if defined(__AVX2__)
    // The grains alone: eight samples at a time in registers, one at a time
    // where a tap's reads are not nearby.
    if (belowFullBlend == 0)
    {
        int j = 0;
        for (; j + 8 <= numSamples; j += 8)
            if (! crossfadeNearbyTaps (writePosition, voice, buffer, size, j, grain, inverseLength))
                for (int k = j; k < j + 8; ++k)
                    shifted[k] = crossfadedTaps (writePosition, voice, buffer, size, k, grain, inverseLength);
        for (; j < numSamples; ++j)
            shifted[j] = crossfadedTaps (writePosition, voice, buffer, size, j, grain, inverseLength);
        return;
    }
#endif

    // The second tap, half a grain behind: one wrap at most.
    const auto halfGrain = 0.5f * grain.length;
    for (int j = 0; j < numSamples; ++j)
        second[j] = wrapOnce (halfGrain + first[j], grain.length);

    const auto readsLast = belowFullBlend > 0 ? placeReads<0> (reads, writePosition, voice, size, numSamples, grain)
                                              : placeReads<1> (reads, writePosition, voice, size, numSamples, grain);

    // Only runs with a read on the last sample need its neighbour wrapped.
    if (readsLast != 0)
        gatherTaps<true> (reads, buffer, size, numSamples);
    else
        gatherTaps<false> (reads, buffer, size, numSamples);
    if (belowFullBlend > 0)
    {
        if (readsLast != 0)
            gatherPlain<true> (reads, buffer, size, numSamples);
        else
            gatherPlain<false> (reads, buffer, size, numSamples);
    }

    for (int j = 0; j < numSamples; ++j)
        shifted[j] = grainCrossfadeAt (first[j], interpolated (reads, 1, j), interpolated (reads, 2, j),
                                       inverseLength);

    if (belowFullBlend > 0)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto plain = interpolated (reads, 0, j);
            shifted[j] = choose (reads.plainMask[j], mulAdd (grainBlend (cents[j]), shifted[j] - plain, plain), shifted[j]);
        }
}

void renderPlainReads (RenderWorkspace::TapReads& reads, const float* writePosition, VoiceRun voice,
                       const DelayLine& line, int numSamples) noexcept
{
    const auto size = line.size;
    const auto readsLast = placeReads<0, 1> (reads, writePosition, voice, size, numSamples, {});
    std::fill (reads.plainMask, reads.plainMask + numSamples, -1);
    const auto* buffer = line.buffer.data();
    if (readsLast != 0)
        gatherPlain<true> (reads, buffer, size, numSamples);
    else
        gatherPlain<false> (reads, buffer, size, numSamples);
    for (int j = 0; j < numSamples; ++j)
        voice.shifted[j] = interpolated (reads, 0, j);
}
} // namespace SORVANEL_ISA
