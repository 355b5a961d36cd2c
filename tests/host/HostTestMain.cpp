#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test's main thread becomes JUCE's message thread, as a host's UI thread
// is: the VST3 module is created, prepared and released here.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
