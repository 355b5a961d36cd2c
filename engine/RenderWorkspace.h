#pragma once

#include "engine/DspFunctions.h"
#include "engine/EngineConstants.h"
#include "engine/GrainPitchShifter.h"
#include "engine/InstructionSet.h"
#include "engine/VoiceFormulas.h"

#include <array>
#include <cstdint>
#include <limits>

inline namespace SORVANEL_ISA
{
// The fast renderer's scratch and caches. It renders a block in runs of up to
// kRunLength samples. The copies that render in a run are packed into lanes,
// in copy order, lane l holding copy lanes.copy[l]; the arrays below are
// indexed [lane][sample] or [quantity][lane]. Allocated once, off the audio
// thread. Throughout the renderer j is a sample of the run, l a lane, k a
// copy, q one of a copy's four drift LFOs and t one of a voice's three reads.
constexpr int kRunLength = 256;
constexpr int kLanes = engine::kNumCopies;
constexpr int kDriftDegree = 5;

struct RenderWorkspace
{
    //==========================================================================
    // Coefficients recomputed only when their inputs move; the NaN start
    // forces the first computation.
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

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
                value = polynomialLowPassCoefficientInRange (rate, darkenedCutoff (m, darkening, c));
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
                value = polynomialPanGains (pan);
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

    //==========================================================================
    // Per-sample inputs of the lanes, [lane][sample]; only sample 0 is used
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
        // While humanize moves, a lane that is not gated holds sample 0 only
        // until the drift pass works out the rest (CopyDrift).
        float lfoStep[kLanes][4][kRunLength];
    };

    // Which of a lane's rows move along the run, by the passes that read them;
    // the rows of a group that stands hold sample 0 only. A gated lane (its
    // active ramp moves, so it may render on some samples only) moves in
    // every group, and its running row is filled; otherwise it renders on
    // every sample and running holds sample 0 only.
    struct LaneMoves
    {
        bool gated;
        bool drift;   // delayBase, centsBase, lfoStep, or the drift depths
        bool filters; // highPassA, lowPassB
        bool mix;     // audible, distanceGain, levelGain, panLeft, panRight
    };

    // The lanes' copies' state, side by side, for the length of a run.
    struct LaneState
    {
        int copy[kLanes];
        float lfoPhase[4][kLanes];
        float grainPhase[kLanes];
        float lowPass[kLanes];
        float highPassOut[kLanes];
        float highPassIn[kLanes];

        // kDriftLfos[q].offsetMultiple times the copy's phase offset.
        float argOffset[4][kLanes];

        // Sines are continued from an exact value at the start of the run.
        float anchorArg[4][kLanes];
        float anchorSin[4][kLanes];
        float anchorCos[4][kLanes];
        float anchorExponent[kLanes];
        double anchorRatio[kLanes];
        bool exactRatio[kLanes];
    };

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

    // One voice's three reads along a run (plain, first tap, second tap),
    // [tap][sample].
    struct TapReads
    {
        int index[3][kRunLength];
        float fraction[3][kRunLength];
        std::int32_t plainMask[kRunLength]; // all ones where the plain read counts
        float a[3][kRunLength]; // each read's sample
        float b[3][kRunLength]; // and its neighbour
    };

    // The main voice along a run: its reads (the first four while it is
    // shifted and its ramps stand), its read and then filtered samples, and its
    // coefficients, [sample], at sample 0 only while its ramps stand.
    struct MainRun
    {
        float delaySamples[kRunLength];
        float first[kRunLength];
        float second[kRunLength];
        float cents[kRunLength];
        float shifted[kRunLength];

        bool ramping;
        float highPassA[kRunLength];
        float lowPassB[kRunLength];
        float distanceGain[kRunLength];
        float level[kRunLength];
        float audible[kRunLength];
        float panLeft[kRunLength];
        float panRight[kRunLength];
    };

    // Runs end where the write index is a multiple of the run length, so the
    // sines are anchored at the same samples however the host splits blocks.
    struct Anchor
    {
        std::uint64_t period = std::numeric_limits<std::uint64_t>::max();
        float arg[4] {};
        float sine[4] {};
        float cosine[4] {};

        // While the LFO phases step from the anchor's in closed form, at the
        // spaced steps below, and the drift depths stand at the anchor's, a
        // copy's delay and pitch drift at sample m of the period are
        // polynomials in m + 1 (kDriftDegree; lowest power first).
        bool polynomial = false;
        float phase[4] {};
        float spacedStep[4] {};
        DriftDepths depths { 0.0f, 0.0f };
        float delayDrift[kDriftDegree + 1] {};
        float pitchDrift[kDriftDegree + 1] {};
    };

    //==========================================================================
    // The run's globals, [smoother][sample]; a value that does not ramp is
    // stored at sample 0 only.
    float global[engine::kNumGlobalSmoothers][kRunLength];
    bool globalRamping[engine::kNumGlobalSmoothers];
    bool copyGlobalsAlongRun = false; // spread, depth, timing and humanize stored on every sample
    float driftSmall[kRunLength];
    float driftLarge[kRunLength];
    float writePosition[kRunLength]; // the write index of each sample, as a float

    float rawLeft[kRunLength];
    float rawRight[kRunLength];
    float inLeft[kRunLength]; // non-finite samples as silence
    float inRight[kRunLength];
    float mainLeft[kRunLength];
    float mainRight[kRunLength];
    float wetLeft[kRunLength];
    float wetRight[kRunLength];
    float weight[kRunLength];
    bool weightSteady = false; // the same weight on every sample of the run

    // Indexed by copy.
    float copyActive[engine::kNumCopies][kRunLength];
    bool activeRamping[engine::kNumCopies];
    std::uint32_t rampingSmoothers[engine::kNumCopies]; // bit q: copy smoother q moves

    LaneRows rows;
    LaneMoves moves[kLanes];
    // The ramps of the copy whose rows are being filled, [smoother][sample];
    // one that stands holds sample 0 only.
    float ramp[engine::kNumCopySmoothers][kRunLength];
    LaneState lanes;
    LaneValues values;
    TapReads reads;
    MainRun mainRun;

    std::array<CopyCache, engine::kNumCopies> copyCaches;
    std::array<Anchor, engine::kNumCopies> copyAnchors {};
    std::uint64_t period = 0;
    int intoPeriod = 0; // where in its period the run starts
    MainCache mainCache;
    double cachedRate = 0.0;

    // A global value at sample j of the run.
    float globalAt (int smoother, int j) const noexcept
    {
        const auto i = static_cast<size_t> (smoother);
        return global[i][globalRamping[i] ? j : 0];
    }

    // Whether any of the first liveLanes lanes is gated this run.
    bool anyLaneGated (int liveLanes) const noexcept
    {
        for (int l = 0; l < liveLanes; ++l)
            if (moves[l].gated)
                return true;
        return false;
    }

    void forgetCaches (double rate) noexcept
    {
        copyCaches = {};
        mainCache = {};
        cachedRate = rate;
    }
};
} // namespace SORVANEL_ISA
