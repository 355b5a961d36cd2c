#include "engine/RunRenderer.h"

#include "engine/CopyLanes.h"
#include "engine/MainVoiceRun.h"
#include "engine/RampRun.h"
#include "engine/RenderWorkspace.h"
#include "engine/VectorLoop.h"

#include <algorithm>
#include <cmath>

inline namespace SORVANEL_ISA
{
// A block is rendered in runs: the run's input goes into the delay line first,
// then the globals' ramps, the main voice and the copies render along the run,
// and the output mixes them.
namespace
{
using namespace engine;

// The run's input, and the same with infinities and NaNs as silence (told
// apart by the exponent, so that the loop vectorises).
void renderInput (RenderWorkspace& work, const float* left, const float* right, int numSamples) noexcept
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
        work.rawLeft[j] = raw[0];
        work.rawRight[j] = raw[1];
        work.inLeft[j] = clean[0];
        work.inRight[j] = clean[1];
    }
}

// Every sample of the run goes in before any voice reads: every read lies at
// least a run behind the oldest sample this overwrites.
void writeInput (RenderWorkspace& work, DelayLine& line, int numSamples) noexcept
{
    const auto writeIndex = line.writeIndex;
    for (int j = 0; j < numSamples; ++j)
    {
        line.buffer[static_cast<size_t> (writeIndex + j)] = monoSum (work.inLeft[j], work.inRight[j]);
        work.writePosition[j] = static_cast<float> (writeIndex + j);
    }
}

void renderGlobals (RenderWorkspace& work, GlobalSmoothers& smoothers, int numSamples) noexcept
{
    for (size_t g = 0; g < kNumGlobalSmoothers; ++g)
    {
        auto& smoother = smoothers[g];
        auto* out = work.global[g];
        work.globalRamping[g] = smoother.isSmoothing();
        if (work.globalRamping[g])
            stepRampRun (smoother, out, numSamples);
        else
            out[0] = smoother.getTargetValue();
    }

    // Humanize beyond 100 % can only be a value written past the parameter's
    // range; the drift sines are continued over a run only for LFOs as slow as
    // the parameter allows.
    auto* humanize = work.global[gHumanize];
    for (int j = 0; j < (work.globalRamping[gHumanize] ? numSamples : 1); ++j)
        humanize[j] = std::clamp (humanize[j], 0.0f, 1.0f);
    work.copyGlobalsAlongRun = false;
    for (int j = 0; j < numSamples; ++j)
    {
        const auto depths = driftDepths (work.globalAt (gHumanize, j));
        work.driftSmall[j] = depths.small;
        work.driftLarge[j] = depths.large;
    }
}

bool outputStands (const RenderWorkspace& work) noexcept
{
    return ! (work.globalRamping[gMix] || work.globalRamping[gOutputGain] || work.globalRamping[gPower])
           && work.weightSteady;
}

// The output while mix, output gain, power and the copies' weight stand.
void renderSteadyOutput (RenderWorkspace& work, float* outLeft, float* outRight, int numSamples) noexcept
{
    const auto mix = work.globalAt (gMix, 0);
    const auto outputGain = work.globalAt (gOutputGain, 0);
    const auto power = work.globalAt (gPower, 0);

    // Power off is the input itself, bit for bit.
    if (power == 0.0f)
    {
        std::copy (work.rawLeft, work.rawLeft + numSamples, outLeft);
        if (outRight != nullptr)
            std::copy (work.rawRight, work.rawRight + numSamples, outRight);
        return;
    }

    const auto scale = copySumScale (work.weight[0]);
    for (int j = 0; j < numSamples; ++j)
        outLeft[j] = mixOutput (work.wetLeft[j] * scale, work.mainLeft[j], work.inLeft[j], mix, outputGain, power);
    if (outRight != nullptr)
        for (int j = 0; j < numSamples; ++j)
            outRight[j] = mixOutput (work.wetRight[j] * scale, work.mainRight[j], work.inRight[j], mix, outputGain, power);
}

// The output while power stands on and mix or output gain moves, eight
// samples at a time: the same operations as below, with the copies' scale
// worked out once where their weight stands.
void renderMovingMixOutput (RenderWorkspace& work, float* outLeft, float* outRight, int numSamples) noexcept
{
    for (const auto g : { gMix, gOutputGain })
        if (! work.globalRamping[g])
            std::fill (work.global[g] + 1, work.global[g] + numSamples, work.global[g][0]);
    const auto* mix = work.global[gMix];
    const auto* outputGain = work.global[gOutputGain];
    const auto power = work.global[gPower][0];
    // The weights become their scales, in place.
    auto* scale = work.weight;
    if (work.weightSteady)
        std::fill (scale, scale + numSamples, copySumScale (work.weight[0]));
    else
        for (int j = 0; j < numSamples; ++j)
            scale[j] = copySumScale (work.weight[j]);

    const auto mixChannel = [&] (const float* wet, const float* main, const float* in, float* out)
    {
        SORVANEL_INDEPENDENT_ITERATIONS
        for (int j = 0; j < numSamples; ++j)
            out[j] = mixOutput (wet[j] * scale[j], main[j], in[j], mix[j], outputGain[j], power);
    };
    mixChannel (work.wetLeft, work.mainLeft, work.inLeft, outLeft);
    if (outRight != nullptr)
        mixChannel (work.wetRight, work.mainRight, work.inRight, outRight);
}

void renderRampingOutput (const RenderWorkspace& work, float* outLeft, float* outRight, int numSamples) noexcept
{
    for (int j = 0; j < numSamples; ++j)
    {
        const auto mix = work.globalAt (gMix, j);
        const auto outputGain = work.globalAt (gOutputGain, j);
        const auto power = work.globalAt (gPower, j);

        // Power off is the input itself, bit for bit.
        if (power == 0.0f)
        {
            outLeft[j] = work.rawLeft[j];
            if (outRight != nullptr)
                outRight[j] = work.rawRight[j];
            continue;
        }

        const auto scale = copySumScale (work.weight[j]);
        outLeft[j] = mixOutput (work.wetLeft[j] * scale, work.mainLeft[j], work.inLeft[j], mix, outputGain, power);
        if (outRight != nullptr)
            outRight[j] = mixOutput (work.wetRight[j] * scale, work.mainRight[j], work.inRight[j], mix, outputGain, power);
    }
}

class Runs final : public RunRenderer
{
public:
    // Allocated here, off the audio thread, so a block never allocates.
    Runs() : workspace (std::make_unique<RenderWorkspace>()) { workspace->forgetCaches (0.0); }

    void render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept override
    {
        const auto rate = engine.sampleRate;
        const GrainShape grain { grainLengthSamples (rate), grainOffsetSamples (rate) };
        auto& line = engine.delayLine;

        auto& work = *workspace;
        if (work.cachedRate != rate)
            work.forgetCaches (rate);

        const auto* inLeft = buffer.getReadPointer (0);
        const auto* inRight = numIn > 1 ? buffer.getReadPointer (1) : inLeft;
        auto* outLeft = buffer.getWritePointer (0);
        auto* outRight = numOut > 1 ? buffer.getWritePointer (1) : nullptr;
        const auto numSamples = buffer.getNumSamples();

        for (int start = 0, n = 0; start < numSamples; start += n)
        {
            // A run ends at the next multiple of the run length and never passes
            // the end of the delay line.
            const auto intoPeriod = line.writeIndex % kRunLength;
            n = std::min ({ kRunLength - intoPeriod, numSamples - start, line.size - line.writeIndex });
            if (intoPeriod == 0)
                ++work.period;
            work.intoPeriod = intoPeriod;

            renderInput (work, inLeft + start, inRight + start, n);
            writeInput (work, line, n);
            renderGlobals (work, engine.globalSmoothers, n);
            readMainVoice (work, engine, n, grain);
            renderCopies (work, engine, n, grain);
            placeMainVoice (work, n);

            auto* right = outRight != nullptr ? outRight + start : nullptr;
            if (outputStands (work))
                renderSteadyOutput (work, outLeft + start, right, n);
            else if (! work.globalRamping[gPower] && work.globalAt (gPower, 0) != 0.0f)
                renderMovingMixOutput (work, outLeft + start, right, n);
            else
                renderRampingOutput (work, outLeft + start, right, n);

            line.writeIndex = (line.writeIndex + n) % line.size;
        }
    }

private:
    std::unique_ptr<RenderWorkspace> workspace;
};
} // namespace

std::unique_ptr<RunRenderer> makeRunRenderer() { return std::make_unique<Runs>(); }
} // namespace SORVANEL_ISA
