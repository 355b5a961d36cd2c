/*
 * Drives the plug-in from its own thread until stop(): each pass fills a buffer with quiet seeded
 * noise, processes it, clears the finite flag on any non-finite sample, counts the block and waits
 * for the pacer.
 */
#include "HostAudioThread.h"

namespace sorvanel_host
{
HostAudioThread::HostAudioThread (HostedPlugin& p, double rate, int size)
    : juce::Thread ("host audio"), plugin (p), sampleRate (rate), blockSize (size)
{
}

HostAudioThread::~HostAudioThread() { stop(); }

void HostAudioThread::start()
{
    // Zeroed before the thread starts, so blocksProcessed() counts only this run's blocks.
    blocks = 0;
    startThread();
}

void HostAudioThread::stop() { stopThread (10000); }

void HostAudioThread::run()
{
    juce::AudioBuffer<float> buffer (plugin.numChannels(), blockSize);
    Random random (20240611u);
    BlockPacer pacer (1000.0 * blockSize / sampleRate);

    while (! threadShouldExit())
    {
        random.fillNoise (buffer, 0.05f);
        plugin.process (buffer);

        SampleStats stats;
        stats.add (buffer);
        if (! stats.finite())
            finite = false;
        blocks.fetch_add (1, std::memory_order_relaxed);

        pacer.waitForNextBlock (*this);
    }
}
} // namespace sorvanel_host
