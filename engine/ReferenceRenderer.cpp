#include "engine/ReferenceRenderer.h"

#include "engine/DspFunctions.h"
#include "engine/GrainPitchShifter.h"

#include <cmath>

namespace
{
float sanitised (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }

void highPassStep (VoiceDspState& s, float& x, float a) noexcept
{
    const auto y = a * (s.highPassPrevOutput + x - s.highPassPrevInput);
    s.highPassPrevOutput = y;
    s.highPassPrevInput = x;
    x = y;
}

void lowPassStep (VoiceDspState& s, float& x, float b) noexcept
{
    const auto y = s.lowPassState + (x - s.lowPassState) * b;
    s.lowPassState = y;
    x = y;
}

float darkenedCutoff (float metres, float darkening, float cutoff) noexcept
{
    using namespace engine;
    const auto closeness = std::clamp (metres / kDarkeningDistanceMetres, 0.0f, 1.0f);
    return std::clamp ((1.0f - darkening * closeness) * cutoff, kMinLowPassHz, kMaxCutoffHz);
}
} // namespace

void ReferenceRenderer::render (EngineState& p, juce::AudioBuffer<float>& buffer, int numIn,
                                int numOut) noexcept
{
    using namespace engine;

    const auto numSamples = buffer.getNumSamples();
    const auto rate = p.sampleRate;
    const auto sr = static_cast<float> (rate);
    const GrainPitchShifter shifter (p.delayLine, grainLengthSamples (rate), grainOffsetSamples (rate));

    const auto* inLeft = buffer.getReadPointer (0);
    const auto* inRight = numIn > 1 ? buffer.getReadPointer (1) : inLeft;
    auto* outLeft = buffer.getWritePointer (0);
    auto* outRight = numOut > 1 ? buffer.getWritePointer (1) : nullptr;

    auto& g = p.globalSmoothers;
    auto& line = p.delayLine;

    for (int j = 0; j < numSamples; ++j)
    {
        const auto spread = g[gSpread].getNextValue();
        const auto depth = g[gDepth].getNextValue();
        const auto timing = g[gTiming].getNextValue();
        const auto humanize = g[gHumanize].getNextValue();
        const auto mainLevel = g[gMainLevel].getNextValue();
        const auto mainGate = g[gMainAudible].getNextValue();
        const auto mainPan = g[gMainPan].getNextValue();
        const auto mainDistance = g[gMainDistance].getNextValue();
        const auto mainDelay = g[gMainDelay].getNextValue();
        const auto mainNote = g[gMainNote].getNextValue();
        const auto mainPitch = g[gMainPitch].getNextValue();
        const auto mainHighPass = g[gMainHighPass].getNextValue();
        const auto mainLowPass = g[gMainLowPass].getNextValue();
        const auto mix = g[gMix].getNextValue();
        const auto outputGain = g[gOutputGain].getNextValue();
        const auto power = g[gPower].getNextValue();

        const auto rawLeft = inLeft[j];
        const auto rawRight = inRight[j];
        const auto inL = sanitised (rawLeft);
        const auto inR = sanitised (rawRight);

        line.buffer[static_cast<size_t> (line.writeIndex)] = (inR + inL) * 0.5f;

        // Main voice.
        float mainL = 0.0f, mainR = 0.0f;
        {
            const auto metres = mainDistance * 0.01f * depth;
            const auto delayMs = std::clamp (metres / kSpeedOfSound * 1000.0f + mainDelay, 0.0f, kMaxDelayMs);
            auto x = shifter.read (p.mainState, sr * delayMs * 0.001f, mainNote * 100.0f + mainPitch);
            highPassStep (p.mainState, x, highPassCoefficient (rate, mainHighPass));
            lowPassStep (p.mainState, x,
                         lowPassCoefficient (rate, darkenedCutoff (metres, kMainDistanceDarkening, mainLowPass)));
            const auto amplitude = distanceGain (metres) * (mainLevel * x) * mainGate;
            const auto pan = panGains (mainPan * 0.01f);
            mainL = amplitude * pan.left;
            mainR = amplitude * pan.right;
        }

        // Copies.
        float wetL = 0.0f, wetR = 0.0f, weight = 0.0f;
        for (int k = 0; k < kNumCopies; ++k)
        {
            const auto i = static_cast<size_t> (k);
            auto& c = p.copySmoothers;
            const auto active = c[cActive][i].getNextValue();
            if (active <= kSilentActiveValue)
                continue;

            const auto pan = c[cPan][i].getNextValue() * 0.01f;
            const auto distance = c[cDistance][i].getNextValue();
            const auto delay = c[cDelay][i].getNextValue();
            const auto note = c[cNote][i].getNextValue();
            const auto pitch = c[cPitch][i].getNextValue();
            const auto gainDb = c[cGain][i].getNextValue();
            const auto highPass = c[cHighPass][i].getNextValue();
            const auto lowPass = c[cLowPass][i].getNextValue();
            const auto audible = c[cAudible][i].getNextValue();

            auto& s = p.copyStates[i];
            const auto metres = distance * 0.01f * depth;

            const auto o = p.lfoPhaseOffsets[i];
            const auto f = 0.05f + 0.025f * static_cast<float> (k) + 0.26f * humanize;
            advanceLfoPhase (s.lfoPhase[0], f, rate);
            advanceLfoPhase (s.lfoPhase[1], 0.57f * f, rate);
            advanceLfoPhase (s.lfoPhase[2], 0.83f * f, rate);
            advanceLfoPhase (s.lfoPhase[3], 0.41f * f, rate);

            const auto small = 1.0f + 5.0f * humanize;
            const auto large = 2.0f + 8.0f * humanize;
            const auto delayDrift = small * std::sin (9.3f * o + s.lfoPhase[1]) + large * std::sin (4.7f * o + s.lfoPhase[0]);
            const auto pitchDrift = small * std::cos (5.2f * o + s.lfoPhase[3]) + large * std::sin (7.1f * o + s.lfoPhase[2]);

            const auto delayMs = std::clamp (timing + kCopyBaseDelayMs + delay + metres / kSpeedOfSound * 1000.0f + delayDrift,
                                             kMinCopyDelayMs, kMaxDelayMs);
            auto x = shifter.read (s, sr * delayMs * 0.001f, note * 100.0f + pitch + pitchDrift);
            highPassStep (s, x, highPassCoefficient (rate, highPass));
            lowPassStep (s, x, lowPassCoefficient (rate, darkenedCutoff (metres, kCopyDistanceDarkening, lowPass)));

            const auto amplitude = distanceGain (metres) * (juce::Decibels::decibelsToGain (gainDb) * x) * active * audible;
            const auto gains = panGains (std::clamp (pan * spread, -1.0f, 1.0f));
            wetL += amplitude * gains.left;
            wetR += amplitude * gains.right;
            weight += active;
        }

        if (weight > 1.0f)
        {
            const auto norm = 1.0f / std::sqrt (weight);
            wetL *= norm;
            wetR *= norm;
        }

        // Power off is the input itself, bit for bit.
        if (power == 0.0f)
        {
            outLeft[j] = rawLeft;
            if (outRight != nullptr)
                outRight[j] = rawRight;
        }
        else
        {
            outLeft[j] = ((wetL * mix + mainL) * outputGain - inL) * power + inL;
            if (outRight != nullptr)
                outRight[j] = ((wetR * mix + mainR) * outputGain - inR) * power + inR;
        }

        line.writeIndex = (line.writeIndex + 1) % line.size;
    }
}
