/*
 * Runs every registered benchmark through PeerRatioReporter, so the console output ends with each
 * declared subject-to-peer CPU-time ratio, and exits with 1 on unrecognised flags.
 */
#include "PeerRatioReporter.h"

#include <juce_events/juce_events.h>

// The processor's parameter container needs the message system.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    PeerRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
