// State subsystem costs: one undo step (capture,
// record) and the memory each recorded step holds, a factory preset load, an
// undo/redo pair and the host chunk save and restore. The memory figure sizes
// a long session's undo history: the undo manager keeps up to 30000 steps.
#include "engine/SorvanelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
// Bytes the heap holds for this process right now (glibc), or -1.
double heapBytesInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<double> (mallinfo2().uordblks);
#else
    return -1.0;
#endif
}

// Empties the undo history the way a host restore does, so a long run keeps
// a history of ordinary length (restores the given state as well).
void clearHistory (SorvanelAudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

juce::MemoryBlock saveChunk (SorvanelAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

// One knob gesture: begin, one parameter change, end (records a step).
void recordOneStep (SorvanelAudioProcessor& p, int i)
{
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", static_cast<float> (i % 100));
    p.endUndoTransaction();
}

void BM_CaptureFullState (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    for (auto _ : state)
        benchmark::DoNotOptimize (p.captureFullState());
}
BENCHMARK (BM_CaptureFullState)->Unit (benchmark::kMicrosecond);

// Begin (capture), change, end (capture, compare, record the action). The
// history is cleared outside the timing every 1000 steps so the figure is that
// of a history of ordinary length.
void BM_UndoStep (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    const auto start = saveChunk (p);
    int i = 1;
    for (auto _ : state)
    {
        recordOneStep (p, i++);
        if (i % 1000 == 0)
        {
            state.PauseTiming();
            clearHistory (p, start);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_UndoStep)->Unit (benchmark::kMicrosecond);

// Heap held per recorded step: the growth of the heap over 2000 steps.
void BM_UndoStepMemory (benchmark::State& state)
{
    constexpr int steps = 2000;
    for (auto _ : state)
    {
        SorvanelAudioProcessor p;
        const auto start = saveChunk (p);
        recordOneStep (p, 0); // first-use allocations out of the way
        clearHistory (p, start);

        const auto before = heapBytesInUse();
        for (int i = 1; i <= steps; ++i)
            recordOneStep (p, i);
        const auto after = heapBytesInUse();

        state.counters["bytes_per_step"] = before < 0.0 ? -1.0 : (after - before) / steps;
        state.counters["steps_kept"] = static_cast<double> (p.getUndoTransactions().getStepNames().size());
    }
}
BENCHMARK (BM_UndoStepMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

// Heap held by one full-state snapshot (a deep copy of the tree): the growth
// of the heap while 2000 captures are kept.
void BM_FullStateMemory (benchmark::State& state)
{
    constexpr int count = 2000;
    for (auto _ : state)
    {
        SorvanelAudioProcessor p;
        std::vector<juce::ValueTree> kept;
        kept.reserve (count);
        kept.push_back (p.captureFullState());

        const auto before = heapBytesInUse();
        for (int i = 1; i < count; ++i)
            kept.push_back (p.captureFullState());
        const auto after = heapBytesInUse();

        state.counters["bytes_per_snapshot"] = before < 0.0 ? -1.0 : (after - before) / (count - 1);
    }
}
BENCHMARK (BM_FullStateMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

// A factory preset load: 105 parameter writes under the audio callback lock,
// an undo step (two captures, one action) and the engine reset. Alternates
// two presets so that every load records a step.
void BM_FactoryPresetLoad (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    const auto start = saveChunk (p);
    const char* names[] = { "Wide Pair", "Choir Arc" };
    int i = 0;
    for (auto _ : state)
    {
        p.loadFactoryPreset (names[i++ & 1]);
        if (i % 1000 == 0)
        {
            state.PauseTiming();
            clearHistory (p, start);
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_FactoryPresetLoad)->Unit (benchmark::kMicrosecond);

// The engine reset alone, which every load and apply ends with (the delay
// line is 0.8 s at the prepared rate).
void BM_ResetEngine (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    for (auto _ : state)
        p.resetEngine();
}
BENCHMARK (BM_ResetEngine)->Unit (benchmark::kMicrosecond);

// Undo then redo of one step: two whole-state applies.
void BM_UndoRedoPair (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.loadFactoryPreset ("Backing Trio");
    for (auto _ : state)
    {
        p.undo();
        p.redo();
    }
}
BENCHMARK (BM_UndoRedoPair)->Unit (benchmark::kMicrosecond);

void BM_StateChunkSave (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    p.loadFactoryPreset ("Pop Crowd");
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        p.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    state.counters["chunk_bytes"] = static_cast<double> (block.getSize());
}
BENCHMARK (BM_StateChunkSave)->Unit (benchmark::kMicrosecond);

void BM_StateChunkRestore (benchmark::State& state)
{
    SorvanelAudioProcessor source, p;
    p.prepareToPlay (48000.0, 512);
    source.loadFactoryPreset ("Pop Crowd");
    juce::MemoryBlock block;
    source.getStateInformation (block);
    for (auto _ : state)
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
BENCHMARK (BM_StateChunkRestore)->Unit (benchmark::kMicrosecond);
} // namespace
