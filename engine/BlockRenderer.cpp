#include "engine/BlockRenderer.h"

#include "engine/DspFunctions.h"
#include "engine/GrainPitchShifter.h"
#include "engine/ReferenceRenderer.h"
#include "engine/SorvanelAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using namespace engine;

// Samples rendered per run: the input is written this far ahead of the reads.
constexpr int kRunLength = 64;
constexpr int kLanes = kNumCopies;

constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.1415927f;
// 2 pi in single precision is this much above the true value.
constexpr float kTwoPiExcess = 1.7484555e-7f;
constexpr double kLn2 = 0.69314718055994530942;

// Shifts beyond what the parameters reach (about 1266 cents) come only from raw
// stores; held here, the grain phase moves by less than a grain per sample.
constexpr float kMaxShiftCents = 4800.0f;

float sanitised (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }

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
    // Per-sample values of one run, [sample][lane]; only row 0 is used while
    // nothing ramps.
    struct LaneRows
    {
        float active[kRunLength][kLanes];
        float audible[kRunLength][kLanes];
        float running[kRunLength][kLanes]; // 1 or 0
        std::int32_t stands[kRunLength][kLanes]; // all ones where running is 0
        float delayBase[kRunLength][kLanes];
        float centsBase[kRunLength][kLanes];
        float highPassA[kRunLength][kLanes];
        float lowPassB[kRunLength][kLanes];
        float distanceGain[kRunLength][kLanes];
        float levelGain[kRunLength][kLanes];
        float panLeft[kRunLength][kLanes];
        float panRight[kRunLength][kLanes];
        float lfoStep[4][kRunLength][kLanes];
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

    float rawLeft[kRunLength];
    float rawRight[kRunLength];
    float inLeft[kRunLength];
    float inRight[kRunLength];
    float mainLeft[kRunLength];
    float mainRight[kRunLength];
    float wetLeft[kRunLength];
    float wetRight[kRunLength];
    float weight[kRunLength];

    float copyActive[kNumCopies][kRunLength];
    bool pitchRamping[kNumCopies];

    // What the passes over the lanes hand on, [sample][lane].
    struct LaneValues
    {
        float delaySamples[kRunLength][kLanes];
        float cents[kRunLength][kLanes];
        float ratio[kRunLength][kLanes];
        float grainFirst[kRunLength][kLanes];
        float grainSecond[kRunLength][kLanes];
        float shifted[kRunLength][kLanes];
        float left[kRunLength][kLanes];
        float right[kRunLength][kLanes];
    };

    LaneRows rows;
    Lanes lanes;
    LaneValues laneValues;

    std::array<CopyCache, kNumCopies> copyCaches;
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

    rows.active[i][l] = v.active;
    rows.audible[i][l] = v.audible;
    rows.delayBase[i][l] = timing + kCopyBaseDelayMs + v.delay + metres / kSpeedOfSound * 1000.0f;
    rows.centsBase[i][l] = v.note * 100.0f + v.pitch;
    rows.highPassA[i][l] = cache.highPass.get (v.highPass, [rate] (float f) { return highPassCoefficient (rate, f); });
    rows.lowPassB[i][l] = cache.lowPass.get (rate, metres, v.lowPass, kCopyDistanceDarkening);
    rows.distanceGain[i][l] = cache.distance.get (metres, [] (float m) { return distanceGain (m); });
    rows.levelGain[i][l] = cache.level.get (v.gain, [] (float g) { return juce::Decibels::decibelsToGain (g); });

    const auto gains = cache.pan.get (std::clamp (v.pan * 0.01f * spread, -1.0f, 1.0f));
    rows.panLeft[i][l] = gains.left;
    rows.panRight[i][l] = gains.right;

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
        rows.lfoStep[q][i][l] = cache.lfoSteps[q];
}

void clearLaneRow (Workspace::LaneRows& rows, int r, int lane) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto i = static_cast<size_t> (r);
    rows.active[i][l] = rows.audible[i][l] = rows.running[i][l] = 0.0f;
    rows.stands[i][l] = -1;
    rows.delayBase[i][l] = rows.centsBase[i][l] = 0.0f;
    rows.highPassA[i][l] = rows.lowPassB[i][l] = 0.0f;
    rows.distanceGain[i][l] = rows.levelGain[i][l] = 0.0f;
    rows.panLeft[i][l] = rows.panRight[i][l] = 0.0f;
    for (auto& step : rows.lfoStep)
        step[i][l] = 0.0f;
}

//==============================================================================
// Selects without a float comparison: the compilers turn those into branches,
// since a comparison may raise a flag, and then cannot vectorise the loop.
// The mask is all ones or all zeros.
inline float choose (std::int32_t mask, float ifSet, float otherwise) noexcept
{
    std::int32_t a, b;
    std::memcpy (&a, &ifSet, sizeof a);
    std::memcpy (&b, &otherwise, sizeof b);
    const auto r = (a & mask) | (b & ~mask);
    float out;
    std::memcpy (&out, &r, sizeof out);
    return out;
}

inline float whereNegative (float test, float ifNegative, float otherwise) noexcept
{
    std::int32_t t;
    std::memcpy (&t, &test, sizeof t);
    return choose (-static_cast<std::int32_t> (static_cast<std::uint32_t> (t) >> 31), ifNegative, otherwise);
}

inline float atLeast (float x, float floor) noexcept { return whereNegative (x - floor, floor, x); }
inline float atMost (float x, float ceiling) noexcept { return whereNegative (ceiling - x, ceiling, x); }
inline float clampedTo (float x, float floor, float ceiling) noexcept { return atMost (atLeast (x, floor), ceiling); }

// wrapPosition for positions less than one length out of range.
inline float wrapOnce (float position, float length) noexcept
{
    position = whereNegative (position, position + length, position);
    const auto down = position - length;
    return whereNegative (down, position, down);
}

// The copies, all lanes side by side, in passes over the whole run: the passes
// without a recurrence overlap from sample to sample, and the recurrences stay
// short. Steady runs read row 0 of every lane input and have every lane
// rendering on every sample. Lane state is held in local arrays so that the
// compiler keeps it in registers and vectorises across the lanes.
template <int NumLanes, bool Steady>
void renderDrift (Workspace& w, int numSamples, float sr) noexcept
{
    auto& rows = w.rows;
    auto& s = w.lanes;
    auto& v = w.laneValues;

    float phase[4][NumLanes];
    for (int q = 0; q < 4; ++q)
        for (int l = 0; l < NumLanes; ++l)
            phase[q][l] = s.lfoPhase[q][l];

    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = static_cast<size_t> (Steady ? 0 : j);
        const auto small = w.driftSmall[j];
        const auto large = w.driftLarge[j];

        float value[4][NumLanes];
        for (int q = 0; q < 4; ++q)
            for (int l = 0; l < NumLanes; ++l)
            {
                const std::int32_t keep = Steady ? 0 : rows.stands[r][l];
                const auto stepped = phase[q][l] + rows.lfoStep[q][r][l];
                const auto wrapped = stepped - kTwoPi;
                const auto ph = whereNegative (wrapped, stepped, wrapped);
                phase[q][l] = choose (keep, phase[q][l], ph);

                // sin (anchor + d) from the anchor's sine and cosine; d is a
                // few hundredths of a radian at most, or a wrap away.
                auto d = (s.argOffset[q][l] + ph) - s.anchorArg[q][l];
                d = whereNegative (d + kPi, (d + kTwoPi) - kTwoPiExcess, d);
                const auto d2 = d * d;
                const auto sinD = d * (1.0f + d2 * (-1.0f / 6.0f + d2 * (1.0f / 120.0f)));
                const auto cosD = 1.0f + d2 * (-0.5f + d2 * (1.0f / 24.0f));
                value[q][l] = q == 3 ? s.anchorCos[q][l] * cosD - s.anchorSin[q][l] * sinD
                                     : s.anchorSin[q][l] * cosD + s.anchorCos[q][l] * sinD;
            }

        for (int l = 0; l < NumLanes; ++l)
        {
            const auto delayDrift = small * value[1][l] + large * value[0][l];
            const auto pitchDrift = small * value[3][l] + large * value[2][l];
            const auto delayMs = clampedTo (rows.delayBase[r][l] + delayDrift, kMinCopyDelayMs, kMaxDelayMs);
            v.delaySamples[j][l] = sr * delayMs * 0.001f;
            v.cents[j][l] = rows.centsBase[r][l] + pitchDrift;
        }

        // 2^(cents / 1200) continued from the anchor in double precision, so
        // that it rounds as the library's power does.
        for (int l = 0; l < NumLanes; ++l)
        {
            const auto c = clampedTo (v.cents[j][l], -kMaxShiftCents, kMaxShiftCents);
            const auto t = (static_cast<double> (c / 1200.0f) - static_cast<double> (s.anchorExponent[l])) * kLn2;
            const auto e = 1.0 + t * (1.0 + t * (0.5 + t * (1.0 / 6.0 + t * (1.0 / 24.0))));
            v.ratio[j][l] = static_cast<float> (s.anchorRatio[l] * e);
        }
    }

    for (int q = 0; q < 4; ++q)
        for (int l = 0; l < NumLanes; ++l)
            s.lfoPhase[q][l] = phase[q][l];
}

template <int NumLanes, bool Steady>
void renderGrainPhases (Workspace& w, int numSamples, Grain grain) noexcept
{
    auto& rows = w.rows;
    auto& v = w.laneValues;
    const auto halfGrain = 0.5f * grain.length;

    float grainPhase[NumLanes];
    for (int l = 0; l < NumLanes; ++l)
        grainPhase[l] = w.lanes.grainPhase[l];

    for (int j = 0; j < numSamples; ++j)
        for (int l = 0; l < NumLanes; ++l)
        {
            const std::int32_t keep = Steady ? 0 : rows.stands[j][l];
            const auto q1 = wrapOnce ((1.0f - v.ratio[j][l]) + grainPhase[l], grain.length);
            v.grainFirst[j][l] = q1;
            v.grainSecond[j][l] = wrapOnce (halfGrain + q1, grain.length);
            grainPhase[l] = choose (keep, grainPhase[l], q1);
        }

    for (int l = 0; l < NumLanes; ++l)
        w.lanes.grainPhase[l] = grainPhase[l];
}

// The plain read, the two grain taps and their blend.
template <int NumLanes>
void renderReads (Workspace& w, const DelayLine& line, int writeIndex, int numSamples, int liveLanes,
                  Grain grain) noexcept
{
    auto& v = w.laneValues;
    const auto* buffer = line.buffer.data();
    const auto size = line.size;
    const auto length = static_cast<float> (size);

    for (int j = 0; j < numSamples; ++j)
    {
        const auto wi = writeIndex + j < size ? writeIndex + j : writeIndex + j - size;
        const auto wf = static_cast<float> (wi);

        int index[3][NumLanes], next[3][NumLanes];
        float fraction[3][NumLanes];
        for (int l = 0; l < NumLanes; ++l)
        {
            const auto delaySamples = v.delaySamples[j][l];
            const auto tapDelay = delaySamples + grain.offset;
            const float position[3] = { wf - delaySamples, wf - (tapDelay + v.grainFirst[j][l]),
                                        wf - (tapDelay + v.grainSecond[j][l]) };
            for (int t = 0; t < 3; ++t)
            {
                const auto pos = wrapOnce (position[t], length);
                const auto i = std::max (0, std::min (static_cast<int> (pos), size - 1));
                index[t][l] = i;
                next[t][l] = i + 1 == size ? 0 : i + 1;
                fraction[t][l] = pos - static_cast<float> (i);
            }
        }

        float a[3][NumLanes] {}, b[3][NumLanes] {};
        for (int t = 0; t < 3; ++t)
            for (int l = 0; l < liveLanes; ++l)
            {
                a[t][l] = buffer[index[t][l]];
                b[t][l] = buffer[next[t][l]];
            }

        for (int l = 0; l < NumLanes; ++l)
        {
            const auto plain = a[0][l] + (b[0][l] - a[0][l]) * fraction[0][l];
            const auto tap1 = a[1][l] + (b[1][l] - a[1][l]) * fraction[1][l];
            const auto tap2 = a[2][l] + (b[2][l] - a[2][l]) * fraction[2][l];

            const auto u1 = clampedTo (v.grainFirst[j][l] / grain.length, 0.0f, 1.0f);
            const auto u2 = clampedTo (v.grainSecond[j][l] / grain.length, 0.0f, 1.0f);
            const auto w1 = atLeast (1.0f - std::abs (2.0f * u1 - 1.0f), 0.0f);
            const auto w2 = atLeast (1.0f - std::abs (2.0f * u2 - 1.0f), 0.0f);
            const auto grained = (w1 * tap1 + w2 * tap2) / atLeast (w1 + w2, 0.0001f);

            const auto k = clampedTo ((std::abs (v.cents[j][l]) - 0.1f) / 0.9f, 0.0f, 1.0f);
            const auto blend = k * k * (3.0f - 2.0f * k);
            v.shifted[j][l] = plain + blend * (grained - plain);
        }
    }
}

// Filters, level and pan, then the sum over the copies.
template <int NumLanes, bool Steady>
void renderFilters (Workspace& w, int numSamples, int liveLanes) noexcept
{
    auto& rows = w.rows;
    auto& s = w.lanes;
    auto& v = w.laneValues;

    float highPassOut[NumLanes], highPassIn[NumLanes], lowPass[NumLanes];
    for (int l = 0; l < NumLanes; ++l)
    {
        highPassOut[l] = s.highPassOut[l];
        highPassIn[l] = s.highPassIn[l];
        lowPass[l] = s.lowPass[l];
    }

    for (int j = 0; j < numSamples; ++j)
    {
        const auto r = static_cast<size_t> (Steady ? 0 : j);
        for (int l = 0; l < NumLanes; ++l)
        {
            const std::int32_t keep = Steady ? 0 : rows.stands[r][l];
            const auto x = v.shifted[j][l];
            const auto highPassed = rows.highPassA[r][l] * (highPassOut[l] + x - highPassIn[l]);
            const auto lowPassed = lowPass[l] + (highPassed - lowPass[l]) * rows.lowPassB[r][l];
            highPassOut[l] = choose (keep, highPassOut[l], highPassed);
            highPassIn[l] = choose (keep, highPassIn[l], x);
            lowPass[l] = choose (keep, lowPass[l], lowPassed);

            const auto amplitude =
                rows.distanceGain[r][l] * (rows.levelGain[r][l] * lowPassed) * rows.active[r][l] * rows.audible[r][l];

            // Zero, or one while the copy renders: the product is then exact.
            const auto on = Steady ? 1.0f : rows.running[r][l];
            v.left[j][l] = amplitude * rows.panLeft[r][l] * on;
            v.right[j][l] = amplitude * rows.panRight[r][l] * on;
        }
    }

    for (int l = 0; l < NumLanes; ++l)
    {
        s.highPassOut[l] = highPassOut[l];
        s.highPassIn[l] = highPassIn[l];
        s.lowPass[l] = lowPass[l];
    }

    // Summed in copy order, as the copies are.
    for (int j = 0; j < numSamples; ++j)
    {
        float wetL = 0.0f, wetR = 0.0f;
        for (int l = 0; l < liveLanes; ++l)
        {
            wetL += v.left[j][l];
            wetR += v.right[j][l];
        }
        w.wetLeft[j] = wetL;
        w.wetRight[j] = wetR;
    }

    if constexpr (! Steady)
        for (int j = 0; j < numSamples; ++j)
        {
            float weight = 0.0f;
            for (int l = 0; l < liveLanes; ++l)
                weight += rows.active[j][l] * rows.running[j][l];
            w.weight[j] = weight;
        }
}

template <int NumLanes, bool Steady>
void renderLanes (Workspace& w, const DelayLine& line, int writeIndex, int numSamples, int liveLanes, Grain grain,
                  float sr) noexcept
{
    renderDrift<NumLanes, Steady> (w, numSamples, sr);

    if constexpr (! Steady)
        for (int l = 0; l < liveLanes; ++l)
            if (w.lanes.exactRatio[l])
                for (int j = 0; j < numSamples; ++j)
                    w.laneValues.ratio[j][l] =
                        std::pow (2.0f, std::clamp (w.laneValues.cents[j][l], -kMaxShiftCents, kMaxShiftCents) / 1200.0f);

    renderGrainPhases<NumLanes, Steady> (w, numSamples, grain);
    renderReads<NumLanes> (w, line, writeIndex, numSamples, liveLanes, grain);
    renderFilters<NumLanes, Steady> (w, numSamples, liveLanes);
}

//==============================================================================
void renderGlobals (Workspace& w, SorvanelAudioProcessor& p, int numSamples) noexcept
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
            std::fill (out, out + numSamples, smoother.getTargetValue());
    }

    // Humanize beyond 100 % comes only from a raw store; the drift sines are
    // continued over a run only for LFOs as slow as the parameter allows.
    auto* humanize = w.global[gHumanize];
    for (int j = 0; j < numSamples; ++j)
    {
        humanize[j] = std::clamp (humanize[j], 0.0f, 1.0f);
        w.driftSmall[j] = 1.0f + 5.0f * humanize[j];
        w.driftLarge[j] = 2.0f + 8.0f * humanize[j];
    }
}

void renderMain (Workspace& w, SorvanelAudioProcessor& p, int writeIndex, int numSamples, Grain grain) noexcept
{
    const auto rate = p.engineSampleRate;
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

    for (int j = 0; j < numSamples; ++j)
    {
        const auto depth = w.global[gDepth][j];
        const auto mainDistance = w.global[gMainDistance][j];
        const auto metres = mainDistance * 0.01f * depth;
        const auto delayMs = std::clamp (metres / kSpeedOfSound * 1000.0f + w.global[gMainDelay][j], 0.0f, kMaxDelayMs);
        const auto delaySamples = sr * delayMs * 0.001f;

        const auto cents = w.global[gMainNote][j] * 100.0f + w.global[gMainPitch][j];
        if (! (cents == cache.cents))
        {
            cache.cents = cents;
            cache.ratio = std::pow (2.0f, std::clamp (cents, -kMaxShiftCents, kMaxShiftCents) / 1200.0f);
            cache.blend = grainBlend (cents);
        }

        const auto wi = writeIndex + j < size ? writeIndex + j : writeIndex + j - size;
        const auto wf = static_cast<float> (wi);
        const auto plain = readWrapped (buffer, size, wf - delaySamples);

        phase = wrapPosition ((1.0f - cache.ratio) + phase, grain.length);

        auto x = plain;
        if (cache.blend != 0.0f)
        {
            const auto second = wrapPosition (0.5f * grain.length + phase, grain.length);
            const auto tapDelay = delaySamples + grain.offset;
            const auto tap1 = readWrapped (buffer, size, wf - (tapDelay + phase));
            const auto tap2 = readWrapped (buffer, size, wf - (tapDelay + second));
            const auto w1 = triangleWindow (phase, grain.length);
            const auto w2 = triangleWindow (second, grain.length);
            const auto grained = (w1 * tap1 + w2 * tap2) / std::max (w1 + w2, 0.0001f);
            x = plain + cache.blend * (grained - plain);
        }

        const auto a = cache.highPass.get (w.global[gMainHighPass][j],
                                           [rate] (float f) { return highPassCoefficient (rate, f); });
        const auto highPassed = a * (hpOut + x - hpIn);
        hpOut = highPassed;
        hpIn = x;

        const auto b = cache.lowPass.get (rate, metres, w.global[gMainLowPass][j], kMainDistanceDarkening);
        lp = lp + (highPassed - lp) * b;

        const auto gain = cache.distance.get (metres, [] (float m) { return distanceGain (m); });
        const auto amplitude = gain * (w.global[gMainLevel][j] * lp) * w.global[gMainAudible][j];
        const auto pan = cache.pan.get (w.global[gMainPan][j] * 0.01f);
        w.mainLeft[j] = amplitude * pan.left;
        w.mainRight[j] = amplitude * pan.right;
    }

    state.grainPhase = phase;
    state.highPassPrevOutput = hpOut;
    state.highPassPrevInput = hpIn;
    state.lowPassState = lp;
}

CopyValues currentValues (const SorvanelAudioProcessor& p, size_t k) noexcept
{
    const auto& c = p.copySmoothers;
    return { c[cPan][k].getCurrentValue(),     c[cDistance][k].getCurrentValue(), c[cDelay][k].getCurrentValue(),
             c[cNote][k].getCurrentValue(),    c[cPitch][k].getCurrentValue(),    c[cGain][k].getCurrentValue(),
             c[cHighPass][k].getCurrentValue(), c[cLowPass][k].getCurrentValue(), c[cActive][k].getCurrentValue(),
             c[cAudible][k].getCurrentValue() };
}

void renderCopies (Workspace& w, SorvanelAudioProcessor& p, int writeIndex, int numSamples, Grain grain) noexcept
{
    const auto rate = p.engineSampleRate;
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
        if (active.isSmoothing())
        {
            for (int j = 0; j < numSamples; ++j)
            {
                values[j] = active.getNextValue();
                runs = runs || values[j] > kSilentActiveValue;
            }
        }
        else
        {
            std::fill (values, values + numSamples, active.getTargetValue());
            runs = active.getTargetValue() > kSilentActiveValue;
        }

        if (! runs)
            continue;

        lanes.copy[liveLanes++] = static_cast<int> (k);
        steady = steady && ! ramping;
    }

    if (liveLanes == 0)
    {
        std::fill (w.wetLeft, w.wetLeft + numSamples, 0.0f);
        std::fill (w.wetRight, w.wetRight + numSamples, 0.0f);
        std::fill (w.weight, w.weight + numSamples, 0.0f);
        return;
    }

    const auto numLanes = liveLanes <= 4 ? 4 : kLanes;

    // Lane inputs, and the copies' state gathered side by side.
    for (int l = 0; l < numLanes; ++l)
    {
        const auto lane = static_cast<size_t> (l);
        if (l >= liveLanes)
        {
            for (int j = 0; j < (steady ? 1 : numSamples); ++j)
                clearLaneRow (rows, j, l);
            for (int q = 0; q < 4; ++q)
            {
                lanes.lfoPhase[q][lane] = lanes.argOffset[q][lane] = lanes.anchorArg[q][lane] = 0.0f;
                lanes.anchorSin[q][lane] = lanes.anchorCos[q][lane] = 0.0f;
            }
            lanes.grainPhase[lane] = lanes.lowPass[lane] = lanes.highPassOut[lane] = lanes.highPassIn[lane] = 0.0f;
            lanes.anchorExponent[lane] = 0.0f;
            lanes.anchorRatio[lane] = 1.0;
            lanes.exactRatio[lane] = false;
            continue;
        }

        const auto k = static_cast<size_t> (lanes.copy[lane]);
        auto& cache = w.copyCaches[k];

        if (steady)
        {
            fillLaneRow (rows, 0, l, static_cast<int> (k), cache, currentValues (p, k), w.global[gSpread][0],
                         w.global[gDepth][0], w.global[gTiming][0], w.global[gHumanize][0], rate);
            rows.running[0][lane] = 1.0f;
            rows.stands[0][lane] = 0;
            lanes.exactRatio[lane] = false;
        }
        else
        {
            // The other ramps move only on samples the copy renders.
            auto values = currentValues (p, k);
            for (int j = 0; j < numSamples; ++j)
            {
                const auto i = static_cast<size_t> (j);
                values.active = w.copyActive[k][i];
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
                fillLaneRow (rows, j, l, static_cast<int> (k), cache, values, w.global[gSpread][i],
                             w.global[gDepth][i], w.global[gTiming][i], w.global[gHumanize][i], rate);
                rows.running[i][lane] = on ? 1.0f : 0.0f;
                rows.stands[i][lane] = on ? 0 : -1;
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
        for (size_t q = 0; q < 4; ++q)
        {
            lanes.lfoPhase[q][lane] = state.lfoPhase[q];
            const auto arg = lanes.argOffset[q][lane] + state.lfoPhase[q];
            lanes.anchorArg[q][lane] = arg;
            lanes.anchorSin[q][lane] = std::sin (arg);
            lanes.anchorCos[q][lane] = std::cos (arg);
        }
        lanes.grainPhase[lane] = state.grainPhase;
        lanes.lowPass[lane] = state.lowPassState;
        lanes.highPassOut[lane] = state.highPassPrevOutput;
        lanes.highPassIn[lane] = state.highPassPrevInput;

        const auto pitchDrift = w.driftSmall[0] * lanes.anchorCos[3][lane] + w.driftLarge[0] * lanes.anchorSin[2][lane];
        const auto exponent =
            std::clamp (rows.centsBase[0][lane] + pitchDrift, -kMaxShiftCents, kMaxShiftCents) / 1200.0f;
        lanes.anchorExponent[lane] = exponent;
        lanes.anchorRatio[lane] = std::exp2 (static_cast<double> (exponent));
    }

    const auto sr = static_cast<float> (rate);
    const auto& line = p.delayLine;
    if (steady)
    {
        float weight = 0.0f;
        for (int l = 0; l < liveLanes; ++l)
            weight += rows.active[0][l];
        std::fill (w.weight, w.weight + numSamples, weight);

        if (numLanes == 4)
            renderLanes<4, true> (w, line, writeIndex, numSamples, liveLanes, grain, sr);
        else
            renderLanes<kLanes, true> (w, line, writeIndex, numSamples, liveLanes, grain, sr);
    }
    else
    {
        if (numLanes == 4)
            renderLanes<4, false> (w, line, writeIndex, numSamples, liveLanes, grain, sr);
        else
            renderLanes<kLanes, false> (w, line, writeIndex, numSamples, liveLanes, grain, sr);
    }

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

void BlockRenderer::render (SorvanelAudioProcessor& p, juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept
{
    const auto rate = p.engineSampleRate;
    const auto sr = static_cast<float> (rate);
    const Grain grain { std::max (sr * kGrainSeconds, kMinGrainSamples), sr * kGrainOffsetSeconds };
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

    for (int start = 0; start < numSamples; start += kRunLength)
    {
        const auto n = std::min (kRunLength, numSamples - start);
        const auto writeIndex = line.writeIndex;

        // The run's input goes in first: every read lies at least a run behind
        // the oldest sample this overwrites.
        for (int j = 0; j < n; ++j)
        {
            w.rawLeft[j] = inLeft[start + j];
            w.rawRight[j] = inRight[start + j];
            w.inLeft[j] = sanitised (w.rawLeft[j]);
            w.inRight[j] = sanitised (w.rawRight[j]);
            const auto wi = writeIndex + j < line.size ? writeIndex + j : writeIndex + j - line.size;
            line.buffer[static_cast<size_t> (wi)] = (w.inRight[j] + w.inLeft[j]) * 0.5f;
        }

        renderGlobals (w, p, n);
        renderMain (w, p, writeIndex, n, grain);
        renderCopies (w, p, writeIndex, n, grain);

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

            const auto mix = w.global[gMix][j];
            const auto outputGain = w.global[gOutputGain][j];
            const auto power = w.global[gPower][j];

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
