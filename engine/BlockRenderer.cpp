#include "engine/BlockRenderer.h"

#include "engine/BranchFree.h"
#include "engine/DspFunctions.h"
#include "engine/GrainPitchShifter.h"
#include "engine/LfoPhaseRun.h"
#include "engine/ReferenceRenderer.h"
#include "engine/VectorClones.h"

#include <cmath>
#include <cstdint>
#include <limits>


namespace
{
using namespace engine;

// Samples rendered per run: the input is written this far ahead of the reads.
constexpr int kRunLength = 256;
constexpr int kLanes = kNumCopies;

constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.1415927f;
// 2 pi in single precision is this much above the true value.
constexpr float kTwoPiExcess = 1.7484555e-7f;
constexpr double kLn2 = 0.69314718055994530942;

// Shifts beyond what the parameters reach (about 1266 cents) come only from raw
// stores; held here, the grain phase moves by less than a grain per sample.
constexpr float kMaxShiftCents = 4800.0f;

float darkenedCutoff (float metres, float darkening, float cutoff) noexcept
{
    const auto closeness = std::clamp (metres / kDarkeningDistanceMetres, 0.0f, 1.0f);
    return std::clamp ((1.0f - darkening * closeness) * cutoff, kMinLowPassHz, kMaxCutoffHz);
}

// The delayed read for positions less than one buffer length out of range.
inline float readWrapped (const float* buffer, int size, float position) noexcept
{
    const auto length = static_cast<float> (size);
    if (position < 0.0f)
        position += length;
    if (position >= length)
        position -= length;
    auto i = static_cast<int> (position);
    if (i >= size)
        i = 0;
    const auto next = i + 1 == size ? 0 : i + 1;
    const auto a = buffer[i];
    const auto b = buffer[next];
    return a + (b - a) * (position - static_cast<float> (i));
}

// A value recomputed only when its input changes; the NaN start forces the first.
struct Cached
{
    float input = kUnset;
    float value = 0.0f;

    template <typename Compute>
    float get (float x, Compute&& compute) noexcept
    {
        if (! (x == input))
        {
            input = x;
            value = compute (x);
        }
        return value;
    }
};

struct CachedLowPass
{
    float metres = kUnset;
    float cutoff = kUnset;
    float value = 0.0f;

    float get (double rate, float m, float c, float darkening) noexcept
    {
        if (! (m == metres && c == cutoff))
        {
            metres = m;
            cutoff = c;
            value = lowPassCoefficient (rate, darkenedCutoff (m, darkening, c));
        }
        return value;
    }
};

struct CachedPan
{
    float input = kUnset;
    PanGains value { 0.0f, 0.0f };

    PanGains get (float pan) noexcept
    {
        if (! (pan == input))
        {
            input = pan;
            value = panGains (pan);
        }
        return value;
    }
};

struct CopyCache
{
    Cached highPass, distance, level;
    CachedLowPass lowPass;
    CachedPan pan;
    float lfoHumanize = kUnset;
    float lfoSteps[4] {};
};

struct MainCache
{
    Cached highPass, distance;
    CachedLowPass lowPass;
    CachedPan pan;
    float cents = kUnset;
    float ratio = 1.0f;
    float blend = 0.0f;
};

// One copy's smoother values for one sample.
struct CopyValues
{
    float pan, distance, delay, note, pitch, gain, highPass, lowPass, active, audible;
};

struct Grain
{
    float length;
    float offset;
};
} // namespace

//==============================================================================
struct BlockRenderer::Workspace
{
    // Per-sample inputs of one run, [lane][sample]; only sample 0 is used
    // while nothing ramps.
    struct LaneRows
    {
        float active[kLanes][kRunLength];
        float audible[kLanes][kRunLength];
        float running[kLanes][kRunLength]; // 1 or 0
        float delayBase[kLanes][kRunLength];
        float centsBase[kLanes][kRunLength];
        float highPassA[kLanes][kRunLength];
        float lowPassB[kLanes][kRunLength];
        float distanceGain[kLanes][kRunLength];
        float levelGain[kLanes][kRunLength];
        float panLeft[kLanes][kRunLength];
        float panRight[kLanes][kRunLength];
        float lfoStep[kLanes][4][kRunLength];
    };

    // The rendered copies' state, struct-of-arrays, for the length of a run.
    struct Lanes
    {
        int copy[kLanes];
        float lfoPhase[4][kLanes];
        float grainPhase[kLanes];
        float lowPass[kLanes];
        float highPassOut[kLanes];
        float highPassIn[kLanes];

        // Phase offsets inside the drift sines: 4.7 o, 9.3 o, 7.1 o and 5.2 o.
        float argOffset[4][kLanes];

        // Sines are continued from an exact value at the start of the run.
        float anchorArg[4][kLanes];
        float anchorSin[4][kLanes];
        float anchorCos[4][kLanes];
        float anchorExponent[kLanes];
        double anchorRatio[kLanes];
        bool exactRatio[kLanes];
    };

    float global[kNumGlobalSmoothers][kRunLength];
    bool globalRamping[kNumGlobalSmoothers];
    float driftSmall[kRunLength];
    float driftLarge[kRunLength];
    float writePosition[kRunLength]; // the write index of each sample, as a float

    float rawLeft[kRunLength];
    float rawRight[kRunLength];
    float inLeft[kRunLength];
    float inRight[kRunLength];
    float mainLeft[kRunLength];
    float mainRight[kRunLength];
    float wetLeft[kRunLength];
    float wetRight[kRunLength];
    float weight[kRunLength];
    bool weightSteady = false; // the same weight on every sample of the run

    float copyActive[kNumCopies][kRunLength];
    bool pitchRamping[kNumCopies];
    bool activeRamping[kNumCopies];

    // What the passes over the lanes hand on, [lane][sample].
    struct LaneValues
    {
        float phase[kLanes][4][kRunLength];
        float delaySamples[kLanes][kRunLength];
        float cents[kLanes][kRunLength];
        float ratio[kLanes][kRunLength];
        float grainFirst[kLanes][kRunLength];
        float grainSecond[kLanes][kRunLength];
        float shifted[kLanes][kRunLength];
    };

    // One lane's reads, [tap][sample].
    struct Reads
    {
        int index[3][kRunLength];
        float fraction[3][kRunLength];
        std::int32_t plainMask[kRunLength]; // all ones where the plain read counts
        float a[3][kRunLength];
        float b[3][kRunLength];
    };

    LaneRows rows;
    Lanes lanes;
    LaneValues laneValues;
    Reads reads;

    // The main voice's run while it is shifted and its ramps stand.
    struct MainRun
    {
        float delaySamples[kRunLength];
        float first[kRunLength];
        float second[kRunLength];
        float cents[kRunLength];
        float shifted[kRunLength];
    };
    MainRun mainRun;

    std::array<CopyCache, kNumCopies> copyCaches;

    // Runs end where the write index is a multiple of the run length, so the
    // sines are anchored at the same samples however the host splits blocks.
    struct Anchor
    {
        std::uint64_t period = std::numeric_limits<std::uint64_t>::max();
        float arg[4] {};
        float sine[4] {};
        float cosine[4] {};
    };
    std::array<Anchor, kNumCopies> copyAnchors {};
    std::uint64_t period = 0;
    MainCache mainCache;
    double cachedRate = 0.0;

    void forgetCaches (double rate) noexcept
    {
        copyCaches = {};
        mainCache = {};
        cachedRate = rate;
    }
};

namespace
{
using Workspace = BlockRenderer::Workspace;

// Writes one lane's row: the per-copy products of the formulas that do not
// depend on the drift.
void fillLaneRow (Workspace::LaneRows& rows, int r, int lane, int copy, CopyCache& cache, const CopyValues& v,
                  float spread, float depth, float timing, float humanize, double rate) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto i = static_cast<size_t> (r);
    const auto metres = v.distance * 0.01f * depth;

    rows.active[l][i] = v.active;
    rows.audible[l][i] = v.audible;
    rows.delayBase[l][i] = timing + kCopyBaseDelayMs + v.delay + metres / kSpeedOfSound * 1000.0f;
    rows.centsBase[l][i] = v.note * 100.0f + v.pitch;
    rows.highPassA[l][i] = cache.highPass.get (v.highPass, [rate] (float f) { return highPassCoefficient (rate, f); });
    rows.lowPassB[l][i] = cache.lowPass.get (rate, metres, v.lowPass, kCopyDistanceDarkening);
    rows.distanceGain[l][i] = cache.distance.get (metres, [] (float m) { return distanceGain (m); });
    rows.levelGain[l][i] = cache.level.get (v.gain, [] (float g) { return juce::Decibels::decibelsToGain (g); });

    const auto gains = cache.pan.get (std::clamp (v.pan * 0.01f * spread, -1.0f, 1.0f));
    rows.panLeft[l][i] = gains.left;
    rows.panRight[l][i] = gains.right;

    if (! (humanize == cache.lfoHumanize))
    {
        // As advanceLfoPhase steps them.
        cache.lfoHumanize = humanize;
        const auto sr = static_cast<float> (rate);
        const auto f = 0.05f + 0.025f * static_cast<float> (copy) + 0.26f * humanize;
        cache.lfoSteps[0] = f * kTwoPi / sr;
        cache.lfoSteps[1] = 0.57f * f * kTwoPi / sr;
        cache.lfoSteps[2] = 0.83f * f * kTwoPi / sr;
        cache.lfoSteps[3] = 0.41f * f * kTwoPi / sr;
    }
    for (size_t q = 0; q < 4; ++q)
        rows.lfoStep[l][q][i] = cache.lfoSteps[q];
}

// The copies in passes over the whole run. The recurrences (grain phases,
// filters, and LFO phases while ramps move) step all copies together, sample by
// sample, so that their chains overlap; everything between them runs copy by
// copy along the run, where the compiler vectorises across samples. Steady runs
// have every lane rendering on every sample with the inputs of sample 0.
template <bool Steady>
SORVANEL_VECTOR_CLONES void renderLfoPhases (Workspace& w, int numSamples, int liveLanes) noexcept
{
    auto& rows = w.rows;
    auto& s = w.lanes;
    auto& v = w.laneValues;

    if constexpr (Steady)
    {
        // Each phase on its own, mostly in closed form.
        for (int l = 0; l < liveLanes; ++l)
            for (int q = 0; q < 4; ++q)
                stepLfoPhaseRun (s.lfoPhase[q][l], rows.lfoStep[l][q][0], v.phase[l][q], numSamples);
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = Steady ? 0 : j;
        for (int l = 0; l < liveLanes; ++l)
        {
            const auto on = Steady || rows.running[l][r] != 0.0f;
            for (int q = 0; q < 4; ++q)
            {
                // As advanceLfoPhase steps it.
                auto ph = s.lfoPhase[q][l] + rows.lfoStep[l][q][r];
                if (ph >= kTwoPi)
                    ph -= kTwoPi;
                v.phase[l][q][j] = ph;
                if (on)
                    s.lfoPhase[q][l] = ph;
            }
        }
    }
}

// Drift, delay and pitch ratio of one lane along the run. Without a wrap of
// the LFO phases since the anchor, every step from it is a small positive one.
template <bool Steady, bool WrapFree>
SORVANEL_VECTOR_CLONES void renderDrift (Workspace& w, int lane, int numSamples, float sr) noexcept
{
    const auto& rows = w.rows;
    const auto& s = w.lanes;
    auto& v = w.laneValues;
    const auto l = static_cast<size_t> (lane);

    const float* phase[4] = { v.phase[l][0], v.phase[l][1], v.phase[l][2], v.phase[l][3] };
    float offset[4], anchorArg[4], anchorSin[4], anchorCos[4];
    for (size_t q = 0; q < 4; ++q)
    {
        offset[q] = s.argOffset[q][l];
        anchorArg[q] = s.anchorArg[q][l];
        anchorSin[q] = s.anchorSin[q][l];
        anchorCos[q] = s.anchorCos[q][l];
    }
    const auto* delayBase = rows.delayBase[l];
    const auto* centsBase = rows.centsBase[l];
    auto* delaySamples = v.delaySamples[l];
    auto* cents = v.cents[l];

    // sin (anchor + d) from the anchor's sine and cosine: d is a few hundredths
    // of a radian at most, or a wrap away.
    const auto near = [] (float arg, float anchor) noexcept
    {
        const auto d = arg - anchor;
        if constexpr (WrapFree)
            return d;
        else
            return whereNegative (d + kPi, (d + kTwoPi) - kTwoPiExcess, d);
    };
    const auto sinD = [] (float d) noexcept
    {
        const auto d2 = d * d;
        return d * (1.0f + d2 * (-1.0f / 6.0f + d2 * (1.0f / 120.0f)));
    };
    const auto cosD = [] (float d) noexcept
    {
        const auto d2 = d * d;
        return 1.0f + d2 * (-0.5f + d2 * (1.0f / 24.0f));
    };

    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = Steady ? 0 : j;
        const auto d0 = near (offset[0] + phase[0][j], anchorArg[0]);
        const auto d1 = near (offset[1] + phase[1][j], anchorArg[1]);
        const auto d2 = near (offset[2] + phase[2][j], anchorArg[2]);
        const auto d3 = near (offset[3] + phase[3][j], anchorArg[3]);
        const auto sin0 = anchorSin[0] * cosD (d0) + anchorCos[0] * sinD (d0);
        const auto sin1 = anchorSin[1] * cosD (d1) + anchorCos[1] * sinD (d1);
        const auto sin2 = anchorSin[2] * cosD (d2) + anchorCos[2] * sinD (d2);
        const auto cos3 = anchorCos[3] * cosD (d3) - anchorSin[3] * sinD (d3);

        const auto small = w.driftSmall[j];
        const auto large = w.driftLarge[j];
        const auto delayDrift = small * sin1 + large * sin0;
        const auto pitchDrift = small * cos3 + large * sin2;
        const auto delayMs = clampedTo (delayBase[r] + delayDrift, kMinCopyDelayMs, kMaxDelayMs);
        delaySamples[j] = sr * delayMs * 0.001f;
        cents[j] = centsBase[r] + pitchDrift;
    }

    // 2^(cents / 1200) continued from the anchor in double precision, so that
    // it rounds as the library's power does.
    auto* ratio = v.ratio[l];
    const auto anchorExponent = static_cast<double> (s.anchorExponent[l]);
    const auto anchorRatio = s.anchorRatio[l];
    for (int j = 0; j < numSamples; ++j)
    {
        const auto c = clampedTo (cents[j], -kMaxShiftCents, kMaxShiftCents);
        const auto t = (static_cast<double> (c / 1200.0f) - anchorExponent) * kLn2;
        const auto e = 1.0 + t * (1.0 + t * (0.5 + t * (1.0 / 6.0 + t * (1.0 / 24.0))));
        ratio[j] = static_cast<float> (anchorRatio * e);
    }

    if (! Steady && s.exactRatio[l])
        for (int j = 0; j < numSamples; ++j)
            ratio[j] = static_cast<float> (
                std::exp2 (static_cast<double> (std::clamp (cents[j], -kMaxShiftCents, kMaxShiftCents) / 1200.0f)));
}

template <bool Steady, int FixedLanes>
SORVANEL_VECTOR_CLONES void renderGrainPhases (Workspace& w, int numSamples, int lanesLive, Grain grain) noexcept
{
    // A count known when compiling lets the per-lane loops unroll.
    const auto liveLanes = FixedLanes > 0 ? FixedLanes : lanesLive;
    auto& rows = w.rows;
    auto& s = w.lanes;
    auto& v = w.laneValues;

    if (Steady && liveLanes > kLanes / 2)
    {
        // All lanes side by side; the phase moves by less than a grain, so one
        // wrap is wrapPosition's whole work. Worth it only with most lanes live.
        float phase[kLanes], step[kLanes];
        for (int l = 0; l < kLanes; ++l)
            phase[l] = l < liveLanes ? s.grainPhase[l] : 0.0f;
        for (int j = 0; j < numSamples; ++j)
        {
            for (int l = 0; l < kLanes; ++l)
                step[l] = l < liveLanes ? 1.0f - v.ratio[l][j] : 0.0f;
            for (int l = 0; l < kLanes; ++l)
                phase[l] = wrapOnce (step[l] + phase[l], grain.length);
            for (int l = 0; l < liveLanes; ++l)
                v.grainFirst[l][j] = phase[l];
        }
        for (int l = 0; l < liveLanes; ++l)
            s.grainPhase[l] = phase[l];
        return;
    }

    for (int j = 0; j < numSamples; ++j)
        for (int l = 0; l < liveLanes; ++l)
        {
            const auto first = wrapPosition ((1.0f - v.ratio[l][j]) + s.grainPhase[l], grain.length);
            v.grainFirst[l][j] = first;
            if (Steady || rows.running[l][j] != 0.0f)
                s.grainPhase[l] = first;
        }
}

// The taps' samples and their neighbours; the neighbour of the last sample is
// the first, which only runs that pass the end of the line read.
template <bool Wraps>
inline void gatherTaps (Workspace::Reads& rd, const float* buffer, int size, int numSamples, bool plainNeeded) noexcept
{
    const auto nextOf = [size] (int i) noexcept { return Wraps && i + 1 == size ? 0 : i + 1; };
    for (int t = 1; t < 3; ++t)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto i = rd.index[t][j];
            rd.a[t][j] = buffer[i];
            rd.b[t][j] = buffer[nextOf (i)];
        }
    if (plainNeeded)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto needed = rd.plainMask[j] != 0;
            const auto i = rd.index[0][j];
            rd.a[0][j] = needed ? buffer[i] : 0.0f;
            rd.b[0][j] = needed ? buffer[nextOf (i)] : 0.0f;
        }
}

// The plain read, the two grain taps and their blend, for one lane.
// One voice's run: delays, first grain taps and cents in; the shifted sample
// out.
struct VoiceRun
{
    const float* delaySamples;
    const float* first;
    float* second;
    const float* cents;
    float* shifted;
};

SORVANEL_VECTOR_CLONES void renderReads (Workspace& w, VoiceRun voice, const DelayLine& line, int numSamples,
                                         Grain grain) noexcept
{
    auto& rd = w.reads;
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

    int highest = 0;
    for (int j = 0; j < numSamples; ++j)
    {
        const auto wf = w.writePosition[j];
        const auto tapDelay = delaySamples[j] + grain.offset;
        const float position[3] = { wf - delaySamples[j], wf - (tapDelay + first[j]), wf - (tapDelay + second[j]) };
        for (int t = 0; t < 3; ++t)
        {
            const auto pos = wrapOnce (position[t], length);
            const auto whole = static_cast<int> (pos);
            rd.fraction[t][j] = pos - static_cast<float> (whole);
            // In range already; held there so that no value can read outside.
            rd.index[t][j] = std::max (0, std::min (whole, size - 1));
            highest = std::max (highest, rd.index[t][j]);
        }
    }

    // From a cent of shift on, the blend is exactly 1 and the plain read drops
    // out: plain + (grain - plain) is the grain to within its last bit. Told
    // apart on the bit patterns, which order like the magnitudes.
    const auto* cents = voice.cents;
    int belowOneCent = 0;
    for (int j = 0; j < numSamples; ++j)
    {
        rd.plainMask[j] = -static_cast<std::int32_t> ((floatBits (cents[j]) & 0x7fffffff) < 0x3f800000);
        belowOneCent -= rd.plainMask[j];
    }

    // Only runs with a read on the last sample need its neighbour wrapped.
    if (highest == size - 1)
        gatherTaps<true> (rd, buffer, size, numSamples, belowOneCent > 0);
    else
        gatherTaps<false> (rd, buffer, size, numSamples, belowOneCent > 0);

    auto* shifted = voice.shifted;
    for (int j = 0; j < numSamples; ++j)
    {
        const auto tap1 = rd.a[1][j] + (rd.b[1][j] - rd.a[1][j]) * rd.fraction[1][j];
        const auto tap2 = rd.a[2][j] + (rd.b[2][j] - rd.a[2][j]) * rd.fraction[2][j];

        const auto u1 = clampedTo (first[j] / grain.length, 0.0f, 1.0f);
        const auto u2 = clampedTo (second[j] / grain.length, 0.0f, 1.0f);
        const auto w1 = atLeast (1.0f - std::abs (2.0f * u1 - 1.0f), 0.0f);
        const auto w2 = atLeast (1.0f - std::abs (2.0f * u2 - 1.0f), 0.0f);
        shifted[j] = (w1 * tap1 + w2 * tap2) / atLeast (w1 + w2, 0.0001f);
    }

    if (belowOneCent > 0)
        for (int j = 0; j < numSamples; ++j)
        {
            const auto plain = rd.a[0][j] + (rd.b[0][j] - rd.a[0][j]) * rd.fraction[0][j];
            const auto k = clampedTo ((std::abs (cents[j]) - 0.1f) / 0.9f, 0.0f, 1.0f);
            const auto blend = k * k * (3.0f - 2.0f * k);
            shifted[j] = choose (rd.plainMask[j], plain + blend * (shifted[j] - plain), shifted[j]);
        }
}

// Filters, level and pan, summed over the copies in copy order.
template <bool Steady>
SORVANEL_VECTOR_CLONES void renderFilters (Workspace& w, int numSamples, int liveLanes) noexcept
{
    auto& rows = w.rows;
    auto& s = w.lanes;
    auto& v = w.laneValues;

    float highPassOut[kLanes], highPassIn[kLanes], lowPass[kLanes];
    for (int l = 0; l < liveLanes; ++l)
    {
        highPassOut[l] = s.highPassOut[l];
        highPassIn[l] = s.highPassIn[l];
        lowPass[l] = s.lowPass[l];
    }

    // The filtered sample replaces the shifted one; a copy that stands still
    // keeps its filters and adds nothing.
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
        for (int j = 0; j < numSamples; ++j)
        {
            for (int l = 0; l < kLanes; ++l)
                x[l] = l < liveLanes ? v.shifted[l][j] : 0.0f;
            for (int l = 0; l < kLanes; ++l)
            {
                const auto highPassed = a[l] * (highPassOut[l] + x[l] - highPassIn[l]);
                highPassOut[l] = highPassed;
                highPassIn[l] = x[l];
                lowPass[l] = lowPass[l] + (highPassed - lowPass[l]) * b[l];
            }
            for (int l = 0; l < liveLanes; ++l)
                v.shifted[l][j] = lowPass[l];
        }
    }
    else
    {
        for (int j = 0; j < numSamples; ++j)
        {
            const auto r = Steady ? 0 : j;
            for (int l = 0; l < liveLanes; ++l)
            {
                if (! Steady && rows.running[l][r] == 0.0f)
                    continue;

                const auto x = v.shifted[l][j];
                const auto highPassed = rows.highPassA[l][r] * (highPassOut[l] + x - highPassIn[l]);
                highPassOut[l] = highPassed;
                highPassIn[l] = x;
                lowPass[l] = lowPass[l] + (highPassed - lowPass[l]) * rows.lowPassB[l][r];
                v.shifted[l][j] = lowPass[l];
            }
        }
    }

    for (int l = 0; l < liveLanes; ++l)
    {
        s.highPassOut[l] = highPassOut[l];
        s.highPassIn[l] = highPassIn[l];
        s.lowPass[l] = lowPass[l];
    }

    // Level and pan, then the sum over the copies in copy order.
    std::fill (w.wetLeft, w.wetLeft + numSamples, 0.0f);
    std::fill (w.wetRight, w.wetRight + numSamples, 0.0f);
    std::fill (w.weight, w.weight + numSamples, 0.0f);
    for (int l = 0; l < liveLanes; ++l)
    {
        const auto* y = v.shifted[l];
        for (int j = 0; j < numSamples; ++j)
        {
            const auto r = Steady ? 0 : j;
            // Zero, or one while the copy renders: the products are then exact.
            const auto on = Steady ? 1.0f : rows.running[l][r];
            const auto amplitude =
                rows.distanceGain[l][r] * (rows.levelGain[l][r] * y[j]) * rows.active[l][r] * rows.audible[l][r];
            w.wetLeft[j] += amplitude * rows.panLeft[l][r] * on;
            w.wetRight[j] += amplitude * rows.panRight[l][r] * on;
            w.weight[j] += rows.active[l][r] * on;
        }
    }
}

template <bool Steady>
void renderLanes (Workspace& w, const DelayLine& line, int numSamples, int liveLanes, Grain grain,
                  float sr) noexcept
{
    renderLfoPhases<Steady> (w, numSamples, liveLanes);
    for (int l = 0; l < liveLanes; ++l)
    {
        // The phases only grow between wraps, so the run's last step decides.
        const auto i = static_cast<size_t> (l);
        const auto& s = w.lanes;
        auto wrapFree = true;
        for (size_t q = 0; q < 4; ++q)
            wrapFree = wrapFree
                       && (s.argOffset[q][i] + w.laneValues.phase[i][q][numSamples - 1]) - s.anchorArg[q][i] >= 0.0f;
        if (wrapFree)
            renderDrift<Steady, true> (w, l, numSamples, sr);
        else
            renderDrift<Steady, false> (w, l, numSamples, sr);
    }
    const auto allLive = Steady && liveLanes == kLanes;
    if (allLive)
        renderGrainPhases<Steady, kLanes> (w, numSamples, liveLanes, grain);
    else
        renderGrainPhases<Steady, 0> (w, numSamples, liveLanes, grain);
    auto& v = w.laneValues;
    for (size_t l = 0; l < static_cast<size_t> (liveLanes); ++l)
        renderReads (w, { v.delaySamples[l], v.grainFirst[l], v.grainSecond[l], v.cents[l], v.shifted[l] }, line,
                     numSamples, grain);
    renderFilters<Steady> (w, numSamples, liveLanes);
}

//==============================================================================
// A global value at a sample of the run; a value that does not ramp is stored
// once.
inline float globalAt (const Workspace& w, int g, int j) noexcept
{
    const auto i = static_cast<size_t> (g);
    return w.global[i][w.globalRamping[i] ? j : 0];
}

void renderGlobals (Workspace& w, EngineState& p, int numSamples) noexcept
{
    for (size_t g = 0; g < kNumGlobalSmoothers; ++g)
    {
        auto& smoother = p.globalSmoothers[g];
        auto* out = w.global[g];
        w.globalRamping[g] = smoother.isSmoothing();
        if (w.globalRamping[g])
            for (int j = 0; j < numSamples; ++j)
                out[j] = smoother.getNextValue();
        else
            out[0] = smoother.getTargetValue();
    }

    // Humanize beyond 100 % comes only from a raw store; the drift sines are
    // continued over a run only for LFOs as slow as the parameter allows.
    auto* humanize = w.global[gHumanize];
    for (int j = 0; j < (w.globalRamping[gHumanize] ? numSamples : 1); ++j)
        humanize[j] = std::clamp (humanize[j], 0.0f, 1.0f);
    for (int j = 0; j < numSamples; ++j)
    {
        const auto h = globalAt (w, gHumanize, j);
        w.driftSmall[j] = 1.0f + 5.0f * h;
        w.driftLarge[j] = 2.0f + 8.0f * h;
    }
}

SORVANEL_VECTOR_CLONES void renderMain (Workspace& w, EngineState& p, int numSamples, Grain grain) noexcept
{
    const auto rate = p.sampleRate;
    const auto sr = static_cast<float> (rate);
    const auto& line = p.delayLine;
    const auto* buffer = line.buffer.data();
    const auto size = line.size;
    auto& state = p.mainState;
    auto& cache = w.mainCache;

    if (! state.grainStarted)
    {
        state.grainPhase = 0.0f;
        state.grainStarted = true;
    }

    auto phase = state.grainPhase;
    auto hpOut = state.highPassPrevOutput;
    auto hpIn = state.highPassPrevInput;
    auto lp = state.lowPassState;

    // The main voice's coefficients for sample j, recomputed only when an
    // input moved.
    struct Settings
    {
        float metres, delaySamples, ratio, blend, highPassA, lowPassB, gain, level, audible;
        PanGains pan;
    };
    const auto settingsAt = [&] (int j) noexcept
    {
        Settings v;
        v.metres = globalAt (w, gMainDistance, j) * 0.01f * globalAt (w, gDepth, j);
        const auto delayMs =
            std::clamp (v.metres / kSpeedOfSound * 1000.0f + globalAt (w, gMainDelay, j), 0.0f, kMaxDelayMs);
        v.delaySamples = sr * delayMs * 0.001f;

        const auto cents = globalAt (w, gMainNote, j) * 100.0f + globalAt (w, gMainPitch, j);
        if (! (cents == cache.cents))
        {
            cache.cents = cents;
            cache.ratio = std::pow (2.0f, std::clamp (cents, -kMaxShiftCents, kMaxShiftCents) / 1200.0f);
            cache.blend = grainBlend (cents);
        }
        v.ratio = cache.ratio;
        v.blend = cache.blend;
        v.highPassA = cache.highPass.get (globalAt (w, gMainHighPass, j),
                                          [rate] (float f) { return highPassCoefficient (rate, f); });
        v.lowPassB = cache.lowPass.get (rate, v.metres, globalAt (w, gMainLowPass, j), kMainDistanceDarkening);
        v.gain = cache.distance.get (v.metres, [] (float m) { return distanceGain (m); });
        v.level = globalAt (w, gMainLevel, j);
        v.audible = globalAt (w, gMainAudible, j);
        v.pan = cache.pan.get (globalAt (w, gMainPan, j) * 0.01f);
        return v;
    };

    // High-pass, low-pass, level and pan of one read sample.
    const auto filterAndPlace = [&] (const Settings& v, int j, float x) noexcept
    {
        const auto highPassed = v.highPassA * (hpOut + x - hpIn);
        hpOut = highPassed;
        hpIn = x;
        lp = lp + (highPassed - lp) * v.lowPassB;

        const auto amplitude = v.gain * (v.level * lp) * v.audible;
        w.mainLeft[j] = amplitude * v.pan.left;
        w.mainRight[j] = amplitude * v.pan.right;
    };

    const auto sample = [&] (const Settings& v, int j) noexcept
    {
        const auto wf = w.writePosition[j];
        const auto plain = readWrapped (buffer, size, wf - v.delaySamples);

        phase = wrapPosition ((1.0f - v.ratio) + phase, grain.length);

        // With no blend the grains add nothing: plain + 0 x (grain - plain).
        auto x = plain;
        if (v.blend != 0.0f)
        {
            const auto second = wrapPosition (0.5f * grain.length + phase, grain.length);
            const auto tapDelay = v.delaySamples + grain.offset;
            const auto tap1 = readWrapped (buffer, size, wf - (tapDelay + phase));
            const auto tap2 = readWrapped (buffer, size, wf - (tapDelay + second));
            const auto w1 = triangleWindow (phase, grain.length);
            const auto w2 = triangleWindow (second, grain.length);
            const auto grained = (w1 * tap1 + w2 * tap2) / std::max (w1 + w2, 0.0001f);
            x = plain + v.blend * (grained - plain);
        }

        filterAndPlace (v, j, x);
    };

    bool steady = true;
    for (const auto g : { gDepth, gMainDistance, gMainDelay, gMainNote, gMainPitch, gMainHighPass, gMainLowPass,
                          gMainLevel, gMainAudible, gMainPan })
        steady = steady && ! w.globalRamping[g];

    if (steady && settingsAt (0).blend != 0.0f)
    {
        // Shifted and standing still: the grain reads run as a copy's do.
        const auto v = settingsAt (0);
        const auto cents = cache.cents;
        for (int j = 0; j < numSamples; ++j)
        {
            phase = wrapPosition ((1.0f - v.ratio) + phase, grain.length);
            w.mainRun.first[j] = phase;
        }
        std::fill (w.mainRun.delaySamples, w.mainRun.delaySamples + numSamples, v.delaySamples);
        std::fill (w.mainRun.cents, w.mainRun.cents + numSamples, cents);
        renderReads (w, { w.mainRun.delaySamples, w.mainRun.first, w.mainRun.second, w.mainRun.cents, w.mainRun.shifted },
                     line, numSamples, grain);

        for (int j = 0; j < numSamples; ++j)
            filterAndPlace (v, j, w.mainRun.shifted[j]);
    }
    else if (steady)
    {
        const auto v = settingsAt (0);
        for (int j = 0; j < numSamples; ++j)
            sample (v, j);
    }
    else
    {
        for (int j = 0; j < numSamples; ++j)
            sample (settingsAt (j), j);
    }

    state.grainPhase = phase;
    state.highPassPrevOutput = hpOut;
    state.highPassPrevInput = hpIn;
    state.lowPassState = lp;
}

CopyValues currentValues (const EngineState& p, size_t k) noexcept
{
    const auto& c = p.copySmoothers;
    return { c[cPan][k].getCurrentValue(),     c[cDistance][k].getCurrentValue(), c[cDelay][k].getCurrentValue(),
             c[cNote][k].getCurrentValue(),    c[cPitch][k].getCurrentValue(),    c[cGain][k].getCurrentValue(),
             c[cHighPass][k].getCurrentValue(), c[cLowPass][k].getCurrentValue(), c[cActive][k].getCurrentValue(),
             c[cAudible][k].getCurrentValue() };
}

void renderCopies (Workspace& w, EngineState& p, int numSamples, Grain grain) noexcept
{
    const auto rate = p.sampleRate;
    auto& rows = w.rows;
    auto& lanes = w.lanes;
    auto& smoothers = p.copySmoothers;

    // Every copy's active ramp moves on every sample, rendered or not.
    int liveLanes = 0;
    bool steady = ! (w.globalRamping[gSpread] || w.globalRamping[gDepth] || w.globalRamping[gTiming]
                     || w.globalRamping[gHumanize]);

    for (size_t k = 0; k < kNumCopies; ++k)
    {
        bool ramping = false;
        for (size_t q = 0; q < kNumCopySmoothers; ++q)
            ramping = ramping || smoothers[q][k].isSmoothing();
        w.pitchRamping[k] = smoothers[cNote][k].isSmoothing() || smoothers[cPitch][k].isSmoothing();

        auto& active = smoothers[cActive][k];
        auto* values = w.copyActive[k];
        bool runs = false;
        w.activeRamping[k] = active.isSmoothing();
        if (w.activeRamping[k])
        {
            for (int j = 0; j < numSamples; ++j)
            {
                values[j] = active.getNextValue();
                runs = runs || values[j] > kSilentActiveValue;
            }
        }
        else
        {
            // Stored for the whole run only where a lane reads it per sample.
            values[0] = active.getTargetValue();
            runs = values[0] > kSilentActiveValue;
        }


        if (! runs)
            continue;

        lanes.copy[liveLanes++] = static_cast<int> (k);
        steady = steady && ! ramping;
    }

    w.weightSteady = steady;
    if (liveLanes == 0)
    {
        std::fill (w.wetLeft, w.wetLeft + numSamples, 0.0f);
        std::fill (w.wetRight, w.wetRight + numSamples, 0.0f);
        std::fill (w.weight, w.weight + numSamples, 0.0f);
        w.weightSteady = true;
        return;
    }

    // Lane inputs, and the copies' state gathered side by side.
    for (int l = 0; l < liveLanes; ++l)
    {
        const auto lane = static_cast<size_t> (l);
        const auto k = static_cast<size_t> (lanes.copy[lane]);
        auto& cache = w.copyCaches[k];

        if (steady)
        {
            fillLaneRow (rows, 0, l, static_cast<int> (k), cache, currentValues (p, k), globalAt (w, gSpread, 0),
                         globalAt (w, gDepth, 0), globalAt (w, gTiming, 0), globalAt (w, gHumanize, 0), rate);
            rows.running[lane][0] = 1.0f;
            lanes.exactRatio[lane] = false;
        }
        else
        {
            // The other ramps move only on samples the copy renders.
            auto values = currentValues (p, k);
            for (int j = 0; j < numSamples; ++j)
            {
                const auto i = static_cast<size_t> (j);
                values.active = w.copyActive[k][w.activeRamping[k] ? i : 0];
                const auto on = values.active > kSilentActiveValue;
                if (on)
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
                fillLaneRow (rows, j, l, static_cast<int> (k), cache, values, globalAt (w, gSpread, j),
                             globalAt (w, gDepth, j), globalAt (w, gTiming, j), globalAt (w, gHumanize, j), rate);
                rows.running[lane][i] = on ? 1.0f : 0.0f;
            }
            // A gliding interval moves too far within a run to continue from an anchor.
            lanes.exactRatio[lane] = w.pitchRamping[k];
        }

        auto& state = p.copyStates[k];
        if (! state.grainStarted)
        {
            state.grainPhase = 0.0f;
            state.grainStarted = true;
        }
        const auto o = p.lfoPhaseOffsets[k];
        lanes.argOffset[0][lane] = 4.7f * o;
        lanes.argOffset[1][lane] = 9.3f * o;
        lanes.argOffset[2][lane] = 7.1f * o;
        lanes.argOffset[3][lane] = 5.2f * o;
        // Anchored where the run grid starts a period, whatever the host's
        // blocks: a copy that rendered nothing since then still stands there.
        auto& anchor = w.copyAnchors[k];
        if (anchor.period != w.period)
        {
            anchor.period = w.period;
            for (size_t q = 0; q < 4; ++q)
            {
                const auto arg = lanes.argOffset[q][lane] + state.lfoPhase[q];
                anchor.arg[q] = arg;
                anchor.sine[q] = std::sin (arg);
                anchor.cosine[q] = std::cos (arg);
            }
        }
        for (size_t q = 0; q < 4; ++q)
        {
            lanes.lfoPhase[q][lane] = state.lfoPhase[q];
            lanes.anchorArg[q][lane] = anchor.arg[q];
            lanes.anchorSin[q][lane] = anchor.sine[q];
            lanes.anchorCos[q][lane] = anchor.cosine[q];
        }
        lanes.grainPhase[lane] = state.grainPhase;
        lanes.lowPass[lane] = state.lowPassState;
        lanes.highPassOut[lane] = state.highPassPrevOutput;
        lanes.highPassIn[lane] = state.highPassPrevInput;

        const auto pitchDrift = w.driftSmall[0] * lanes.anchorCos[3][lane] + w.driftLarge[0] * lanes.anchorSin[2][lane];
        const auto exponent =
            std::clamp (rows.centsBase[lane][0] + pitchDrift, -kMaxShiftCents, kMaxShiftCents) / 1200.0f;
        lanes.anchorExponent[lane] = exponent;
        lanes.anchorRatio[lane] = std::exp2 (static_cast<double> (exponent));
    }

    const auto sr = static_cast<float> (rate);
    const auto& line = p.delayLine;
    if (steady)
        renderLanes<true> (w, line, numSamples, liveLanes, grain, sr);
    else
        renderLanes<false> (w, line, numSamples, liveLanes, grain, sr);

    for (int l = 0; l < liveLanes; ++l)
    {
        const auto lane = static_cast<size_t> (l);
        auto& state = p.copyStates[static_cast<size_t> (lanes.copy[lane])];
        for (size_t q = 0; q < 4; ++q)
            state.lfoPhase[q] = lanes.lfoPhase[q][lane];
        state.grainPhase = lanes.grainPhase[lane];
        state.lowPassState = lanes.lowPass[lane];
        state.highPassPrevOutput = lanes.highPassOut[lane];
        state.highPassPrevInput = lanes.highPassIn[lane];
    }
}

// The run's input, and the same with infinities and NaNs as silence (told
// apart by the exponent, so that the loop vectorises).
SORVANEL_VECTOR_CLONES void renderInput (Workspace& w, const float* left, const float* right, int numSamples) noexcept
{
    for (int j = 0; j < numSamples; ++j)
    {
        const float raw[2] = { left[j], right[j] };
        float clean[2];
        for (int c = 0; c < 2; ++c)
        {
            const auto nonFinite = -static_cast<std::int32_t> ((floatBits (raw[c]) & 0x7f800000) == 0x7f800000);
            clean[c] = choose (nonFinite, 0.0f, raw[c]);
        }
        w.rawLeft[j] = raw[0];
        w.rawRight[j] = raw[1];
        w.inLeft[j] = clean[0];
        w.inRight[j] = clean[1];
    }
}

// The output while mix, output gain, power and the copies' weight stand.
SORVANEL_VECTOR_CLONES void renderSteadyOutput (Workspace& w, float* outLeft, float* outRight, int numSamples) noexcept
{
    const auto mix = globalAt (w, gMix, 0);
    const auto outputGain = globalAt (w, gOutputGain, 0);
    const auto power = globalAt (w, gPower, 0);

    // Power off is the input itself, bit for bit.
    if (power == 0.0f)
    {
        std::copy (w.rawLeft, w.rawLeft + numSamples, outLeft);
        if (outRight != nullptr)
            std::copy (w.rawRight, w.rawRight + numSamples, outRight);
        return;
    }

    // Times one is exact, so the unnormalised sum can take the same path.
    const auto norm = w.weight[0] > 1.0f ? 1.0f / std::sqrt (w.weight[0]) : 1.0f;
    for (int j = 0; j < numSamples; ++j)
        outLeft[j] = ((w.wetLeft[j] * norm * mix + w.mainLeft[j]) * outputGain - w.inLeft[j]) * power + w.inLeft[j];
    if (outRight != nullptr)
        for (int j = 0; j < numSamples; ++j)
            outRight[j] =
                ((w.wetRight[j] * norm * mix + w.mainRight[j]) * outputGain - w.inRight[j]) * power + w.inRight[j];
}

// Whether every read stays within one buffer length of the write index, with
// room for a run written ahead; only absurdly low rates fail this.
bool fitsRuns (const DelayLine& line, float sr, Grain grain) noexcept
{
    if (static_cast<int> (line.buffer.size()) != line.size)
        return false;
    const auto longestRead = sr * kMaxDelayMs * 0.001f + grain.offset + grain.length + 2.0f;
    return longestRead + static_cast<float> (kRunLength) < static_cast<float> (line.size);
}
} // namespace

//==============================================================================
BlockRenderer::BlockRenderer() : workspace (std::make_unique<Workspace>()) { workspace->forgetCaches (0.0); }

BlockRenderer::~BlockRenderer() = default;

void BlockRenderer::render (EngineState& p, juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept
{
    const auto rate = p.sampleRate;
    const auto sr = static_cast<float> (rate);
    const Grain grain { grainLengthSamples (rate), grainOffsetSamples (rate) };
    auto& line = p.delayLine;

    if (! fitsRuns (line, sr, grain))
    {
        ReferenceRenderer::render (p, buffer, numIn, numOut);
        return;
    }

    auto& w = *workspace;
    if (w.cachedRate != rate)
        w.forgetCaches (rate);

    const auto* inLeft = buffer.getReadPointer (0);
    const auto* inRight = numIn > 1 ? buffer.getReadPointer (1) : inLeft;
    auto* outLeft = buffer.getWritePointer (0);
    auto* outRight = numOut > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto numSamples = buffer.getNumSamples();

    for (int start = 0, n = 0; start < numSamples; start += n)
    {
        const auto writeIndex = line.writeIndex;
        const auto intoPeriod = writeIndex % kRunLength;
        n = std::min ({ kRunLength - intoPeriod, numSamples - start, line.size - writeIndex });
        if (intoPeriod == 0)
            ++w.period;

        // The run's input goes in first: every read lies at least a run behind
        // the oldest sample this overwrites.
        renderInput (w, inLeft + start, inRight + start, n);
        for (int j = 0; j < n; ++j)
        {
            const auto wi = writeIndex + j < line.size ? writeIndex + j : writeIndex + j - line.size;
            line.buffer[static_cast<size_t> (wi)] = (w.inRight[j] + w.inLeft[j]) * 0.5f;
            w.writePosition[j] = static_cast<float> (wi);
        }

        renderGlobals (w, p, n);
        renderMain (w, p, n, grain);
        renderCopies (w, p, n, grain);

        if (! (w.globalRamping[gMix] || w.globalRamping[gOutputGain] || w.globalRamping[gPower]) && w.weightSteady)
        {
            renderSteadyOutput (w, outLeft + start, outRight != nullptr ? outRight + start : nullptr, n);
            line.writeIndex = (writeIndex + n) % line.size;
            continue;
        }

        for (int j = 0; j < n; ++j)
        {
            auto wetL = w.wetLeft[j];
            auto wetR = w.wetRight[j];
            if (w.weight[j] > 1.0f)
            {
                const auto norm = 1.0f / std::sqrt (w.weight[j]);
                wetL *= norm;
                wetR *= norm;
            }

            const auto mix = globalAt (w, gMix, j);
            const auto outputGain = globalAt (w, gOutputGain, j);
            const auto power = globalAt (w, gPower, j);

            // Power off is the input itself, bit for bit.
            if (power == 0.0f)
            {
                outLeft[start + j] = w.rawLeft[j];
                if (outRight != nullptr)
                    outRight[start + j] = w.rawRight[j];
            }
            else
            {
                outLeft[start + j] = ((wetL * mix + w.mainLeft[j]) * outputGain - w.inLeft[j]) * power + w.inLeft[j];
                if (outRight != nullptr)
                    outRight[start + j] =
                        ((wetR * mix + w.mainRight[j]) * outputGain - w.inRight[j]) * power + w.inRight[j];
            }
        }

        line.writeIndex = (writeIndex + n) % line.size;
    }
}
