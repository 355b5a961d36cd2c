/*
 * Command-line driver for profiling. It picks a rig from argv[1], renders argv[2] blocks (200 by
 * default) of 512 samples at 48 kHz inside renderBlocks, and prints the last sample. Construction
 * and warm-up happen outside renderBlocks, so a profiler that collects only that function sees
 * only the requested blocks.
 */
#include "ChorusBenchRig.h"
#include "EngineBenchRig.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Renders a fixed number of 512-sample blocks at 48 kHz so that callgrind can
// count instructions; collect only renderBlocks:
//   valgrind --tool=callgrind --toggle-collect='*renderBlocks*' EngineProfile eight 200
// The eight-copies setting can have the host move parameters before every
// block: onepan, everypan, spread, everything (as in EngineBench).
#if defined(_MSC_VER)
 #define PROFILE_NOINLINE __declspec(noinline)
#else
 // Keeps renderBlocks a separate symbol that a profiler can select by name.
 #define PROFILE_NOINLINE __attribute__((noinline))
#endif

namespace
{
template <typename Rig>
PROFILE_NOINLINE float renderBlocks (Rig& rig, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        rig.renderBlock();
    // Returning a sample that main prints keeps the rendering observable, so it cannot be
    // optimised away.
    return rig.output().getSample (0, 0);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: EngineProfile defaults|eight|onepan|everypan|spread|everything|chorus [blocks]\n");
        return 1;
    }

    // Both rigs hold a processor or JUCE objects that need the message system running.
    juce::ScopedJuceInitialiser_GUI juce;
    // atoi yields 0 for non-numeric text, and then no block is rendered.
    const auto blocks = argc > 2 ? std::atoi (argv[2]) : 200;
    constexpr double kSampleRate = 48000.0;
    constexpr int kBlockSize = 512;

    float last = 0.0f;
    if (std::strcmp (argv[1], "chorus") == 0)
    {
        ChorusBenchRig rig (kSampleRate, kBlockSize);
        last = renderBlocks (rig, blocks);
    }
    else
    {
        using Automation = EngineBenchRig::Automation;
        struct Mode
        {
            const char* name;
            Automation automation;
        };
        constexpr Mode kAutomated[] = { { "onepan", Automation::onePan }, { "everypan", Automation::everyPan },
                                        { "spread", Automation::spread }, { "everything", Automation::everything } };
        // Anything other than "eight" or an automated name below, including a misspelling, falls
        // back to the defaults setting without automation.
        auto setting = std::strcmp (argv[1], "eight") == 0 ? EngineBenchRig::Setting::eightCopies
                                                           : EngineBenchRig::Setting::defaults;
        auto automation = Automation::none;
        // An automated name forces eightCopies, matching EngineBench, where only that setting is
        // automated.
        for (const auto& m : kAutomated)
            if (std::strcmp (argv[1], m.name) == 0)
            {
                setting = EngineBenchRig::Setting::eightCopies;
                automation = m.automation;
            }
        EngineBenchRig rig (setting, kSampleRate, kBlockSize, automation);
        last = renderBlocks (rig, blocks);
    }
    std::printf ("%s: %d blocks, last sample %g\n", argv[1], blocks, static_cast<double> (last));
    return 0;
}
