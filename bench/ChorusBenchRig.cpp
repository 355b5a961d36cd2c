/*
 * Builds the peer workload: eight stereo juce::dsp::Chorus voices with staggered rates and centre
 * delays. Each voice processes the same input block, and their outputs are summed into mix. The
 * constructor pre-renders a few blocks, so timed blocks start from a filled delay line.
 */
#include "ChorusBenchRig.h"

#include "BenchSignal.h"

ChorusBenchRig::ChorusBenchRig (double sampleRate, int blockSize)
    : input (makeVoiceLikeSignal (2, static_cast<int> (sampleRate * 2.0), sampleRate)),
      block (2, blockSize),
      voiceOut (2, blockSize),
      mix (2, blockSize)
{
    const juce::dsp::ProcessSpec setup { sampleRate, static_cast<juce::uint32> (blockSize), 2 };
    for (size_t v = 0; v < voices.size(); ++v)
    {
        auto& chorus = voices[v];
        const auto fv = static_cast<float> (v);
        // Rates run from 0.3 Hz at v=0 to 1.49 Hz at v=7, and centre delays from 7 to 21 ms, so no
        // two voices move together.
        chorus.setRate (0.3f + 0.17f * fv);
        chorus.setDepth (0.3f);
        chorus.setCentreDelay (7.0f + 2.0f * fv);
        chorus.setFeedback (0.0f);
        chorus.setMix (0.5f);
        chorus.prepare (setup);
    }

    // At 48 kHz and 512 samples this gives 9600 / 512 = 18, plus 1, so 19 warm-up blocks.
    for (int i = 0; i < static_cast<int> (0.2 * sampleRate) / blockSize + 1; ++i)
        renderBlock();
}

void ChorusBenchRig::renderBlock()
{
    copyLoopedBlock (input, readPosition, block);
    mix.clear();

    const juce::dsp::AudioBlock<const float> in (block);
    juce::dsp::AudioBlock<float> out (voiceOut);
    for (auto& chorus : voices)
    {
        // Non-replacing, so block stays unchanged input for every voice while voiceOut is reused
        // and summed voice by voice.
        chorus.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
        for (int ch = 0; ch < mix.getNumChannels(); ++ch)
            mix.addFrom (ch, 0, voiceOut, ch, 0, mix.getNumSamples());
    }
}
