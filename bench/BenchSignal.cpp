/*
 * Builds a repeatable test signal and hands it out block by block. makeVoiceLikeSignal renders the
 * whole loop once. copyLoopedBlock then copies successive blocks of it into a rig's buffer and
 * advances the caller's readPosition.
 */
#include "BenchSignal.h"

#include <cmath>

juce::AudioBuffer<float> makeVoiceLikeSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    juce::Random random (20261212);
    constexpr int kHarmonics = 12;

    double phase = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        // The 220 Hz base glides ±15% at 0.7 Hz, roughly 187 to 253 Hz, with a 0.6% vibrato at 5.5
        // Hz on top.
        const auto pitch = 220.0 * (1.0 + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.7 * t))
                           * (1.0 + 0.006 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t));
        // Phase is accumulated rather than computed from t, so the gliding pitch never makes the
        // phase jump.
        phase += 2.0 * juce::MathConstants<double>::pi * pitch / sampleRate;

        double tone = 0.0;
        // Harmonic h has amplitude 1/h, a sawtooth-like spectrum with 12 partials.
        for (int h = 1; h <= kHarmonics; ++h)
            tone += std::sin (phase * h) / h;

        const auto breath = 0.02f * (random.nextFloat() * 2.0f - 1.0f);
        const auto left = static_cast<float> (0.25 * tone) + breath;
        signal.setSample (0, i, left);
        for (int ch = 1; ch < numChannels; ++ch)
            signal.setSample (ch, i, 0.9f * left + 0.01f * (random.nextFloat() * 2.0f - 1.0f));
    }
    return signal;
}

void copyLoopedBlock (const juce::AudioBuffer<float>& source, int& readPosition, juce::AudioBuffer<float>& destination)
{
    const auto numSamples = destination.getNumSamples();
    // Rewinds when the block would run past the end, so a tail shorter than one block is skipped;
    // the source must hold at least one block.
    if (readPosition + numSamples > source.getNumSamples())
        readPosition = 0;
    for (int ch = 0; ch < destination.getNumChannels(); ++ch)
        destination.copyFrom (ch, 0, source, ch % source.getNumChannels(), readPosition, numSamples);
    readPosition += numSamples;
}
