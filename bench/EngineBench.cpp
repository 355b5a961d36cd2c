#include "ChorusBenchRig.h"
#include "EngineBenchRig.h"
#include "PeerRatioReporter.h"

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// Audio seconds rendered per CPU second.
void reportRealTimeFactor (benchmark::State& state)
{
    const auto audioSeconds = static_cast<double> (state.iterations()) * kBlockSize / kSampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void runEngine (benchmark::State& state, EngineBenchRig::Setting setting)
{
    EngineBenchRig rig (setting, kSampleRate, kBlockSize);
    for (auto _ : state)
    {
        rig.renderBlock();
        benchmark::DoNotOptimize (rig.output().getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportRealTimeFactor (state);
}

void BM_EngineDefaults (benchmark::State& state) { runEngine (state, EngineBenchRig::Setting::defaults); }
void BM_EngineEightCopies (benchmark::State& state) { runEngine (state, EngineBenchRig::Setting::eightCopies); }

void BM_Chorus8Voices (benchmark::State& state)
{
    ChorusBenchRig rig (kSampleRate, kBlockSize);
    for (auto _ : state)
    {
        rig.renderBlock();
        benchmark::DoNotOptimize (rig.output().getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportRealTimeFactor (state);
}

const bool ratiosDeclared = []
{
    PeerRatioReporter::declare ("BM_EngineDefaults", "BM_Chorus8Voices");
    PeerRatioReporter::declare ("BM_EngineEightCopies", "BM_Chorus8Voices");
    return true;
}();
} // namespace

BENCHMARK (BM_EngineDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineEightCopies)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Chorus8Voices)->Unit (benchmark::kMicrosecond);
