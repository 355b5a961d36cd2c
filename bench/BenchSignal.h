#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A sung-vowel stand-in: a gliding harmonic tone with a little breath noise,
// slightly different on the right. Deterministic, so runs compare.
juce::AudioBuffer<float> makeVoiceLikeSignal (int numChannels, int numSamples, double sampleRate);

// Copies the next block of a looping source into the destination.
void copyLoopedBlock (const juce::AudioBuffer<float>& source, int& readPosition, juce::AudioBuffer<float>& destination);
