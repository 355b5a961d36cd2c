#include "engine/CopyLanes.h"

#include "engine/CopyFilters.h"
#include "engine/CopyPasses.h"
#include "engine/LaneRows.h"
#include "engine/LfoPhaseRun.h"
#include "engine/RampRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

inline namespace SORVANEL_ISA
{
namespace
{
using namespace engine;

// Moves every copy's active ramp along the run (rendered or not), notes which
// of its ramps move, and packs the copies that render into lanes, in copy
// order. Returns the number of lanes.
int pickLanes (RenderWorkspace& work, CopySmoothers& smoothers, int numSamples) noexcept
{
    int liveLanes = 0;
    for (size_t k = 0; k < kNumCopies; ++k)
    {
        std::uint32_t ramping = 0;
        for (size_t q = 0; q < kNumCopySmoothers; ++q)
            ramping |= static_cast<std::uint32_t> (smoothers[q][k].isSmoothing()) << q;
        work.rampingSmoothers[k] = ramping;

        auto& active = smoothers[cActive][k];
        auto* values = work.copyActive[k];
        bool renders = false;
        work.activeRamping[k] = active.isSmoothing();
        if (work.activeRamping[k])
        {
            stepRampRun (active, values, numSamples);
            for (int j = 0; j < numSamples; ++j)
                renders = renders || values[j] > kSilentActiveValue;
        }
        else
        {
            // Stored for the whole run only where a lane reads it per sample.
            values[0] = active.getTargetValue();
            renders = values[0] > kSilentActiveValue;
        }

        if (renders)
            work.lanes.copy[liveLanes++] = static_cast<int> (k);
    }
    return liveLanes;
}

// The anchor's drift as polynomials in u = m + 1, m a sample's place in the
// period: each sine's Taylor series about its anchor, at u spaced steps from
// it, weighted by the depths. Only for LFOs slow enough that a period moves
// them by at most kMaxPolynomialAngle, where the first term left out is a
// hundredth of a float's rounding; taken at the copy's first rendering sample
// of the period, which no split of the host's blocks moves.
constexpr float kMaxPolynomialAngle = 0.1f;

void anchorDriftPolynomials (RenderWorkspace::Anchor& anchor, const RenderWorkspace& work, int lane,
                             int firstSample) noexcept
{
    const auto l = static_cast<size_t> (lane);
    const auto j = static_cast<size_t> (firstSample);
    anchor.polynomial = false;
    anchor.depths = { work.driftSmall[j], work.driftLarge[j] };
    for (size_t q = 0; q < 4; ++q)
    {
        anchor.phase[q] = work.lanes.lfoPhase[q][l];
        if (! lfoPhaseRunIsClosedForm (anchor.phase[q], work.rows.lfoStep[l][q][j], 1, anchor.spacedStep[q])
            || anchor.spacedStep[q] * static_cast<float> (kRunLength) > kMaxPolynomialAngle)
            return;
    }

    double delay[kDriftDegree + 1] {}, pitch[kDriftDegree + 1] {};
    // weight * sin (A + u s) where the sine's derivatives at A cycle through
    // sine, cosine, -sine, -cosine.
    const auto add = [] (double (&c)[kDriftDegree + 1], float weight, float sine, float cosine, float step)
    {
        const double derivative[4] = { sine, cosine, -sine, -cosine };
        auto scale = static_cast<double> (weight);
        for (int k = 0; k <= kDriftDegree; ++k)
        {
            c[k] += scale * derivative[k % 4];
            scale *= static_cast<double> (step) / (k + 1);
        }
    };
    const auto small = anchor.depths.small, large = anchor.depths.large;
    add (delay, large, anchor.sine[0], anchor.cosine[0], anchor.spacedStep[0]);
    add (delay, small, anchor.sine[1], anchor.cosine[1], anchor.spacedStep[1]);
    add (pitch, large, anchor.sine[2], anchor.cosine[2], anchor.spacedStep[2]);
    // cos (A + d) is sin (A + pi / 2 + d).
    add (pitch, small, anchor.cosine[3], -anchor.sine[3], anchor.spacedStep[3]);
    for (int k = 0; k <= kDriftDegree; ++k)
    {
        anchor.delayDrift[k] = static_cast<float> (delay[k]);
        anchor.pitchDrift[k] = static_cast<float> (pitch[k]);
    }
    anchor.polynomial = true;
}

// Copies the lane's copy's state into the lane, with the anchors its sines are
// continued from.
void gatherState (RenderWorkspace& work, EngineState& engine, int lane, int numSamples) noexcept
{
    auto& lanes = work.lanes;
    const auto l = static_cast<size_t> (lane);
    const auto k = static_cast<size_t> (lanes.copy[l]);
    auto& state = engine.copyStates[k];

    if (! state.grainStarted)
    {
        state.grainPhase = 0.0f;
        state.grainStarted = true;
    }
    for (size_t q = 0; q < 4; ++q)
        lanes.argOffset[q][l] = kDriftLfos[q].offsetMultiple * engine.lfoPhaseOffsets[k];

    // Anchored where the run grid starts a period, whatever the host's blocks:
    // a copy that rendered nothing since then still stands there.
    auto& anchor = work.copyAnchors[k];
    for (size_t q = 0; q < 4; ++q)
        lanes.lfoPhase[q][l] = state.lfoPhase[q];
    if (anchor.period != work.period)
    {
        anchor.period = work.period;
        for (size_t q = 0; q < 4; ++q)
        {
            const auto arg = lanes.argOffset[q][l] + state.lfoPhase[q];
            anchor.arg[q] = arg;
            anchor.sine[q] = std::sin (arg);
            anchor.cosine[q] = std::cos (arg);
        }
        auto first = 0;
        while (work.moves[l].gated && first + 1 < numSamples && work.rows.running[l][static_cast<size_t> (first)] == 0.0f)
            ++first;
        anchorDriftPolynomials (anchor, work, lane, first);
    }
    for (size_t q = 0; q < 4; ++q)
    {
        lanes.anchorArg[q][l] = anchor.arg[q];
        lanes.anchorSin[q][l] = anchor.sine[q];
        lanes.anchorCos[q][l] = anchor.cosine[q];
    }
    lanes.grainPhase[l] = state.grainPhase;
    lanes.lowPass[l] = state.lowPassState;
    lanes.highPassOut[l] = state.highPassPrevOutput;
    lanes.highPassIn[l] = state.highPassPrevInput;

    const DriftDepths depths { work.driftSmall[0], work.driftLarge[0] };
    const auto pitchDrift = pitchDriftCents (depths, lanes.anchorSin[2][l], lanes.anchorCos[3][l]);
    const auto exponent = shiftOctaves (work.rows.centsBase[l][0] + pitchDrift);
    lanes.anchorExponent[l] = exponent;
    lanes.anchorRatio[l] = std::exp2 (static_cast<double> (exponent));
}

void scatterState (const RenderWorkspace& work, EngineState& engine, int liveLanes) noexcept
{
    const auto& lanes = work.lanes;
    for (size_t l = 0; l < static_cast<size_t> (liveLanes); ++l)
    {
        auto& state = engine.copyStates[static_cast<size_t> (lanes.copy[l])];
        for (size_t q = 0; q < 4; ++q)
            state.lfoPhase[q] = lanes.lfoPhase[q][l];
        state.grainPhase = lanes.grainPhase[l];
        state.lowPassState = lanes.lowPass[l];
        state.highPassPrevOutput = lanes.highPassOut[l];
        state.highPassPrevInput = lanes.highPassIn[l];
    }
}
} // namespace

void renderCopies (RenderWorkspace& work, EngineState& engine, int numSamples, GrainShape grain) noexcept
{
    const auto liveLanes = pickLanes (work, engine.copySmoothers, numSamples);

    work.weightSteady = true;
    if (liveLanes == 0)
    {
        filterMainVoiceAlone (work, numSamples, engine.mainState);
        std::fill (work.wetLeft, work.wetLeft + numSamples, 0.0f);
        std::fill (work.wetRight, work.wetRight + numSamples, 0.0f);
        std::fill (work.weight, work.weight + numSamples, 0.0f);
        return;
    }

    for (int l = 0; l < liveLanes; ++l)
    {
        fillLaneRows (work, engine.copySmoothers, l, numSamples, engine.sampleRate);
        gatherState (work, engine, l, numSamples);
        work.weightSteady = work.weightSteady && ! work.moves[l].gated;
    }

    renderCopyPasses (work, engine.delayLine, numSamples, liveLanes, grain, static_cast<float> (engine.sampleRate),
                      engine.mainState);

    scatterState (work, engine, liveLanes);
}
} // namespace SORVANEL_ISA
