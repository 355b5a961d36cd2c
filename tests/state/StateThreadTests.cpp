// Whole-state changes on the message thread while the audio thread
// processes, as a host runs them: host restores, factory preset loads, user
// preset loads, undo and redo, with host automation arriving on the audio
// thread. Built with -DSORVANEL_TSAN=ON (scripts/run-tsan-tests.sh) this is
// the ThreadSanitizer check of the processor in-process; the host-level
// tests do the same through the built bundle.
#include "StateTestHelpers.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <random>
#include <thread>

using namespace statetest;

namespace
{
struct AudioThread
{
    explicit AudioThread (SorvanelAudioProcessor& p) : processor (p) {}

    // Processes blocks of noise until stopped, the way the VST3 wrapper does:
    // automation first, then the block under the audio callback lock.
    void start (int blockSize)
    {
        thread = std::thread ([this, blockSize] {
            std::mt19937 random (17u);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f), unit (0.0f, 1.0f);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto& params = processor.getParameters();

            while (! stop.load())
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, noise (random));

                if (blocks.load() % 4 == 0)
                    params[static_cast<int> (random() % static_cast<unsigned> (params.size()))]->setValueNotifyingHost (unit (random));

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            nonFinite.store (true);

                blocks.fetch_add (1);
            }
        });
    }

    void finish()
    {
        stop.store (true);
        thread.join();
    }

    SorvanelAudioProcessor& processor;
    std::thread thread;
    std::atomic<bool> stop { false }, nonFinite { false };
    std::atomic<int> blocks { 0 };
};
} // namespace

TEST_F (StateTest, WholeStateChangesWhileTheAudioThreadProcesses)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 128);

    SorvanelAudioProcessor donor;
    donor.loadFactoryPreset ("Wall Of Backs");
    donor.savedWindowSizeSet = true;
    const auto chunk = saveChunk (donor);
    ASSERT_TRUE (donor.saveUserPreset ("Threads"));

    const auto names = p.getFactoryPresetNames();

    AudioThread audio (p);
    audio.start (128);

    // Enough rounds that every kind of change meets the audio thread many
    // times, and at least as many blocks; bounded in time for slow
    // (sanitized) builds.
    constexpr int minRounds = 150, minBlocks = 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    int rounds = 0;
    while ((rounds < minRounds || audio.blocks.load() < minBlocks) && std::chrono::steady_clock::now() < deadline)
    {
        switch (rounds % 6)
        {
            case 0: restoreChunk (p, chunk); break;
            case 1: p.loadFactoryPreset (names[rounds % names.size()]); break;
            case 2: EXPECT_TRUE (p.loadUserPreset ("Threads")); break;
            case 3:
                p.beginUndoTransaction ("Edit Sorvanel");
                p.setParameterValue ("mix", static_cast<float> (rounds % 100));
                p.endUndoTransaction();
                break;
            case 4: p.undo(); break;
            default: p.redo(); break;
        }
        (void) p.captureFullState();
        (void) p.getCurrentPresetDisplayName();
        ++rounds;
    }

    audio.finish();

    EXPECT_GE (rounds, minRounds);
    EXPECT_GE (audio.blocks.load(), minBlocks);
    EXPECT_FALSE (audio.nonFinite.load());

    // Still whole afterwards: a restore lands exactly.
    restoreChunk (p, chunk);
    EXPECT_EQ (parameterText (p), parameterText (donor));
}
