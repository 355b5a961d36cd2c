// The message thread edits parameters while the audio thread processes, as
// a host's UI and audio threads do. Built with -DSORVANEL_TSAN=ON this is the
// ThreadSanitizer check (scripts/run-tsan-tests.sh).

#include "HostFixture.h"

#include <atomic>
#include <thread>

using namespace sorvanel_host;

namespace
{
struct AudioThreadResult
{
    SampleStats stats;
    std::atomic<int> blocks { 0 };
};

// The message thread's rounds of work (each with its turn of the message
// loop, which delivers what the work posted), and how many of them the audio
// thread finished a block during: those the two threads really ran side by
// side.
struct Rounds
{
    int total = 0, duringBlocks = 0;
};

// Sets `go`, then repeats work (round index) and a turn of the message loop
// until the audio thread is done.
template <typename Work>
Rounds repeatWhileTheAudioThreadRuns (const AudioThreadResult& audio, std::atomic<bool>& go,
                                      const std::atomic<bool>& done, Work&& work)
{
    Rounds rounds;
    go.store (true);
    do
    {
        const auto blocksBefore = audio.blocks.load();
        work (rounds.total);
        ++rounds.total;
        pumpMessages (1);
        if (audio.blocks.load() > blocksBefore)
            ++rounds.duringBlocks;
    } while (! done.load());
    return rounds;
}

// Processes numBlocks blocks of noise on its own thread, starting once `go`
// is set; sets `done` at the end.
std::thread startAudioThread (HostedPlugin& plugin, int numBlocks, int blockSize, AudioThreadResult& result,
                              std::atomic<bool>& go, std::atomic<bool>& done)
{
    return std::thread ([&plugin, numBlocks, blockSize, &result, &go, &done] {
        juce::Thread::setCurrentThreadName ("host audio");
        while (! go.load())
            std::this_thread::yield();
        Random random (77u);
        juce::AudioBuffer<float> buffer (plugin.numChannels(), blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            random.fillNoise (buffer, 0.5f);
            plugin.process (buffer);
            result.stats.add (buffer);
            result.blocks.fetch_add (1);
        }
        done.store (true);
    });
}
} // namespace

// The message thread sets every parameter (the 105 and the wrapper's Bypass)
// with setValueNotifyingHost, over and over, reads values and texts as a
// host's UI does, and pumps its message loop, while the audio thread
// processes 500 blocks. No crash, finite output, and (under TSAN) no race.
TEST_F (HostTest, MessageThreadSetsEveryParameterWhileAudioThreadProcesses500Blocks)
{
    constexpr int blockSize = 256, numBlocks = 500;
    plugin->prepare (48000.0, blockSize);

    const auto& params = plugin->parameters();
    ASSERT_EQ (params.size(), 106);

    AudioThreadResult result;
    std::atomic<bool> go { false }, done { false };
    auto audio = startAudioThread (*plugin, numBlocks, blockSize, result, go, done);

    Random random (5u);
    const auto sweeps = repeatWhileTheAudioThreadRuns (result, go, done, [&] (int) {
        for (auto* p : params)
        {
            // Bypass mostly off, so the engine itself keeps running.
            const auto value = p == plugin->get().getBypassParameter() ? (random.index (8) == 0 ? 1.0f : 0.0f)
                                                                       : random.uniform (0.0f, 1.0f);
            p->beginChangeGesture();
            p->setValueNotifyingHost (value);
            p->endChangeGesture();
            (void) p->getValue();
        }
        (void) params[random.index (params.size())]->getCurrentValueAsText();
    });
    audio.join();

    EXPECT_EQ (result.blocks.load(), numBlocks);
    EXPECT_GT (sweeps.duringBlocks, 0) << "no sweep overlapped the audio thread's blocks (" << sweeps.total << " sweeps)";
    EXPECT_TRUE (result.stats.finite()) << result.stats;
    RecordProperty ("parameterSweeps", sweeps.total);
    RecordProperty ("parameterSweepsDuringBlocks", sweeps.duringBlocks);

    // Settle, then check the plug-in still runs normally on this thread.
    plugin->get().getBypassParameter()->setValueNotifyingHost (0.0f);
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    juce::AudioBuffer<float> buffer (2, blockSize);
    Random noise (6u);
    const auto after = processNoise (*plugin, noise, buffer, 20, 0.5f);
    EXPECT_TRUE (after.clean()) << after;
}

// The same with the message thread moving single parameters as an editor's
// knob drag does (one parameter, many small steps, gesture around it), while
// the audio thread processes with 64-sample blocks.
TEST_F (HostTest, KnobDragsOnTheMessageThreadWhileProcessingSmallBlocks)
{
    constexpr int blockSize = 64, numBlocks = 2000;
    plugin->prepare (44100.0, blockSize);
    const auto params = plugin->pluginParameters();

    AudioThreadResult result;
    std::atomic<bool> go { false }, done { false };
    auto audio = startAudioThread (*plugin, numBlocks, blockSize, result, go, done);

    Random random (9u);
    const auto drags = repeatWhileTheAudioThreadRuns (result, go, done, [&] (int) {
        auto* p = params[(size_t) random.index ((int) params.size())];
        p->beginChangeGesture();
        for (int step = 0; step <= 20 && ! done.load(); ++step)
            p->setValueNotifyingHost ((float) step / 20.0f);
        p->endChangeGesture();
    });
    audio.join();

    EXPECT_EQ (result.blocks.load(), numBlocks);
    EXPECT_GT (drags.duringBlocks, 0) << "no drag overlapped the audio thread's blocks (" << drags.total << " drags)";
    EXPECT_TRUE (result.stats.finite()) << result.stats;
}

// Whole-state changes as a host makes them: the message thread restores one
// saved state after another (the module applies each under its audio callback
// lock and resets the engine) while the audio thread processes. Preset loads,
// undo and redo have no way in from a host but the editor: the window tests
// make them there, and the in-process concurrency test (tests/state) too.
TEST_F (HostTest, RestoresOnTheMessageThreadWhileAudioThreadProcesses)
{
    constexpr int blockSize = 128, numBlocks = 1500;
    plugin->prepare (48000.0, blockSize);

    // A few different states to switch between.
    std::vector<juce::MemoryBlock> states;
    Random random (12u);
    for (int i = 0; i < 4; ++i)
    {
        plugin->automateRandomly (random, 120);
        ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
        states.push_back (plugin->saveState());
    }

    AudioThreadResult result;
    std::atomic<bool> go { false }, done { false };
    auto audio = startAudioThread (*plugin, numBlocks, blockSize, result, go, done);

    const auto restores = repeatWhileTheAudioThreadRuns (result, go, done, [&] (int round) {
        plugin->restoreState (states[(size_t) (round % (int) states.size())]);
        if ((round + 1) % 8 == 0)
            (void) plugin->saveState();
    });
    audio.join();

    EXPECT_EQ (result.blocks.load(), numBlocks);
    EXPECT_GT (restores.duringBlocks, 1) << "restores overlapping the audio thread's blocks (" << restores.total
                                         << " restores)";
    EXPECT_TRUE (result.stats.finite()) << result.stats;
    RecordProperty ("restores", restores.total);
    RecordProperty ("restoresDuringBlocks", restores.duringBlocks);

    // The last restore landed whole: saving gives back what a fresh instance
    // restored from the same state saves.
    plugin->restoreState (states.front());
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    std::unique_ptr<HostedPlugin> fresh;
    ASSERT_NO_FATAL_FAILURE (loadOrFail (fresh));
    fresh->restoreState (states.front());
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    EXPECT_TRUE (plugin->saveState() == fresh->saveState());
}
