/*
 * Formats knob values as display texts and parses typed texts back into numbers, turning NaN and
 * infinities into finite values along the way. Formatting rounds half away from zero to a fixed
 * count of decimals and appends the unit. Parsing cuts the text at the unit marker, reads the
 * number and makes it finite. keepTypedValuesFinite wraps a slider's existing text reader so that
 * a non-finite result falls back to what the reader makes of "0".
 */
#include "editor/KnobValueTexts.h"

#include "editor/Rounding.h"

#include <cmath>
#include <limits>

namespace
{
// From 9500 Hz up, a frequency shows in whole kHz; from 1000 Hz, in kHz with one decimal; below
// that, in whole Hz. So 12345 gives "12 kHz", 2345 gives "2.3 kHz" and 440 gives "440 Hz".
constexpr double kKiloHertzAsWholeFrom = 9500.0;
constexpr double kKiloHertzFrom = 1000.0;

// A rounded value's digits, with the minus sign of any negative value, also
// of one that rounded to zero ("-0", "-0.0").
juce::String formatRounded (double value, int decimals)
{
    const auto rounded = roundDecimalsHalfAway (value, decimals);
    // The value becomes a whole count of units of 10^-decimals, split into an integer part and a
    // zero-padded fraction; e.g. 2.34 with one decimal is 23 units, printed "2.3".
    const auto scale = static_cast<long long> (std::llround (std::pow (10.0, decimals)));
    const auto units = std::llabs (std::llround (std::abs (rounded) * static_cast<double> (scale)));

    juce::String text (std::signbit (rounded) ? "-" : "");
    text << juce::String (static_cast<juce::int64> (units / scale));
    if (decimals > 0)
        text << "." << juce::String (static_cast<juce::int64> (units % scale)).paddedLeft ('0', decimals);
    return text;
}

juce::String whole (double value) { return formatRounded (value, 0); }
juce::String oneDecimal (double value) { return formatRounded (value, 1); }

// The text before the first occurrence of the marker (all of it when there
// is none), trimmed.
juce::String cutBefore (const juce::String& text, const juce::String& marker)
{
    // Only the first marker counts, so parseCents cuts at the first "c" anywhere in the text.
    const auto at = text.indexOf (marker);
    return (at < 0 ? text : text.substring (0, at)).trim();
}

struct NamedInterval
{
    int semitones;
    const char* name;
};

constexpr NamedInterval kIntervalNames[] = {
    { 0, "Unison" }, { 5, "+4th" }, { 7, "+5th" }, { 12, "+1 Oct" }, { -5, "-4th" }, { -7, "-5th" }, { -12, "-1 Oct" },
};

struct TypedInterval
{
    const char* text;
    int semitones;
};

// Whole typed texts (trimmed, lower case) with their meaning, first match wins.
constexpr TypedInterval kTypedIntervals[] = {
    { "", 0 },        { "unison", 0 },  { "+1 oct", 12 }, { "1 oct", 12 }, { "+12", 12 }, { "12", 12 },
    { "-1 oct", -12 }, { "-12", -12 },  { "+5th", 7 },    { "-5th", -7 },  { "+4th", 5 },  { "-4th", -5 },
};
} // namespace

double finiteOrLimit (double value)
{
    // NaN reads as 0 and an infinity as the largest finite double of the same sign, so every
    // caller gets a finite value.
    if (std::isnan (value))
        return 0.0;
    if (std::isinf (value))
        return std::copysign (std::numeric_limits<double>::max(), value);
    return value;
}

double readFiniteNumber (const juce::String& text) { return finiteOrLimit (text.getDoubleValue()); }

//==============================================================================
juce::String formatPercent (double value) { return whole (value) + "%"; }
juce::String formatMilliseconds (double value) { return oneDecimal (value) + " ms"; }
juce::String formatCents (double value) { return oneDecimal (value) + " c"; }
juce::String formatDecibels (double value) { return oneDecimal (value) + " dB"; }

juce::String formatFrequency (double hertz)
{
    if (hertz >= kKiloHertzAsWholeFrom)
        return whole (hertz / 1000.0) + " kHz";
    if (hertz >= kKiloHertzFrom)
        return oneDecimal (hertz / 1000.0) + " kHz";
    return whole (hertz) + " Hz";
}

juce::String formatNoteValue (double semitones)
{
    // The value is made finite and clamped to ±1e6 before rounding, so the int cast stays in
    // range; e.g. 6.5 rounds to 7, shown as "+5th".
    const auto rounded = roundDecimalsHalfAway (juce::jlimit (-1.0e6, 1.0e6, finiteOrLimit (semitones)), 0);
    return formatNoteInterval (static_cast<int> (rounded));
}

juce::String formatNoteInterval (int semitones)
{
    for (const auto& named : kIntervalNames)
        if (named.semitones == semitones)
            return named.name;
    // Unnamed intervals get an explicit plus when positive: 3 gives "+3 st" and -3 gives "-3 st";
    // zero always matches Unison.
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
}

//==============================================================================
double parsePercent (const juce::String& text) { return readFiniteNumber (cutBefore (text, "%")); }
double parseMilliseconds (const juce::String& text) { return readFiniteNumber (cutBefore (text, "ms")); }
double parseCents (const juce::String& text) { return readFiniteNumber (cutBefore (text, "c")); }
double parseDecibels (const juce::String& text) { return readFiniteNumber (cutBefore (text, "dB")); }

double parseFrequency (const juce::String& text)
{
    const auto typed = text.trim().toLowerCase();
    // The kHz check comes first because "khz" contains "hz"; "2.5 kHz" gives 2500. The product is
    // made finite again because a huge number times 1000 can reach infinity.
    if (typed.contains ("khz"))
        return finiteOrLimit (readFiniteNumber (cutBefore (typed, "khz")) * 1000.0);
    if (typed.contains ("hz"))
        return readFiniteNumber (cutBefore (typed, "hz"));
    return readFiniteNumber (typed);
}

double parseNoteInterval (const juce::String& text)
{
    const auto typed = text.trim().toLowerCase();
    // Whole-text matches come first, so an empty text means 0 and "12" means an octave. Anything
    // else is cut at the first "st", so "3 st" gives 3.
    for (const auto& known : kTypedIntervals)
        if (typed == known.text)
            return known.semitones;
    return readFiniteNumber (cutBefore (typed, "st"));
}

void keepTypedValuesFinite (juce::Slider& knob)
{
    // A slider with no reader is left as it is. The wrapper captures the current reader, so this
    // must run after the reader is set.
    auto reader = knob.valueFromTextFunction;
    if (reader == nullptr)
        return;

    knob.valueFromTextFunction = [reader] (const juce::String& text)
    {
        const auto value = reader (text);
        // A non-finite result is replaced by the wrapped reader's value for "0", which is itself
        // made finite.
        return std::isfinite (value) ? value : finiteOrLimit (reader ("0"));
    };
}
