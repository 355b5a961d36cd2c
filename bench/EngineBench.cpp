/*
 * Times one block of the engine rig under several settings and automation cases, the host's
 * delivery of automation alone, and the eight-voice chorus peer, all at 48 kHz in 512-sample
 * blocks. Each case is declared against BM_Chorus8Voices, so PeerRatioReporter prints its CPU-time
 * ratio to that peer. Rig construction, including its warm-up renders, happens before the timed
 * loop, and each iteration renders or automates exactly one block.
 */
#include "ChorusBenchRig.h"
#include "EngineBenchRig.h"
#include "PeerRatioReporter.h"

#include <string>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// Audio seconds rendered per CPU second.
void reportRealTimeFactor (benchmark::State& state)
{
    // For example, 1000 iterations × 512 / 48000 gives 10.67 s of audio; kIsRate divides that by
    // the measured time, so 0.1 s of measured time reports realtime_x ≈ 107.
    const auto audioSeconds = static_cast<double> (state.iterations()) * kBlockSize / kSampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void runEngine (benchmark::State& state, EngineBenchRig::Setting setting,
                EngineBenchRig::Automation automation = EngineBenchRig::Automation::none)
{
    EngineBenchRig rig (setting, kSampleRate, kBlockSize, automation);
    for (auto _ : state)
    {
        rig.renderBlock();
        // Keeping the output pointer and memory observable stops the compiler from discarding the
        // render as unused.
        benchmark::DoNotOptimize (rig.output().getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportRealTimeFactor (state);
}

void BM_EngineDefaults (benchmark::State& state) { runEngine (state, EngineBenchRig::Setting::defaults); }
void BM_EngineEightCopies (benchmark::State& state) { runEngine (state, EngineBenchRig::Setting::eightCopies); }

// Eight copies while the host moves parameters before every block.
void runAutomated (benchmark::State& state, EngineBenchRig::Automation automation)
{
    // Every automated case uses the eight-copies setting, so it compares directly with
    // BM_EngineEightCopies.
    runEngine (state, EngineBenchRig::Setting::eightCopies, automation);
}
void BM_EngineEightCopiesOnePanMoving (benchmark::State& state) { runAutomated (state, EngineBenchRig::Automation::onePan); }
void BM_EngineEightCopiesEveryPanMoving (benchmark::State& state) { runAutomated (state, EngineBenchRig::Automation::everyPan); }
void BM_EngineEightCopiesSpreadMoving (benchmark::State& state) { runAutomated (state, EngineBenchRig::Automation::spread); }
void BM_EngineEightCopiesEverythingMoving (benchmark::State& state)
{
    runAutomated (state, EngineBenchRig::Automation::everything);
}

// What the host's delivery of the "everything" case's 61 parameter changes a
// block costs alone (JUCE's parameters and their listeners), so that the
// engine's own share of that case shows.
void BM_HostAutomationEverything (benchmark::State& state)
{
    // Builds the same rig as the everything case, so the sweep list and parameter state match.
    // Only moveAutomation is timed, so no realtime_x counter is reported.
    EngineBenchRig rig (EngineBenchRig::Setting::eightCopies, kSampleRate, kBlockSize,
                        EngineBenchRig::Automation::everything);
    for (auto _ : state)
    {
        rig.moveAutomation();
        benchmark::ClobberMemory();
    }
}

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

// Runs during static initialisation, before main, so the pairs exist before the reporter's
// Finalize reads them. The names must match the registered benchmark names exactly, or cpuTimeOf
// finds nothing and the pair is skipped.
const bool ratiosDeclared = []
{
    PeerRatioReporter::declare ("BM_EngineDefaults", "BM_Chorus8Voices");
    PeerRatioReporter::declare ("BM_EngineEightCopies", "BM_Chorus8Voices");
    // Builds names such as "BM_EngineEightCopiesOnePanMoving", matching the functions registered
    // below.
    for (const auto* moving : { "OnePan", "EveryPan", "Spread", "Everything" })
        PeerRatioReporter::declare (std::string ("BM_EngineEightCopies") + moving + "Moving", "BM_Chorus8Voices");
    PeerRatioReporter::declare ("BM_HostAutomationEverything", "BM_Chorus8Voices");
    return true;
}();
} // namespace

// Every benchmark uses the same unit, so the adjusted CPU times the reporter divides are in the
// same scale.
BENCHMARK (BM_EngineDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineEightCopies)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineEightCopiesOnePanMoving)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineEightCopiesEveryPanMoving)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineEightCopiesSpreadMoving)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineEightCopiesEverythingMoving)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HostAutomationEverything)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Chorus8Voices)->Unit (benchmark::kMicrosecond);
