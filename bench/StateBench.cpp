// State subsystem costs: one undo step (capture,
// record) and the memory each recorded step holds, a factory preset load, an
// undo/redo pair and the host chunk save and restore. The memory figure sizes
// a long session's undo history: the undo manager keeps up to 30000 steps.
//
// The undo figures are measured twice in the same run: with the processor's
// own history (steps held as snapshots) and with the history that holds two
// whole-state trees a step (TreeUndoHistory, the reference), and the time
// ratios of the first to the second are printed at the end.
#include "PeerRatioReporter.h"
#include "TreeUndoHistory.h"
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

// The processor's own undo history: a step holds two snapshots.
class SnapshotSteps
{
public:
    explicit SnapshotSteps (SorvanelAudioProcessor& p) : processor (p) {}

    void begin (const juce::String& name) { processor.beginUndoTransaction (name); }
    void end() { processor.endUndoTransaction(); }
    void undo() { processor.undo(); }
    void redo() { processor.redo(); }
    int size() const { return processor.getUndoTransactions().getStepNames().size(); }

    // A host restore: the given state, the history emptied.
    void clear (const juce::MemoryBlock& chunk) { clearHistory (processor, chunk); }

private:
    SorvanelAudioProcessor& processor;
};

// The reference: the same steps held as two whole-state trees each.
class TreeSteps
{
public:
    explicit TreeSteps (SorvanelAudioProcessor& p) : processor (p), history (p) {}

    void begin (const juce::String& name) { history.begin (name); }
    void end() { history.end(); }
    void undo() { history.undo(); }
    void redo() { history.redo(); }
    int size() const { return history.getStepNames().size(); }

    void clear (const juce::MemoryBlock& chunk)
    {
        clearHistory (processor, chunk);
        history.clearHistory();
    }

private:
    SorvanelAudioProcessor& processor;
    TreeUndoHistory history;
};

// One knob gesture: begin, one parameter change, end (records a step).
template <typename Steps>
void recordOneStep (SorvanelAudioProcessor& p, Steps& steps, int i)
{
    steps.begin ("Edit Sorvanel");
    p.setParameterValue ("mix", static_cast<float> (i % 100));
    steps.end();
}

void BM_CaptureFullState (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    for (auto _ : state)
        benchmark::DoNotOptimize (p.captureFullState());
}
BENCHMARK (BM_CaptureFullState)->Unit (benchmark::kMicrosecond);

void BM_CaptureStateSnapshot (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    for (auto _ : state)
        benchmark::DoNotOptimize (p.captureStateSnapshot());
}
BENCHMARK (BM_CaptureStateSnapshot)->Unit (benchmark::kMicrosecond);

// Begin (capture), change, end (capture, compare, record the action). The
// history is cleared outside the timing every 1000 steps so the figure is that
// of a history of ordinary length.
template <typename Steps>
void runUndoStep (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    Steps steps (p);
    const auto start = saveChunk (p);
    int i = 1;
    for (auto _ : state)
    {
        recordOneStep (p, steps, i++);
        if (i % 1000 == 0)
        {
            state.PauseTiming();
            steps.clear (start);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed (state.iterations());
}
void BM_UndoStep (benchmark::State& state) { runUndoStep<SnapshotSteps> (state); }
void BM_UndoStepTrees (benchmark::State& state) { runUndoStep<TreeSteps> (state); }
BENCHMARK (BM_UndoStep)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_UndoStepTrees)->Unit (benchmark::kMicrosecond);

// Heap held per recorded step: the growth of the heap over 2000 steps.
template <typename Steps>
void runUndoStepMemory (benchmark::State& state)
{
    constexpr int count = 2000;
    for (auto _ : state)
    {
        SorvanelAudioProcessor p;
        Steps steps (p);
        const auto start = saveChunk (p);
        recordOneStep (p, steps, 0); // first-use allocations out of the way
        steps.clear (start);

        const auto before = heapBytesInUse();
        for (int i = 1; i <= count; ++i)
            recordOneStep (p, steps, i);
        const auto after = heapBytesInUse();

        state.counters["bytes_per_step"] = before < 0.0 ? -1.0 : (after - before) / count;
        state.counters["steps_kept"] = static_cast<double> (steps.size());
    }
}
void BM_UndoStepMemory (benchmark::State& state) { runUndoStepMemory<SnapshotSteps> (state); }
void BM_UndoStepMemoryTrees (benchmark::State& state) { runUndoStepMemory<TreeSteps> (state); }
BENCHMARK (BM_UndoStepMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_UndoStepMemoryTrees)->Iterations (1)->Unit (benchmark::kMillisecond);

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
template <typename Steps>
void runUndoRedoPair (benchmark::State& state)
{
    SorvanelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    Steps steps (p);
    steps.begin ("Factory Preset");
    p.loadFactoryPreset ("Backing Trio");
    steps.end();
    for (auto _ : state)
    {
        steps.undo();
        steps.redo();
    }
}
void BM_UndoRedoPair (benchmark::State& state) { runUndoRedoPair<SnapshotSteps> (state); }
void BM_UndoRedoPairTrees (benchmark::State& state) { runUndoRedoPair<TreeSteps> (state); }
BENCHMARK (BM_UndoRedoPair)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_UndoRedoPairTrees)->Unit (benchmark::kMicrosecond);

const bool ratiosDeclared = [] {
    PeerRatioReporter::declare ("BM_CaptureStateSnapshot", "BM_CaptureFullState");
    PeerRatioReporter::declare ("BM_UndoStep", "BM_UndoStepTrees");
    PeerRatioReporter::declare ("BM_UndoRedoPair", "BM_UndoRedoPairTrees");
    return true;
}();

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
