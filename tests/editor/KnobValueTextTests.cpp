/*
 * Tests the free functions that turn knob values into labelled text and typed text back into
 * values, then the same forms through the knobs of an opened editor panel. The table helpers run a
 * formatter or parser over a list of cases and tag each failure with its input; the parser helper
 * also requires every result to be finite. The editor cases reach knobs by index into the panel's
 * voice and global knob arrays and feed text through each knob's value box. This also checks
 * clamping to the knob's range and, for global knobs, the value stored in the processor's
 * parameter.
 */
#include "EditorTestSupport.h"

#include "editor/KnobValueTexts.h"
#include "editor/Rounding.h"

#include <cmath>

using namespace editortest;

namespace
{
// One formatting case: the input value and the exact UTF-8 text expected back.
struct ToText
{
    double value;
    const char* text;
};

// One parsing case, the reverse of ToText: typed UTF-8 text and the value it must give.
struct FromText
{
    const char* text;
    double value;
};

// format is a plain function pointer, so only free functions with exactly this signature fit; what
// names the function in failure output.
void expectTexts (juce::String (*format) (double), std::initializer_list<ToText> cases, const char* what)
{
    for (const auto& c : cases)
        EXPECT_EQ (format (c.value), juce::String::fromUTF8 (c.text)) << what << " of " << c.value;
}

// Finiteness is checked on its own, so an infinite or NaN result is reported as such;
// EXPECT_DOUBLE_EQ then allows only a few units in the last place.
void expectValues (double (*parse) (const juce::String&), std::initializer_list<FromText> cases, const char* what)
{
    for (const auto& c : cases)
    {
        const auto value = parse (juce::String::fromUTF8 (c.text));
        EXPECT_TRUE (std::isfinite (value)) << what << " of '" << c.text << "'";
        EXPECT_DOUBLE_EQ (value, c.value) << what << " of '" << c.text << "'";
    }
}

// Overflowing input such as "1e999" is expected to come back as the largest finite double, not as
// infinity.
constexpr double kHuge = std::numeric_limits<double>::max();
} // namespace

TEST (DecimalRoundingTest, HalvesGoAwayFromZeroAtEachPlace)
{
    struct Case { double value; int decimals; double expected; };
    // 999.95 to one place carries over into 1000.0. 0.15 and 0.05 must go up to 0.2 and 0.1
    // although neither is exact in binary, so the rounding has to treat them as halves.
    const Case cases[] = {
        { 2.5, 0, 3.0 },    { -2.5, 0, -3.0 },  { 0.49, 0, 0.0 },  { 12.25, 1, 12.3 }, { -12.25, 1, -12.3 },
        { 1.45, 1, 1.5 },   { 0.15, 1, 0.2 },   { 0.05, 1, 0.1 },  { 12.24, 1, 12.2 }, { 999.95, 1, 1000.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (roundDecimalsHalfAway (c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;

    // A negative value that rounds to zero keeps its sign.
    EXPECT_TRUE (std::signbit (roundDecimalsHalfAway (-0.3, 0)));
    EXPECT_TRUE (std::signbit (roundDecimalsHalfAway (-0.04, 1)));
    // A positive value that rounds to zero stays a plain zero.
    EXPECT_FALSE (std::signbit (roundDecimalsHalfAway (0.3, 0)));
}

TEST (KnobValueTextTest, PercentTexts)
{
    // Whole percent with halves away from zero: -0.5 gives "-1%" and 37.49 gives "37%", while -0.3
    // keeps its sign as "-0%".
    expectTexts (formatPercent, { { 0.0, "0%" }, { -0.3, "-0%" }, { -0.5, "-1%" }, { 0.49, "0%" }, { 0.5, "1%" },
                                  { 2.5, "3%" }, { -2.5, "-3%" }, { 100.0, "100%" }, { -100.0, "-100%" }, { 37.49, "37%" } },
                 "formatPercent");
    // The leading number is read with or without a % sign and surrounding spaces. Empty text, junk
    // and "nan" give 0, while "1e999" and "inf" clamp to the largest double.
    expectValues (parsePercent, { { "50", 50.0 }, { "50%", 50.0 }, { "  -40 %", -40.0 }, { "12.5%", 12.5 },
                                  { "", 0.0 }, { "abc", 0.0 }, { "%", 0.0 }, { "-0", 0.0 }, { "1e999", kHuge },
                                  { "-1e999", -kHuge }, { "nan", 0.0 }, { "inf", kHuge } },
                  "parsePercent");
}

TEST (KnobValueTextTest, MillisecondTexts)
{
    // One decimal is always shown, so 80 reads "80.0 ms"; 12.25 and 0.05 go up as halves.
    expectTexts (formatMilliseconds, { { 12.26, "12.3 ms" }, { 12.25, "12.3 ms" }, { 12.24, "12.2 ms" }, { 0.0, "0.0 ms" },
                                       { 80.0, "80.0 ms" }, { 0.04, "0.0 ms" }, { 0.05, "0.1 ms" } },
                 "formatMilliseconds");
    // The unit is matched in any letter case ("3 MS") and may touch the number ("12.5ms").
    expectValues (parseMilliseconds, { { "12.5 ms", 12.5 }, { "12.5ms", 12.5 }, { "7", 7.0 }, { "3 MS", 3.0 },
                                       { "", 0.0 }, { "abc", 0.0 }, { "1e999", kHuge }, { "-0", 0.0 } },
                  "parseMilliseconds");
}

TEST (KnobValueTextTest, CentTexts)
{
    // Like the percent form, -0.04 rounds to zero and keeps its minus as "-0.0 c".
    expectTexts (formatCents, { { 7.0, "7.0 c" }, { -7.0, "-7.0 c" }, { -0.04, "-0.0 c" }, { 0.15, "0.2 c" },
                                { -0.15, "-0.2 c" }, { 50.0, "50.0 c" } },
                 "formatCents");
    // Anything after the number, whether "c" or "cents", is accepted.
    expectValues (parseCents, { { "7 c", 7.0 }, { "-12.5c", -12.5 }, { "3 cents", 3.0 }, { "", 0.0 }, { "abc", 0.0 },
                                { "1e999", kHuge }, { "-0", 0.0 } },
                  "parseCents");
}

TEST (KnobValueTextTest, DecibelTexts)
{
    // -47.95 rounds away from zero to -48.0, and 3.45 rounds up to 3.5.
    expectTexts (formatDecibels, { { -0.04, "-0.0 dB" }, { -4.0, "-4.0 dB" }, { 0.0, "0.0 dB" }, { 12.0, "12.0 dB" },
                                   { -47.95, "-48.0 dB" }, { 3.45, "3.5 dB" } },
                 "formatDecibels");
    // "DB" is not the marker, so the whole text's leading number is read.
    expectValues (parseDecibels, { { "-12 dB", -12.0 }, { "-12 DB", -12.0 }, { "-12dB", -12.0 }, { "6", 6.0 },
                                   { "", 0.0 }, { "abc", 0.0 }, { "1e999", kHuge }, { "-1e999", -kHuge }, { "-0", 0.0 } },
                  "parseDecibels");
}

TEST (KnobValueTextTest, FrequencyTexts)
{
    // The unit is chosen before rounding, so 999.5 Hz reads "1000 Hz" rather than "1.0 kHz". From
    // 1000 Hz on, one decimal of kHz is shown: 9499 Hz still reads "9.5 kHz", while 9500 Hz reads
    // "10 kHz" and 14500 Hz rounds up to "15 kHz".
    expectTexts (formatFrequency, { { 20.0, "20 Hz" }, { 999.4, "999 Hz" }, { 999.5, "1000 Hz" }, { 999.6, "1000 Hz" },
                                    { 1000.0, "1.0 kHz" }, { 1250.0, "1.3 kHz" }, { 1200.0, "1.2 kHz" }, { 9499.0, "9.5 kHz" },
                                    { 9500.0, "10 kHz" }, { 14500.0, "15 kHz" }, { 20000.0, "20 kHz" } },
                 "formatFrequency");
    // "kHz" in any case multiplies by 1000, but a bare "10k" reads as 10. "1e306 kHz" overflows
    // after the multiply and still clamps to the largest double.
    expectValues (parseFrequency, { { "2.5 kHz", 2500.0 }, { "2.5KHZ", 2500.0 }, { "440 hz", 440.0 }, { "440Hz", 440.0 },
                                    { "10k", 10.0 }, { "  1200  ", 1200.0 }, { "", 0.0 }, { "abc", 0.0 },
                                    { "1e999", kHuge }, { "1e999 khz", kHuge }, { "1e306 kHz", kHuge }, { "-0", 0.0 } },
                  "parseFrequency");
}

TEST (KnobValueTextTest, NoteIntervalTexts)
{
    struct Interval { int semitones; const char* text; };
    const Interval names[] = {
        { 0, "Unison" }, { 12, "+1 Oct" }, { -12, "-1 Oct" }, { 5, "+4th" }, { -5, "-4th" }, { 7, "+5th" },
        { -7, "-5th" },  { 3, "+3 st" },   { -6, "-6 st" },   { 1, "+1 st" }, { 11, "+11 st" }, { -11, "-11 st" },
    };
    // In these cases only 0, ±12, ±7 and ±5 semitones get names; every other count is shown as
    // signed semitones.
    for (const auto& n : names)
        EXPECT_EQ (formatNoteInterval (n.semitones), n.text) << n.semitones;

    // Knob values round to whole semitones, halves away from zero.
    expectTexts (formatNoteValue, { { 0.4, "Unison" }, { -0.4, "Unison" }, { 2.5, "+3 st" }, { -2.5, "-3 st" },
                                    { 4.5, "+4th" }, { 11.6, "+1 Oct" } },
                 "formatNoteValue");

    // Names are matched in any case and with surrounding spaces. "+2 oct" reads only its number 2,
    // and an unsigned "5th" reads 5. A name followed by junk is not recognised, so "+5th!" reads
    // just its number 5.
    expectValues (parseNoteInterval, { { "", 0.0 },        { "unison", 0.0 },  { " Unison ", 0.0 },  { "+1 Oct", 12.0 },
                                       { "1 oct", 12.0 },  { "+12", 12.0 },    { "12", 12.0 },       { "-1 OCT", -12.0 },
                                       { "-12", -12.0 },   { "+5th", 7.0 },    { "-5th", -7.0 },     { "+4th", 5.0 },
                                       { "-4th", -5.0 },   { "+2 oct", 2.0 },  { "5th", 5.0 },       { "-3 st", -3.0 },
                                       { "+3st", 3.0 },    { "+5th!", 5.0 },   { "abc", 0.0 },       { "-0", 0.0 },
                                       { "1e999", kHuge }, { "nan", 0.0 } },
                  "parseNoteInterval");
}

// Knob access goes through panel(), so the first call opens the editor at its test size.
class KnobTextFormTest : public OpenPanelTest
{
protected:
    KnobSlider& voiceKnob (size_t k) { return *panel().getVoiceKnobs()[k]; }
    KnobSlider& globalKnob (size_t i) { return *panel().getGlobalKnobs()[i]; }

    // The knob's value after the user typed this into its value box.
    double typeInto (KnobSlider& knob, const juce::String& text)
    {
        // Shows the value box's editor, replaces its text without notifying, then hides it with
        // false so the typed text is kept. The knob receives it on the same path as a user
        // finishing an edit.
        auto* box = knob.getValueBox();
        box->showEditor();
        box->getCurrentTextEditor()->setText (text, false);
        box->hideEditor (false);
        return knob.getValue();
    }
};

TEST_F (KnobTextFormTest, VoiceKnobsShowTheirUnits)
{
    struct Case { size_t knob; double value; const char* text; };
    const Case cases[] = {
        { 0, -4.0, "-4.0 dB" },  { 1, 7.0, "+5th" },    { 1, 3.0, "+3 st" },  { 2, 7.0, "7.0 c" },
        { 3, 12.26, "12.3 ms" }, { 4, -0.5, "-1%" },    { 4, 100.0, "100%" }, { 5, 50.0, "50%" },
        { 6, 20.0, "20 Hz" },    { 7, 1200.0, "1.2 kHz" },
    };
    for (const auto& c : cases)
    {
        auto& k = voiceKnob (c.knob);
        // Set without notification; the test then checks both the knob's own formatter and the
        // text its value box already shows.
        k.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (k.getTextFromValue (k.getValue()), c.text) << c.knob;
        EXPECT_EQ (k.getValueBox()->getText(), c.text) << c.knob;
    }
    // 1000 Hz at mid-travel reads as kHz.
    voiceKnob (6).setValue (voiceKnob (6).proportionOfLengthToValue (0.5), juce::dontSendNotification);
    EXPECT_EQ (voiceKnob (6).getValueBox()->getText(), "1.0 kHz");
}

TEST_F (KnobTextFormTest, TypedTextsReachTheVoiceKnobsWithinTheirRanges)
{
    struct Case { size_t knob; const char* typed; double value; };
    // Parsed values are clamped to each knob's range. "10k" parses to 10 and rises to the 20 Hz
    // floor, "1e999" on knob 7 becomes 20000, "-90 dB" becomes -48, and "-1e999" on knob 2 becomes
    // -50.
    const Case cases[] = {
        { 6, "2.5 kHz", 2500.0 }, { 6, "440 hz", 440.0 }, { 6, "10k", 20.0 },  { 7, "1e999", 20000.0 },
        { 1, "+2 oct", 2.0 },     { 1, "-5th", -7.0 },    { 1, "", 0.0 },      { 0, "-12 DB", -12.0 },
        { 0, "-90 dB", -48.0 },   { 4, "-40%", -40.0 },   { 4, "nan", 0.0 },   { 3, "abc", 0.0 },
        { 5, "-0", 0.0 },         { 2, "-1e999", -50.0 },
    };
    for (const auto& c : cases)
    {
        const auto value = typeInto (voiceKnob (c.knob), c.typed);
        EXPECT_TRUE (std::isfinite (value)) << c.knob << " '" << c.typed << "'";
        EXPECT_NEAR (value, c.value, 1e-9) << c.knob << " '" << c.typed << "'";
    }
}

// The global knobs read typed texts with their parameters' own reader, after
// the unit is taken off; junk never puts a non-finite value into a parameter.
TEST_F (KnobTextFormTest, TypedTextsReachTheGlobalParameters)
{
    struct Case { size_t knob; const char* id; const char* typed; float value; };
    // "12.5 m" on depth still reads 12.5 once the unit is dropped. "1e999" on mix clamps to 100
    // and "-1e999" on dryLevel to -48.
    const Case cases[] = {
        { 0, "spread", "50", 50.0f },     { 0, "spread", "50%", 50.0f },   { 0, "spread", "abc", 0.0f },
        { 1, "depth", "12.5 m", 12.5f },  { 5, "mix", "", 0.0f },          { 5, "mix", "1e999", 100.0f },
        { 5, "mix", "nan", 0.0f },        { 5, "mix", "-0", 0.0f },        { 6, "output", "-4 dB", -4.0f },
        { 6, "output", "NaN dB", 0.0f },  { 4, "dryLevel", "-1e999", -48.0f },
    };
    for (const auto& c : cases)
    {
        typeInto (globalKnob (c.knob), c.typed);
        const auto value = processor->getParameterValue (c.id);
        EXPECT_TRUE (std::isfinite (value)) << c.id << " '" << c.typed << "'";
        EXPECT_FLOAT_EQ (value, c.value) << c.id << " '" << c.typed << "'";
    }
    // The last case on knob 0 was "abc", which left spread at 0; its box shows two decimals as
    // "0.00%", unlike formatPercent's whole percent.
    EXPECT_EQ (globalKnob (0).getValueBox()->getText(), "0.00%");
}
