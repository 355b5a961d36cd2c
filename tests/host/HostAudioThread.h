#pragma once

#include "HostFixture.h"

#include <atomic>

namespace sorvanel_host
{
// Paces a thread's loop at one block per blockMs, as a device asks for the
// next block when the last one has played; a late block starts the count anew.
class BlockPacer
{
public:
    explicit BlockPacer (double blockMilliseconds)
        : blockMs (blockMilliseconds), next (juce::Time::getMillisecondCounterHiRes())
    {
    }

    // Waits on `thread` (so that a request to stop ends the wait) until the next block is due.
    void waitForNextBlock (const juce::Thread& thread)
    {
        next += blockMs;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (next > now)
            thread.wait ((int) std::ceil (next - now));
        else
            next = now;
    }

private:
    const double blockMs;
    double next;
};

// A host's audio thread: hands the plug-in one block of quiet noise after
// another, at about the pace of a real audio device, so that parameter
// changes made in the editor reach the processor the way they do in a host
// (the edit controller tells the host, the host passes them in with the next
// block). The plug-in must be prepared before start() and is released by its
// owner after stop().
class HostAudioThread : private juce::Thread
{
public:
    HostAudioThread (HostedPlugin& plugin, double sampleRate, int blockSize);
    ~HostAudioThread() override;

    void start();
    void stop();

    // Blocks processed since start(); the window harness waits on it. The
    // count is relaxed on both sides: reading it must not order the audio
    // thread's work before the message thread's, or ThreadSanitizer would
    // miss a race the plug-in's own code leaves open.
    std::int64_t blocksProcessed() const noexcept { return blocks.load (std::memory_order_relaxed); }

    // True while every output sample so far was finite.
    bool outputFinite() const noexcept { return finite.load(); }

private:
    void run() override;

    HostedPlugin& plugin;
    const double sampleRate;
    const int blockSize;
    std::atomic<std::int64_t> blocks { 0 };
    std::atomic<bool> finite { true };
};
} // namespace sorvanel_host
