/*
 * Renders the engine one sample at a time. For each sample it steps every global smoother once and
 * writes the cleaned mono input into the delay line. It then reads the main voice and each copy
 * through the grain pitch shifter, filters them and pans them. Copies add into a stereo wet sum,
 * and their active values sum into a weight that copySumScale turns into the wet sum's scale
 * before mixOutput blends wet, main and dry. All state lives in EngineState (smoothers, each
 * voice's filter and LFO state, the delay line's write index), so each call continues where the
 * last one stopped.
 */
#include "engine/ReferenceRenderer.h"

#include "engine/DspFunctions.h"
#include "engine/GrainPitchShifter.h"
#include "engine/VoiceFormulas.h"

#include <cmath>

namespace
{
using namespace engine;

// Infinities and NaNs become silence before they reach the delay line or the mix.
float sanitised (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// The global smoothers' values for one sample.
struct GlobalValues
{
    float spread, depth, timing, humanize, mainLevel, mainAudible, mainPan, mainDistance, mainDelay, mainNote,
        mainPitch, mainHighPass, mainLowPass, mix, outputGain, power;
};

// Steps each global smoother once, so it must be called exactly once per sample; a second call
// would skip a sample of every ramp.
GlobalValues nextGlobalValues (GlobalSmoothers& g) noexcept
{
    GlobalValues v;
    v.spread = g[gSpread].getNextValue();
    v.depth = g[gDepth].getNextValue();
    v.timing = g[gTiming].getNextValue();
    v.humanize = g[gHumanize].getNextValue();
    v.mainLevel = g[gMainLevel].getNextValue();
    v.mainAudible = g[gMainAudible].getNextValue();
    v.mainPan = g[gMainPan].getNextValue();
    v.mainDistance = g[gMainDistance].getNextValue();
    v.mainDelay = g[gMainDelay].getNextValue();
    v.mainNote = g[gMainNote].getNextValue();
    v.mainPitch = g[gMainPitch].getNextValue();
    v.mainHighPass = g[gMainHighPass].getNextValue();
    v.mainLowPass = g[gMainLowPass].getNextValue();
    v.mix = g[gMix].getNextValue();
    v.outputGain = g[gOutputGain].getNextValue();
    v.power = g[gPower].getNextValue();
    return v;
}

StereoSample renderMainVoice (EngineState& engine, const GrainPitchShifter& shifter, const GlobalValues& g) noexcept
{
    const auto rate = engine.sampleRate;
    auto& s = engine.mainState;

    // Metres come from the voice's distance and the global depth, and they set the voice's delay,
    // its low-pass darkening and its gain.
    const auto metres = distanceMetres (g.mainDistance, g.depth);
    const auto delayMs = mainDelayMs (metres, g.mainDelay);
    // The delay is converted from milliseconds to samples at the current rate, and the shift in
    // cents comes from note and pitch.
    auto x = shifter.read (s, msToSamples (static_cast<float> (rate), delayMs), voiceCents (g.mainNote, g.mainPitch));
    x = highPassStep (highPassCoefficient (rate, g.mainHighPass), x, s.highPassPrevOutput, s.highPassPrevInput);
    x = lowPassStep (lowPassCoefficient (rate, darkenedCutoff (metres, kMainDistanceDarkening, g.mainLowPass)), x,
                     s.lowPassState);

    const auto amplitude = mainAmplitude (distanceGain (metres), g.mainLevel, x, g.mainAudible);
    const auto pan = panGains (mainPan (g.mainPan));
    return { amplitude * pan.left, amplitude * pan.right };
}

// Adds copy k to the wet sum unless it is silent; returns its active value,
// its share of the normalisation weight.
float renderCopy (EngineState& engine, const GrainPitchShifter& shifter, const GlobalValues& g, size_t k,
                  StereoSample& wet) noexcept
{
    auto& c = engine.copySmoothers;
    // The active smoother steps first. At or below kSilentActiveValue the copy returns before its
    // other smoothers or its LFO phases advance, so they hold still on silent samples.
    const auto active = c[cActive][k].getNextValue();
    if (active <= kSilentActiveValue)
        return 0.0f;

    const auto pan = c[cPan][k].getNextValue();
    const auto distance = c[cDistance][k].getNextValue();
    const auto delay = c[cDelay][k].getNextValue();
    const auto note = c[cNote][k].getNextValue();
    const auto pitch = c[cPitch][k].getNextValue();
    const auto gainDb = c[cGain][k].getNextValue();
    const auto highPass = c[cHighPass][k].getNextValue();
    const auto lowPass = c[cLowPass][k].getNextValue();
    const auto audible = c[cAudible][k].getNextValue();

    const auto rate = engine.sampleRate;
    auto& s = engine.copyStates[k];
    const auto metres = distanceMetres (distance, g.depth);

    // Each of the four drift LFOs advances its phase at its own rate times a frequency set by the
    // copy index and humanize, and is offset by a multiple of the copy's phase offset.
    const auto frequency = lfoFrequency (static_cast<int> (k), g.humanize);
    float argument[4];
    for (size_t q = 0; q < 4; ++q)
    {
        advanceLfoPhase (s.lfoPhase[q], kDriftLfos[q].rate * frequency, rate);
        argument[q] = kDriftLfos[q].offsetMultiple * engine.lfoPhaseOffsets[k] + s.lfoPhase[q];
    }
    const auto depths = driftDepths (g.humanize);
    // Delay drift uses the sines of LFOs 0 and 1, and pitch drift uses the sine of LFO 2 and the
    // cosine of LFO 3.
    const auto delayDrift = delayDriftMs (depths, std::sin (argument[0]), std::sin (argument[1]));
    const auto pitchDrift = pitchDriftCents (depths, std::sin (argument[2]), std::cos (argument[3]));

    const auto delayMs = copyDelayMs (copyBaseDelayMs (g.timing, delay, metres), delayDrift);
    auto x = shifter.read (s, msToSamples (static_cast<float> (rate), delayMs), voiceCents (note, pitch) + pitchDrift);
    x = highPassStep (highPassCoefficient (rate, highPass), x, s.highPassPrevOutput, s.highPassPrevInput);
    x = lowPassStep (lowPassCoefficient (rate, darkenedCutoff (metres, kCopyDistanceDarkening, lowPass)), x, s.lowPassState);

    const auto amplitude =
        copyAmplitude (distanceGain (metres), juce::Decibels::decibelsToGain (gainDb), x, active, audible);
    const auto gains = panGains (copyPan (pan, g.spread));
    wet.left += amplitude * gains.left;
    wet.right += amplitude * gains.right;
    return active;
}
} // namespace

void ReferenceRenderer::render (EngineState& engine, juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    auto& line = engine.delayLine;
    const GrainPitchShifter shifter (line, grainLengthSamples (engine.sampleRate), grainOffsetSamples (engine.sampleRate));

    const auto* inLeft = buffer.getReadPointer (0);
    // A mono input feeds both sides; with one output the right channel is not written.
    const auto* inRight = numIn > 1 ? buffer.getReadPointer (1) : inLeft;
    auto* outLeft = buffer.getWritePointer (0);
    auto* outRight = numOut > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int j = 0; j < numSamples; ++j)
    {
        const auto g = nextGlobalValues (engine.globalSmoothers);

        // The raw samples are kept for the power-off path, and the sanitised ones feed the delay
        // line and the mix.
        const auto rawLeft = inLeft[j];
        const auto rawRight = inRight[j];
        const auto inL = sanitised (rawLeft);
        const auto inR = sanitised (rawRight);

        // Every voice reads after this write, so a delay of 0 reads this sample.
        line.buffer[static_cast<size_t> (line.writeIndex)] = monoSum (inL, inR);

        const auto main = renderMainVoice (engine, shifter, g);

        StereoSample wet;
        float weight = 0.0f;
        // Silent copies return 0, so they add neither sound nor weight.
        for (size_t k = 0; k < kNumCopies; ++k)
            weight += renderCopy (engine, shifter, g, k, wet);

        const auto scale = copySumScale (weight);

        // Power off is the input itself, bit for bit.
        if (g.power == 0.0f)
        {
            outLeft[j] = rawLeft;
            if (outRight != nullptr)
                outRight[j] = rawRight;
        }
        else
        {
            outLeft[j] = mixOutput (wet.left * scale, main.left, inL, g.mix, g.outputGain, g.power);
            if (outRight != nullptr)
                outRight[j] = mixOutput (wet.right * scale, main.right, inR, g.mix, g.outputGain, g.power);
        }

        // The index wraps only after every voice has read this sample.
        line.writeIndex = (line.writeIndex + 1) % line.size;
    }
}
