// The parameter layout as the host sees it.

#include "EngineTestHelpers.h"
#include "support/ExpectedParameterLayout.h"

#include <gtest/gtest.h>

#include <set>

using namespace enginetest;

namespace
{
using namespace expectedlayout;
} // namespace

// Walks the 105 parameters in host order against the expected table entry at the same position,
// checking identity, flags, category, version hint, range ends and, by kind, the JUCE class and
// step: integers step by 1, floats by 0.01 with a one-sided skew. Both sizes are asserted first,
// so the loop can index either list without running past its end.
TEST (ParameterLayout, HostSeesTheTableInOrder)
{
    SorvanelAudioProcessor p;
    const auto expected = expectedParameterLayout();
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 105);
    ASSERT_EQ (expected.size(), 105u);

    for (int i = 0; i < 105; ++i)
    {
        const auto& e = expected[static_cast<size_t> (i)];
        // The trace gives a 1-based position, the same numbering the copy-order test below uses.
        SCOPED_TRACE (("position " + juce::String (i + 1) + " " + e.id).toStdString());

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getName (100), e.name);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (ranged->getVersionHint(), 1);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);

        switch (e.kind)
        {
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
            case Kind::integer:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
                EXPECT_EQ (range.interval, 1.0f);
                break;
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                EXPECT_EQ (range.interval, 0.01f);
                EXPECT_FLOAT_EQ (range.skew, e.skew);
                EXPECT_FALSE (range.symmetricSkew);
                break;
        }

        // The default is kept normalised, so it is mapped back to a plain value before the
        // comparison; readParameter must report the same plain default, and 1e-4 absorbs the round
        // trip through the range.
        const auto defaultPlain = ranged->convertFrom0to1 (ranged->getDefaultValue());
        EXPECT_NEAR (defaultPlain, e.defaultValue, 1e-4f);
        EXPECT_NEAR (p.readParameter (e.id), e.defaultValue, 1e-4f);
    }
}

// Positions are 1-based: the 17 globals fill 1 to 17, then each copy takes eleven slots from
// active to lpf. Copy k starts at 18 + 11 * (k - 1), so copy 2 starts at 29 and copy 8 fills 95 to
// 105, which is the last of the 105.
TEST (ParameterLayout, CopyParametersFollowTheSeventeenGlobalsInCopyOrder)
{
    SorvanelAudioProcessor p;
    const auto& params = p.getParameters();
    auto idAt = [&] (int position) {
        return dynamic_cast<juce::RangedAudioParameter*> (params[position - 1])->getParameterID();
    };
    EXPECT_EQ (idAt (1), "power");
    EXPECT_EQ (idAt (18), "voice1_active");
    EXPECT_EQ (idAt (28), "voice1_lpf");
    EXPECT_EQ (idAt (29), "voice2_active");
    EXPECT_EQ (idAt (105), "voice8_lpf");
}

TEST (ParameterLayout, GainDefaultsAreTheSinglePrecisionFormula)
{
    SorvanelAudioProcessor p;
    for (int i = 0; i < 8; ++i)
    {
        // Copy indices here are 0-based while the IDs count from 1, and the product is worked in
        // float: i = 1 gives -4.4 (the "-4.40" text below) and i = 4 gives -5.6 (voice5_gain).
        const auto expected = -4.0f - 0.4f * static_cast<float> (i);
        auto* param = findParameter (p, makeVoiceParamID ("gain", i));
        ASSERT_NE (param, nullptr);
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), expected, 1e-5f) << i;
    }
}

// makeVoiceParamID adds one to whatever index it gets, with no range check, so 8 and -1 still
// produce IDs; those IDs name no parameter, and readParameter answers 0 for them instead of
// failing.
TEST (ParameterLayout, MakeVoiceParamID)
{
    EXPECT_EQ (makeVoiceParamID ("pan", 0), "voice1_pan");
    EXPECT_EQ (makeVoiceParamID ("lpf", 7), "voice8_lpf");
    EXPECT_EQ (makeVoiceParamID ("pan", 8), "voice9_pan");
    EXPECT_EQ (makeVoiceParamID ("active", -1), "voice0_active");

    SorvanelAudioProcessor p;
    EXPECT_EQ (p.parameters.getParameter (makeVoiceParamID ("pan", 8)), nullptr);
    EXPECT_EQ (p.readParameter (makeVoiceParamID ("pan", 8)), 0.0f);
    EXPECT_EQ (p.readParameter (makeVoiceParamID ("active", -1)), 0.0f);

    // The version hint of 1 here is the one the layout test expects on every parameter.
    const auto pid = makeParameterID ("mix");
    EXPECT_EQ (pid.getParamID(), "mix");
    EXPECT_EQ (pid.getVersionHint(), 1);
}

// An unknown, empty or wrong-case ID reads as 0, the same value as voice3_active or mainNote at
// their defaults, so a 0 result alone cannot tell a missing ID from a real parameter.
TEST (ParameterLayout, ReadParameterOnANewInstance)
{
    SorvanelAudioProcessor p;
    EXPECT_EQ (p.readParameter ("power"), 1.0f);
    EXPECT_EQ (p.readParameter ("voice2_pan"), 35.0f);
    EXPECT_EQ (p.readParameter ("voice3_active"), 0.0f);
    EXPECT_EQ (p.readParameter ("voice8_distance"), 50.0f);
    EXPECT_NEAR (p.readParameter ("voice5_gain"), -5.6f, 1e-5f);
    EXPECT_EQ (p.readParameter ("mainLpf"), 20000.0f);
    EXPECT_EQ (p.readParameter ("mainNote"), 0.0f);
    EXPECT_EQ (p.readParameter ("nonsense"), 0.0f);
    EXPECT_EQ (p.readParameter (""), 0.0f);
    EXPECT_EQ (p.readParameter ("Power"), 0.0f); // IDs are case sensitive
}

TEST (ParameterLayout, ReadParameterFollowsChangesAsPlainValues)
{
    SorvanelAudioProcessor p;
    // The float filter gets a tolerance because its value passes through a skewed range with a
    // 0.01 step; the integer and boolean values below come back exact.
    setParameter (p, "mainHpf", 1000.0f);
    EXPECT_NEAR (p.readParameter ("mainHpf"), 1000.0f, 0.01f);
    setParameter (p, "voice4_note", -12.0f);
    EXPECT_EQ (p.readParameter ("voice4_note"), -12.0f);
    setParameter (p, "power", 0.0f);
    EXPECT_EQ (p.readParameter ("power"), 0.0f);
}

TEST (ParameterLayout, SkewPlacesOneKilohertzAtAThird)
{
    SorvanelAudioProcessor p;
    auto* hpf = findParameter (p, "mainHpf");
    ASSERT_NE (hpf, nullptr);
    // With this skew, 1000 Hz sits near 0.348 of the normalised travel instead of at its linear
    // fraction, and the midpoint 0.5 maps to about 2777 Hz.
    EXPECT_NEAR (hpf->convertTo0to1 (1000.0f), 0.348f, 0.001f);
    EXPECT_NEAR (hpf->convertFrom0to1 (0.5f), 2777.0f, 2.0f);
}

TEST (ParameterLayout, DefaultValueTexts)
{
    SorvanelAudioProcessor p;
    // A missing ID yields "<missing>" rather than a null dereference, so the failing expectation
    // shows which ID was absent.
    auto textOf = [&] (const juce::String& id) {
        auto* param = findParameter (p, id);
        return param == nullptr ? juce::String ("<missing>") : param->getText (param->getDefaultValue(), 1024);
    };
    // The default texts follow the kind: floats print two decimals, integers none, and booleans On
    // or Off.
    EXPECT_EQ (textOf ("spread"), "100.00");
    EXPECT_EQ (textOf ("mainNote"), "0");
    EXPECT_EQ (textOf ("power"), "On");
    EXPECT_EQ (textOf ("mainMute"), "Off");
    EXPECT_EQ (textOf ("voice2_gain"), "-4.40");
    EXPECT_EQ (textOf ("voice1_pan"), "-35.00");
    EXPECT_EQ (textOf ("mainLpf"), "20000.00");

    auto* note = findParameter (p, "voice1_note");
    EXPECT_EQ (note->getText (note->convertTo0to1 (-12.0f), 1024), "-12");
}

// The two literals pin expectedHostParameterID on its own; the loop then ties it to the
// framework's hash for every ID, and the set reaching 105 shows that no two parameters collided.
TEST (ParameterLayout, HostIDsFromTheFormula)
{
    EXPECT_EQ (expectedHostParameterID ("power"), 106858757u);
    EXPECT_EQ (expectedHostParameterID ("mix"), 108124u);

    // The framework's wrapper derives the same numbers (String::hashCode with
    // the top bit cleared), and no two parameters share one.
    SorvanelAudioProcessor p;
    std::set<uint32_t> seen;
    for (auto* param : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
        // Masking with 0x7fffffff keeps the low 31 bits of the hash, so the number is never above
        // 0x7fffffff.
        const auto fromFramework = static_cast<uint32_t> (id.hashCode()) & 0x7fffffffu;
        EXPECT_EQ (expectedHostParameterID (id), fromFramework) << id;
        EXPECT_TRUE (seen.insert (fromFramework).second) << "host ID collision at " << id;
    }
    EXPECT_EQ (seen.size(), 105u);
}
