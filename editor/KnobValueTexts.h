#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The knobs' value texts in their units, and the readers of what the user
// types into a value box. Readers never give a non-finite value: a number
// too large to hold reads as the largest one of its sign (the knob then
// stops at the end of its range), and "nan" reads as 0, like any text
// without a number.

juce::String formatPercent (double value);
juce::String formatMilliseconds (double value);
juce::String formatCents (double value);
juce::String formatDecibels (double value);
juce::String formatFrequency (double hertz);
juce::String formatNoteValue (double semitones);
juce::String formatNoteInterval (int semitones);

double parsePercent (const juce::String& text);
double parseMilliseconds (const juce::String& text);
double parseCents (const juce::String& text);
double parseDecibels (const juce::String& text);
double parseFrequency (const juce::String& text);
double parseNoteInterval (const juce::String& text);

// The leading number of a text (0 when it starts with none), made finite.
double readFiniteNumber (const juce::String& text);

// Any non-finite value made finite as above.
double finiteOrLimit (double value);

// Wraps the knob's text reader so that a typed text it reads as a
// non-finite number ("nan" through a parameter's own reader) gives what
// "0" gives instead, and never reaches the parameter.
void keepTypedValuesFinite (juce::Slider& knob);
