#pragma once

#include "engine/SorvanelAudioProcessor.h"

// Shared by the fuzz targets: the JUCE message system, a temporary home
// folder, and the invariants every state must keep after any input.
namespace fuzzsupport
{
// Brings up the message system once and points $HOME at a fresh temporary
// folder (removed at exit), so the preset store never touches a real one.
void initialise();

// Aborts (a fuzzer finding) unless the processor's state holds every
// parameter once with a finite value and a finite remembered size.
void checkInvariants (SorvanelAudioProcessor& processor);

// Aborts, printing where the two states differ, unless they are equivalent.
void checkEquivalent (const juce::ValueTree& expected, const juce::ValueTree& actual, const char* what);

// Aborts unless a save, a restore into a fresh processor and a second save
// give the same bytes.
void checkRoundTrip (SorvanelAudioProcessor& processor);
} // namespace fuzzsupport
