// The twelve factory presets.
#include "StateTestHelpers.h"

#include "state/FactoryPresets.h"

#include <map>
#include <vector>

using namespace statetest;

namespace
{
// Stored values go through the parameters' snapping; cutoffs use a skewed
// range, so allow for float round trips.
void expectValue (SorvanelAudioProcessor& p, const juce::String& id, float expected)
{
    // An expected 4.5 gets the floor of 0.011, while an expected 20000 gets 20000 × 1.0e-5 = 0.2,
    // so large filter values may drift more in absolute terms.
    EXPECT_NEAR (p.getParameterValue (id), expected, std::max (0.011f, std::abs (expected) * 1.0e-5f)) << id;
}

juce::String vid (const char* field, int copy) { return makeVoiceParamID (field, copy); }
} // namespace

TEST (FactoryPresets, NamesInMenuOrder)
{
    SorvanelAudioProcessor p;
    const juce::StringArray expected { "Natural Double", "Wide Pair",     "Backing Trio",    "Choir Arc",
                                       "Tight Slap",     "Guitar Width",  "Pop Crowd",       "Far Wash",
                                       "Wall Of Backs",  "Front Row Stack", "Wide Ensemble", "Near Chorus" };
    EXPECT_EQ (p.getFactoryPresetNames(), expected);
}

TEST (FactoryPresets, EveryPresetSetsItsTableAndRestsTheOtherCopies)
{
    // These are the copy counts in the order FactoryPresets::all() yields the presets; index moves
    // with that loop, so the table's order matters here.
    const int expectedCopies[] = { 2, 2, 3, 4, 2, 2, 4, 3, 5, 3, 4, 3 };
    int index = 0;

    for (const auto& preset : FactoryPresets::all())
    {
        SCOPED_TRACE (preset.name);
        SorvanelAudioProcessor p;
        // Every parameter starts away from the preset, so a value the preset failed to write would
        // show as a leftover. Output is set on its own because the load must leave it untouched at
        // 7.5.
        setEveryParameter (p); // whatever was set before
        p.setParameterValue ("output", 7.5f);

        p.loadFactoryPreset (preset.name);

        EXPECT_EQ (preset.numCopies, expectedCopies[index++]);
        EXPECT_EQ (p.countActiveCopies(), preset.numCopies);

        // Besides its own figures, a preset turns power on and resets the main voice's mute, solo,
        // pan, distance, delay, note, pitch and filters to neutral values.
        expectValue (p, "power", 1.0f);
        expectValue (p, "spread", preset.spread);
        expectValue (p, "depth", preset.depth);
        expectValue (p, "timing", preset.timing);
        expectValue (p, "humanize", preset.humanize);
        expectValue (p, "dryLevel", preset.dryLevel);
        expectValue (p, "mix", preset.mix);
        for (const char* id : { "mainMute", "mainSolo", "mainPan", "mainDistance", "mainDelay", "mainNote", "mainPitch" })
            expectValue (p, id, 0.0f);
        expectValue (p, "mainHpf", 20.0f);
        expectValue (p, "mainLpf", 20000.0f);
        expectValue (p, "output", 7.5f);

        for (int k = 0; k < 8; ++k)
        {
            SCOPED_TRACE (k);
            // All eight copies are checked: those at numCopies or beyond must be inactive and
            // carry the rest values, whatever setEveryParameter gave them.
            const bool listed = k < preset.numCopies;
            const FactoryPresets::Copy rest { 0.0f, 25.0f, 12.0f, 0.0f, -6.0f, 20.0f, 20000.0f };
            const auto& c = listed ? preset.copies[static_cast<size_t> (k)] : rest;

            expectValue (p, vid ("active", k), listed ? 1.0f : 0.0f);
            expectValue (p, vid ("mute", k), 0.0f);
            expectValue (p, vid ("solo", k), 0.0f);
            expectValue (p, vid ("note", k), 0.0f);
            expectValue (p, vid ("pan", k), c.pan);
            expectValue (p, vid ("distance", k), c.distance);
            expectValue (p, vid ("delay", k), c.delay);
            expectValue (p, vid ("pitch", k), c.pitch);
            expectValue (p, vid ("gain", k), c.gain);
            expectValue (p, vid ("hpf", k), c.hpf);
            expectValue (p, vid ("lpf", k), c.lpf);
        }

        // After the load the name shows without a modified mark, the preset is not a user one, and
        // exactly one undo step named Factory Preset exists.
        EXPECT_EQ (p.getCurrentPresetDisplayName(), preset.name);
        EXPECT_FALSE (p.isCurrentPresetUser());
        EXPECT_TRUE (p.canUndo());
        EXPECT_EQ (p.getUndoTransactions().getStepNames(), juce::StringArray ("Factory Preset"));
    }
}

// The figures are written out here rather than read from the preset table,
// so a slip in the table shows: fractional values, the last copy of the
// largest preset, filters off their defaults.
TEST (FactoryPresets, LoadedValuesMatchSpotChecks)
{
    SorvanelAudioProcessor p;
    p.loadFactoryPreset ("Tight Slap");
    expectValue (p, "depth", 4.5f);
    expectValue (p, vid ("delay", 0), 4.5f);
    expectValue (p, vid ("gain", 1), -1.5f);

    p.loadFactoryPreset ("Pop Crowd");
    expectValue (p, vid ("gain", 2), -1.3f);
    expectValue (p, vid ("pitch", 0), -9.0f);

    p.loadFactoryPreset ("Wall Of Backs");
    expectValue (p, vid ("pan", 4), 76.0f);
    expectValue (p, vid ("delay", 4), 30.0f);

    p.loadFactoryPreset ("Front Row Stack");
    expectValue (p, vid ("hpf", 1), 90.0f);
    expectValue (p, vid ("lpf", 1), 17000.0f);

    p.loadFactoryPreset ("Wide Ensemble");
    expectValue (p, "spread", 142.0f);
    expectValue (p, vid ("hpf", 0), 120.0f);
    expectValue (p, vid ("lpf", 3), 16000.0f);

    p.loadFactoryPreset ("Far Wash");
    expectValue (p, "dryLevel", -4.0f);
    expectValue (p, vid ("distance", 2), 60.0f);
}

TEST (FactoryPresets, UnknownNamesLoadNaturalDoubleUnderTheAskedName)
{
    SorvanelAudioProcessor reference;
    reference.loadFactoryPreset ("Natural Double");

    for (const char* name : { "natural double", "Nothing Like It", "" })
    {
        SCOPED_TRACE (name);
        SorvanelAudioProcessor p;
        setEveryParameter (p);
        // Output is copied from the reference because a load leaves it unchanged; that makes the
        // whole parameter text comparable.
        p.setParameterValue ("output", reference.getParameterValue ("output"));
        p.loadFactoryPreset (name);
        EXPECT_EQ (parameterText (p), parameterText (reference));
        // Name matching is exact, so lowercase and unknown names fall back to Natural Double's
        // values. The asked name is kept, and an empty one shows as Presets.
        EXPECT_EQ (p.getCurrentPresetName(), juce::String (name).isEmpty() ? juce::String ("Presets") : juce::String (name));
    }
}

TEST (FactoryPresets, EachLoadIsOneStep)
{
    SorvanelAudioProcessor p;
    for (const auto& name : p.getFactoryPresetNames())
        p.loadFactoryPreset (name);
    // Twelve loads of twelve different presets in a row give twelve steps.
    EXPECT_EQ (p.getUndoTransactions().getStepNames().size(), 12);

    // Each step undoes to the previous preset.
    for (int i = 10; i >= 0; --i)
    {
        // After the first undo the preset at index 10 is current. The loop walks back to index 0,
        // and one more undo returns to the fresh state.
        p.undo();
        EXPECT_EQ (p.getCurrentPresetName(), p.getFactoryPresetNames()[i]);
    }
    p.undo();
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_FALSE (p.canUndo());
}

// A host hands every value it is told back to the audio thread a block
// later; a value told on the way to the preset's could land there after the
// final one. So the host hears of each parameter only with its final value.
TEST (FactoryPresets, TheHostHearsOnlyEachParametersFinalValue)
{
    struct HostView : juce::AudioProcessorListener
    {
        // This maps each parameter index to every value reported for it, in order, so a repeated
        // or intermediate value shows up.
        std::map<int, std::vector<float>> told;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            told[index].push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    for (const auto& preset : FactoryPresets::all())
    {
        SCOPED_TRACE (preset.name);
        SorvanelAudioProcessor p;
        setEveryParameter (p);
        HostView host;
        p.addListener (&host);

        p.loadFactoryPreset (preset.name);
        // The listener is removed at once, so only the load's own notifications are counted.
        p.removeListener (&host);

        // An empty map would mean the load announced no parameter change at all.
        EXPECT_FALSE (host.told.empty());
        for (const auto& [index, values] : host.told)
            for (const auto value : values)
                EXPECT_EQ (value, p.getParameters()[index]->getValue()) << p.getParameters()[index]->getName (64);
    }
}

TEST (FactoryPresets, LoadingTheCurrentUnmodifiedPresetRecordsNothingButResets)
{
    SorvanelAudioProcessor p;
    p.loadFactoryPreset ("Backing Trio");
    const auto steps = p.getUndoTransactions().getStepNames().size();

    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // One processed block moves the delay line's write index off zero; without this, the reset
    // check further on would prove nothing.
    ASSERT_NE (p.getEngineState().delayLine.writeIndex, 0);

    // Loading the same preset unmodified adds no undo step, yet the engine state is still reset
    // and its write index goes back to zero.
    p.loadFactoryPreset ("Backing Trio");
    EXPECT_EQ (p.getUndoTransactions().getStepNames().size(), steps);
    EXPECT_EQ (p.getEngineState().delayLine.writeIndex, 0);

    // Modified, the same load is a step again.
    p.setParameterValue ("mix", 1.0f);
    p.loadFactoryPreset ("Backing Trio");
    EXPECT_EQ (p.getUndoTransactions().getStepNames().size(), steps + 1);
}

TEST (FactoryPresets, UndoRestoresEverythingInOneStep)
{
    SorvanelAudioProcessor p;
    setEveryParameter (p);
    // The arguments are name, user flag and modified flag, so this shows as Mine *.
    p.setCurrentPreset ("Mine", true, true);
    p.savedWindowWidth = 777.0f;
    p.savedWindowSizeSet = true;
    const auto before = p.captureFullState();

    p.loadFactoryPreset ("Choir Arc");
    p.savedWindowWidth = 1000.0f; // not part of the step
    p.undo();
    EXPECT_TRUE (p.captureFullState().isEquivalentTo (before));
    // Undo brings back the name, the user flag and the modified mark together with the parameters.
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Mine *");
    EXPECT_TRUE (p.isCurrentPresetUser());

    p.redo();
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Choir Arc");
    EXPECT_FALSE (p.isCurrentPresetUser());
}

TEST (FactoryPresets, LoadInsideAnOpenTransactionEndsIt)
{
    SorvanelAudioProcessor p;
    p.beginUndoTransaction ("Move Voice");
    p.setParameterValue ("voice1_pan", 40.0f);
    p.loadFactoryPreset ("Wide Pair");
    EXPECT_FALSE (p.getUndoTransactions().isTransactionOpen());
    // The load closes the open transaction, and that transaction's name is the only step listed;
    // the load adds no step of its own.
    EXPECT_EQ (p.getUndoTransactions().getStepNames(), juce::StringArray ("Move Voice"));
}

TEST (FactoryPresets, LaterChangeMarksModified)
{
    SorvanelAudioProcessor p;
    p.loadFactoryPreset ("Guitar Width");
    // A fresh load is unmodified; any later parameter change sets the flag.
    EXPECT_FALSE (p.getPresetStatus().isModified());
    p.setParameterValue ("voice1_pan", 10.0f);
    EXPECT_TRUE (p.getPresetStatus().isModified());
}

TEST (FactoryPresets, TableValuesLieInsideTheirRanges)
{
    SorvanelAudioProcessor p;
    for (const auto& preset : FactoryPresets::all())
    {
        FactoryPresets::writePreset (preset, [&] (const juce::String& id, float value) {
            auto* param = p.parameters.getParameter (id);
            // A failing ASSERT returns from the lambda only, so the remaining ids of this preset
            // and of the other presets are still checked.
            ASSERT_NE (param, nullptr) << id;
            const auto& range = param->getNormalisableRange();
            // The bounds are in the parameter's own units, the same units the table's values use.
            EXPECT_GE (value, range.start) << preset.name << " " << id;
            EXPECT_LE (value, range.end) << preset.name << " " << id;
        });
    }
}
