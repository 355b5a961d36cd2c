// The audio thread never allocates: this binary replaces the global operator
// new and delete with counting versions and expects no heap allocation inside
// processBlock, from the first block after prepareToPlay on, whatever the
// setting.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

//==============================================================================
// Counting allocator. Only allocations made on a thread while it counts are
// recorded, so the framework's own threads (timers) cannot disturb a test.
namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> allocationCount { 0 };

void* countedAllocate (std::size_t size)
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1);
    if (size == 0)
        size = 1;
    if (auto* p = std::malloc (size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1);
    const auto align = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    size = (std::max<std::size_t> (size, 1) + align - 1) / align * align;
#ifdef _WIN32
    // The Windows C runtime has no aligned_alloc; its aligned blocks have a
    // free of their own.
    if (auto* p = _aligned_malloc (size, align))
        return p;
#else
    if (auto* p = std::aligned_alloc (align, size))
        return p;
#endif
    throw std::bad_alloc();
}

void freeAligned (void* p) noexcept
{
#ifdef _WIN32
    _aligned_free (p);
#else
    std::free (p);
#endif
}
} // namespace

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return countedAllocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAllocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return countedAllocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return countedAllocateAligned (size, a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned (p); }

namespace
{
// Counts the allocations made by fn on this thread.
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    const auto before = allocationCount.load();
    countingOnThisThread = true;
    fn();
    countingOnThisThread = false;
    return allocationCount.load() - before;
}
} // namespace

using namespace enginetest;

//==============================================================================
TEST (Allocation, TheCounterSeesAllocations)
{
    // Guards against a counter that is not linked in: then every test below
    // would pass for nothing.
    // The pointer escapes through a volatile, or clang drops the pair.
    static int* volatile escaped = nullptr;
    const auto n = allocationsDuring ([] {
        auto* p = new int (3);
        escaped = p;
        delete p;
        std::vector<float> v (100);
        juce::String s ("built on the heap, long enough not to fit in place");
        juce::ignoreUnused (v, s);
    });
    EXPECT_GE (n, 3);
}

namespace
{
struct Scenario
{
    const char* name;
    int numChannels;
    std::function<void (SorvanelAudioProcessor&)> setUp;
    // Called between blocks (not counted): automation as the host sends it.
    std::function<void (SorvanelAudioProcessor&, int block)> betweenBlocks;
};

void eightCopies (SorvanelAudioProcessor& p)
{
    for (int k = 0; k < 8; ++k)
    {
        setParameter (p, makeVoiceParamID ("active", k), 1.0f);
        setParameter (p, makeVoiceParamID ("note", k), static_cast<float> (3 * k - 12));
        setParameter (p, makeVoiceParamID ("pitch", k), static_cast<float> (5 * k - 20));
    }
    setParameter (p, "humanize", 100.0f);
}

void automate (SorvanelAudioProcessor& p, int block)
{
    // A different set of values on every block, gates included.
    auto& params = p.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* param = params[i];
        const auto v = std::fmod (0.37f * static_cast<float> (i) + 0.11f * static_cast<float> (block), 1.0f);
        if (i == 0)
            continue; // keep the power on
        param->setValueNotifyingHost (v);
    }
}

class AllocationScenario : public ::testing::TestWithParam<Scenario>
{
};

std::string scenarioName (const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; }

void PrintTo (const Scenario& s, std::ostream* os) { *os << s.name; }
} // namespace

TEST_P (AllocationScenario, ProcessBlockNeverAllocates)
{
    const auto& scenario = GetParam();
    SorvanelAudioProcessor p;
    ASSERT_TRUE (setLayout (p, scenario.numChannels, scenario.numChannels));
    if (scenario.setUp)
        scenario.setUp (p);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> block (scenario.numChannels, 512);
    juce::MidiBuffer midi;

    long total = 0;
    for (int b = 0; b < 200; ++b)
    {
        if (scenario.betweenBlocks)
            scenario.betweenBlocks (p, b);
        fillNoise (block, static_cast<uint32_t> (b + 1));
        total += allocationsDuring ([&] { p.processBlock (block, midi); });
    }
    EXPECT_EQ (total, 0);
    EXPECT_TRUE (allFinite (block));
}

INSTANTIATE_TEST_SUITE_P (
    Settings, AllocationScenario,
    ::testing::Values (Scenario { "defaults", 2, nullptr, nullptr },
                       Scenario { "eight_copies_with_automation", 2, eightCopies, automate },
                       Scenario { "mono", 1, nullptr, nullptr },
                       Scenario { "mono_eight_copies_with_automation", 1, eightCopies, automate },
                       Scenario { "power_off", 2, [] (SorvanelAudioProcessor& p) { setParameter (p, "power", 0.0f); },
                                  nullptr }),
    scenarioName);

TEST (Allocation, OddBlocksNeverAllocate)
{
    SorvanelAudioProcessor p;
    eightCopies (p);
    p.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;

    // Pre-built buffers: a zero-length block (the first after the
    // preparation), one longer than prepared, one with non-finite samples.
    juce::AudioBuffer<float> empty (2, 0), longer (2, 8192), bad (2, 256);
    fillNoise (longer, 4);
    fillNoise (bad, 5);
    bad.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 20, std::numeric_limits<float>::infinity());

    EXPECT_EQ (allocationsDuring ([&] { p.processBlock (empty, midi); }), 0);
    EXPECT_EQ (allocationsDuring ([&] { p.processBlock (longer, midi); }), 0);
    EXPECT_EQ (allocationsDuring ([&] { p.processBlock (bad, midi); }), 0);
}

TEST (Allocation, BypassAndRestartNeverAllocate)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);
    fillNoise (block, 6);

    EXPECT_EQ (allocationsDuring ([&] { p.processBlock (block, midi); }), 0); // the first after the preparation
    EXPECT_EQ (allocationsDuring ([&] { p.processBlockBypassed (block, midi); }), 0);
    EXPECT_EQ (allocationsDuring ([&] { p.processBlock (block, midi); }), 0); // the restart
}

TEST (Allocation, ParameterListenerNeverAllocates)
{
    // Host automation runs the parameter listener on the audio thread, the way
    // the VST3 wrapper applies it: setValue, then the listeners.
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto& params = p.getParameters();
    ASSERT_FALSE (p.getPresetStatus().isModified());

    const auto n = allocationsDuring ([&] {
        for (int round = 0; round < 3; ++round)
            for (auto* param : params)
            {
                const auto v = param->getValue() < 0.5f ? 0.8f : 0.2f;
                param->setValue (v);
                param->sendValueChangedMessageToListeners (v);
            }
    });
    EXPECT_EQ (n, 0);
    EXPECT_TRUE (p.getPresetStatus().isModified());
}
