#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's parameter container runs framework timers, so every test
// binary brings up the message system first.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
