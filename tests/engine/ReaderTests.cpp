// The voice model readers.

#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// These are the settings returned for a copy index outside 0 to 7: inactive, every level and time
// at 0, the filters at 20 and 20000, and neither mute nor solo.
void expectOutOfRangeSettings (const VoiceSettings& s)
{
    EXPECT_FALSE (s.active);
    EXPECT_EQ (s.pan, 0.0f);
    EXPECT_EQ (s.distance, 0.0f);
    EXPECT_EQ (s.delay, 0.0f);
    EXPECT_EQ (s.note, 0);
    EXPECT_EQ (s.pitch, 0.0f);
    EXPECT_EQ (s.gain, 0.0f);
    EXPECT_EQ (s.hpf, 20.0f);
    EXPECT_EQ (s.lpf, 20000.0f);
    EXPECT_FALSE (s.mute);
    EXPECT_FALSE (s.solo);
}

// Writes a value straight into the parameter's stored plain value, so values
// between the two states of a bool (0.49, 0.5) can be tried.
void setRaw (SorvanelAudioProcessor& p, const juce::String& id, float value)
{
    // getRawParameterValue gives null for an unknown ID. The assertion then fails the test and
    // returns from this helper only.
    auto* slot = p.parameters.getRawParameterValue (id);
    ASSERT_NE (slot, nullptr) << id;
    // Stores the plain value without going through the parameter's setter, so the reader gets
    // exactly the value written.
    slot->store (value);
}
} // namespace

TEST (Readers, DefaultCopySettings)
{
    SorvanelAudioProcessor p;
    // Copy 0 is active by default and copy 7 is not. Gains are compared with a tolerance,
    // everything else exactly.
    const auto s0 = p.getVoiceSettings (0);
    EXPECT_TRUE (s0.active);
    EXPECT_EQ (s0.pan, -35.0f);
    EXPECT_EQ (s0.distance, 22.0f);
    EXPECT_EQ (s0.delay, 12.0f);
    EXPECT_EQ (s0.note, 0);
    EXPECT_EQ (s0.pitch, -7.0f);
    EXPECT_FLOAT_EQ (s0.gain, -4.0f);
    EXPECT_EQ (s0.hpf, 20.0f);
    EXPECT_EQ (s0.lpf, 20000.0f);
    EXPECT_FALSE (s0.mute);
    EXPECT_FALSE (s0.solo);

    const auto s7 = p.getVoiceSettings (7);
    EXPECT_FALSE (s7.active);
    EXPECT_EQ (s7.distance, 50.0f);
    EXPECT_EQ (s7.delay, 28.0f);
    EXPECT_NEAR (s7.gain, -6.8f, 1e-5f);
}

TEST (Readers, OutOfRangeCopyIndices)
{
    SorvanelAudioProcessor p;
    // Indices past the end, negative, far beyond the range, and int's minimum all give the
    // out-of-range defaults and are never audible.
    for (const int index : { 8, -1, 100, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (index);
        expectOutOfRangeSettings (p.getVoiceSettings (index));
        EXPECT_FALSE (p.isCopyAudible (index));
    }
}

TEST (Readers, OnOffThresholdIsHalf)
{
    SorvanelAudioProcessor p;
    struct Row
    {
        float value;
        bool on;
    };
    // 0.5 itself counts as on and 0.4999999 as off, so each reader below treats a value >= 0.5 as
    // on.
    for (const auto row : { Row { 0.0f, false }, Row { 0.49f, false }, Row { 0.4999999f, false }, Row { 0.5f, true },
                            Row { 0.51f, true }, Row { 1.0f, true } })
    {
        SCOPED_TRACE (row.value);
        setRaw (p, "power", row.value);
        setRaw (p, "mainMute", row.value);
        setRaw (p, "mainSolo", row.value);
        setRaw (p, "voice3_active", row.value);
        setRaw (p, "voice3_mute", row.value);
        setRaw (p, "voice3_solo", row.value);
        EXPECT_EQ (p.isPowerOn(), row.on);
        EXPECT_EQ (p.isMainMuted(), row.on);
        EXPECT_EQ (p.isMainSolo(), row.on);
        const auto s = p.getVoiceSettings (2);
        EXPECT_EQ (s.active, row.on);
        EXPECT_EQ (s.mute, row.on);
        EXPECT_EQ (s.solo, row.on);
        // Copies 0 and 1 are active by default, so switching copy 2 on makes 3.
        EXPECT_EQ (p.countActiveCopies(), row.on ? 3 : 2);
    }
}

TEST (Readers, NoteIsRoundedHalvesAwayFromZero)
{
    SorvanelAudioProcessor p;
    struct Row
    {
        float stored;
        int note;
    };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, while -0.4 gives 0.
    for (const auto row : { Row { 2.5f, 3 }, Row { -2.5f, -3 }, Row { 2.49f, 2 }, Row { -0.4f, 0 }, Row { 7.0f, 7 } })
    {
        SCOPED_TRACE (row.stored);
        setRaw (p, "voice1_note", row.stored);
        EXPECT_EQ (p.getVoiceSettings (0).note, row.note);
    }
}

TEST (Readers, CountActiveCopiesIgnoresMuteAndSolo)
{
    SorvanelAudioProcessor p;
    EXPECT_EQ (p.countActiveCopies(), 2);

    for (int k = 0; k < 8; ++k)
        setParameter (p, makeVoiceParamID ("active", k), 1.0f);
    EXPECT_EQ (p.countActiveCopies(), 8);

    // Only the active flags count, so muting or soloing a copy changes nothing.
    setParameter (p, "voice2_mute", 1.0f);
    setParameter (p, "voice3_solo", 1.0f);
    EXPECT_EQ (p.countActiveCopies(), 8);

    deactivateAllCopies (p);
    EXPECT_EQ (p.countActiveCopies(), 0);
    setParameter (p, "voice5_active", 1.0f);
    EXPECT_EQ (p.countActiveCopies(), 1);
}

TEST (Readers, NoSoloEverythingActiveIsAudible)
{
    SorvanelAudioProcessor p;
    EXPECT_FALSE (p.isAnySoloActive());
    EXPECT_TRUE (p.isMainAudible());
    EXPECT_TRUE (p.isCopyAudible (0));
    EXPECT_TRUE (p.isCopyAudible (1));
    EXPECT_FALSE (p.isCopyAudible (2)); // inactive
}

TEST (Readers, MuteBeatsSolo)
{
    SorvanelAudioProcessor p;
    // Copy 0 is both muted and soloed. The mute keeps it silent, yet its solo still counts and
    // silences copy 1 and the main.
    setParameter (p, "voice1_mute", 1.0f);
    setParameter (p, "voice1_solo", 1.0f);
    EXPECT_TRUE (p.isAnySoloActive());
    EXPECT_FALSE (p.isCopyAudible (0));
    EXPECT_FALSE (p.isCopyAudible (1)); // not soloed while a solo is active
    EXPECT_FALSE (p.isMainAudible());

    SorvanelAudioProcessor q;
    // The same holds for the main: soloed and muted, it is not audible, and its solo still
    // silences copy 0.
    setParameter (q, "mainMute", 1.0f);
    setParameter (q, "mainSolo", 1.0f);
    EXPECT_TRUE (q.isAnySoloActive());
    EXPECT_TRUE (q.isMainSolo());
    EXPECT_FALSE (q.isMainAudible());
    EXPECT_FALSE (q.isCopyAudible (0));
}

TEST (Readers, DeactivatedButSoloedCopyStillCountsAsSolo)
{
    SorvanelAudioProcessor p;
    // An inactive copy's solo still counts, so every other copy and the main fall silent.
    setParameter (p, "voice3_active", 0.0f);
    setParameter (p, "voice3_solo", 1.0f);
    EXPECT_TRUE (p.isAnySoloActive());
    EXPECT_FALSE (p.isCopyAudible (2)); // inactive
    EXPECT_FALSE (p.isMainAudible());
    EXPECT_FALSE (p.isCopyAudible (0)); // active, unmuted, not soloed

    // Soloing the main as well brings it back, while copy 0, which is not soloed, stays silent.
    setParameter (p, "mainSolo", 1.0f);
    EXPECT_TRUE (p.isMainAudible());
    EXPECT_FALSE (p.isCopyAudible (0));
}

TEST (Readers, SoloedCopyIsAudibleAndOthersAreNot)
{
    SorvanelAudioProcessor p;
    setParameter (p, "voice2_solo", 1.0f);
    EXPECT_TRUE (p.isCopyAudible (1));
    EXPECT_FALSE (p.isCopyAudible (0));
    EXPECT_FALSE (p.isMainAudible());
    EXPECT_FALSE (p.isMainSolo());
}

TEST (Readers, MainSoloOnlySilencesCopies)
{
    SorvanelAudioProcessor p;
    // A main solo leaves the main audible and silences the copies that are not soloed.
    setParameter (p, "mainSolo", 1.0f);
    EXPECT_TRUE (p.isAnySoloActive());
    EXPECT_TRUE (p.isMainAudible());
    EXPECT_FALSE (p.isCopyAudible (0));
    EXPECT_FALSE (p.isCopyAudible (1));
}

TEST (Readers, ReadersNeverWrite)
{
    SorvanelAudioProcessor p;
    std::vector<float> before;
    // Parameter values are recorded before a set of reader calls, including one with index 8, and
    // compared afterwards. None of the calls may change a value or mark the preset modified.
    for (auto* param : p.getParameters())
        before.push_back (param->getValue());

    (void) p.getVoiceSettings (3);
    (void) p.getVoiceSettings (8);
    (void) p.countActiveCopies();
    (void) p.isAnySoloActive();
    (void) p.isMainAudible();
    (void) p.isCopyAudible (1);
    (void) p.isPowerOn();

    for (int i = 0; i < p.getParameters().size(); ++i)
        EXPECT_EQ (p.getParameters()[i]->getValue(), before[static_cast<size_t> (i)]);
    EXPECT_FALSE (p.getPresetStatus().isModified());
}
