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
    blocks = 0;
    startThread();
}

void HostAudioThread::stop() { stopThread (10000); }

void HostAudioThread::run()
{
    juce::AudioBuffer<float> buffer (plugin.numChannels(), blockSize);
    Random random (20240611u);
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    auto next = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        random.fillNoise (buffer, 0.05f);
        plugin.process (buffer);

        SampleStats stats;
        stats.add (buffer);
        if (! stats.finite())
            finite = false;
        ++blocks;

        // A device asks for the next block when the last one has played.
        next += blockMs;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (next > now)
            wait ((int) std::ceil (next - now));
        else
            next = now;
    }
}
} // namespace sorvanel_host
