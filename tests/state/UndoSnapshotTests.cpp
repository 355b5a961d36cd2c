// Undo steps held as snapshots restore exactly what steps held as whole-state
// trees restored: the same sequences run on two processors, one with its own
// history and one with the tree history beside it, and the two are compared
// bit for bit after every action, undo and redo.
#include "StateTestHelpers.h"
#include "TreeUndoHistory.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>

using namespace statetest;

namespace
{
// Comparing raw bits tells apart values that == treats as equal, such as 0.0f and -0.0f, and makes
// the tests exact to the last bit.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    // memcpy copies the float's bytes into the integer without the aliasing problems a pointer
    // cast would have.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// The tree in the framework's binary form, which keeps every double exactly.
juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // The flush makes sure every written byte is in the block before it is returned.
    out.flush();
    return block;
}

// What a user and a host do to one processor, with the undo history it is
// paired with.
class Session
{
public:
    virtual ~Session() = default;

    virtual void begin (const juce::String& name) = 0;
    virtual void end() = 0;
    virtual void loadFactoryPreset (const juce::String& name) = 0;
    virtual void loadUserPreset (const juce::String& name) = 0;
    virtual void restore (const juce::MemoryBlock& chunk) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    virtual juce::StringArray stepNames() = 0;

    // Each session owns its own processor, so the two sessions share no state and any difference
    // comes from their histories.
    SorvanelAudioProcessor processor;
};

// The processor's own history: snapshot steps.
class SnapshotSession : public Session
{
public:
    void begin (const juce::String& name) override { processor.beginUndoTransaction (name); }
    void end() override { processor.endUndoTransaction(); }
    void loadFactoryPreset (const juce::String& name) override { processor.loadFactoryPreset (name); }
    // The expectation sits inside the session, so a failed load is reported for the session it
    // happened in.
    void loadUserPreset (const juce::String& name) override { EXPECT_TRUE (processor.loadUserPreset (name)); }
    void restore (const juce::MemoryBlock& chunk) override { restoreChunk (processor, chunk); }
    void undo() override { processor.undo(); }
    void redo() override { processor.redo(); }
    bool canUndo() override { return processor.canUndo(); }
    bool canRedo() override { return processor.canRedo(); }
    juce::StringArray stepNames() override { return processor.getUndoTransactions().getStepNames(); }
};

// The same operations recorded as tree steps: the preset loads under their
// own step names, a host restore dropping the open step and the history.
class TreeSession : public Session
{
public:
    void begin (const juce::String& name) override { history.begin (name); }
    void end() override { history.end(); }

    void loadFactoryPreset (const juce::String& name) override
    {
        // expectSameState compares step names, so these names must match the ones the processor's
        // own history records for a preset load.
        history.begin ("Factory Preset");
        processor.loadFactoryPreset (name);
        history.end();
    }

    void loadUserPreset (const juce::String& name) override
    {
        history.begin ("Load User Preset");
        EXPECT_TRUE (processor.loadUserPreset (name));
        history.end();
    }

    void restore (const juce::MemoryBlock& chunk) override
    {
        // The restore comes first, then the open transaction is dropped and the history cleared,
        // so no step ever holds the restore's changes and canUndo and canRedo both become false.
        restoreChunk (processor, chunk);
        history.abandon();
        history.clearHistory();
    }

    void undo() override { history.undo(); }
    void redo() override { history.redo(); }
    bool canUndo() override { return history.canUndo(); }
    bool canRedo() override { return history.canRedo(); }
    juce::StringArray stepNames() override { return history.getStepNames(); }

private:
    // Session's processor is constructed before this member, so the reference the history keeps is
    // valid from the start.
    TreeUndoHistory history { processor };
};

using Action = std::function<void (Session&, const juce::MemoryBlock& restoredChunk)>;

void knobStep (Session& s, const char* id, float value)
{
    // One change between begin and end becomes exactly one step named "Edit Sorvanel" if it
    // changes the value, and no step if it does not.
    s.begin ("Edit Sorvanel");
    s.processor.setParameterValue (id, value);
    s.end();
}

// The actions the sequences below are made of.
const std::map<std::string, Action>& actions()
{
    // The table is built once, on the first call; the test looks names up with at(), so a
    // misspelled action name throws std::out_of_range instead of being skipped.
    static const std::map<std::string, Action> table {
        { "knob", [] (Session& s, const juce::MemoryBlock&) { knobStep (s, "mix", 33.3f); } },
        { "second knob", [] (Session& s, const juce::MemoryBlock&) { knobStep (s, "voice2_lpf", 5123.4f); } },
        { "factory preset", [] (Session& s, const juce::MemoryBlock&) { s.loadFactoryPreset ("Choir Arc"); } },
        { "user preset", [] (Session& s, const juce::MemoryBlock&) { s.loadUserPreset ("Stacked"); } },
        { "host restore", [] (Session& s, const juce::MemoryBlock& chunk) { s.restore (chunk); } },
        { "add copy",
          [] (Session& s, const juce::MemoryBlock&) {
              // What the stage's "Add Voice" writes into the lowest free slot.
              s.begin ("Add Voice");
              // Eleven fields of voice slot 5 are written inside one transaction, so undo removes
              // them as a single step.
              const std::pair<const char*, float> fields[] = { { "active", 1.0f }, { "mute", 0.0f },  { "solo", 0.0f },
                                                               { "pan", -37.5f },  { "distance", 41.0f }, { "delay", 0.0f },
                                                               { "note", 0.0f },   { "pitch", 0.0f }, { "gain", -7.2f },
                                                               { "hpf", 20.0f },   { "lpf", 20000.0f } };
              for (const auto& [field, value] : fields)
                  s.processor.setParameterValue (makeVoiceParamID (field, 5), value);
              s.end();
          } },
        // Outside any step: host automation and the editor remembering a size.
        { "automation", [] (Session& s, const juce::MemoryBlock&) { s.processor.setParameterValue ("spread", 12.5f); } },
        { "resize",
          [] (Session& s, const juce::MemoryBlock&) {
              // These are set outside any transaction, so no step is recorded for them; later
              // steps still capture the size in their before and after states.
              s.processor.savedWindowWidth = 913.0f;
              s.processor.savedWindowHeight = 585.25f;
              s.processor.savedWindowSizeSet = true;
          } },
        // A size no editor stores; reading it back keeps the current one.
        { "unusable size",
          [] (Session& s, const juce::MemoryBlock&) {
              // Infinity is in place while knobStep captures both states, so the depth step holds
              // it on both sides; the width then changes to 777 outside any step.
              s.processor.savedWindowWidth = std::numeric_limits<float>::infinity();
              knobStep (s, "depth", 9.0f);
              s.processor.savedWindowWidth = 777.0f;
          } },
        // A drag that a host restore interrupts; its end records nothing.
        { "drag begins",
          [] (Session& s, const juce::MemoryBlock&) {
              // The transaction is left open on purpose; a later action in the sequence closes it
              // or a restore drops it.
              s.begin ("Move Voice");
              s.processor.setParameterValue ("voice1_pan", 64.0f);
          } },
        { "drag ends", [] (Session& s, const juce::MemoryBlock&) { s.end(); } },
    };
    return table;
}

class UndoSnapshotTest : public StateTest
{
protected:
    void SetUp() override
    {
        // Clearing the user data first means no preset from an earlier run is left when "Stacked"
        // is saved below.
        StateTest::SetUp();

        // A user preset and a host chunk that differ from everything else in
        // parameters, status and remembered size.
        SorvanelAudioProcessor donor;
        setEveryParameter (donor, 0.61f);
        donor.savedWindowWidth = 1204.5f;
        donor.savedWindowHeight = 772.0f;
        donor.savedWindowSizeSet = true;
        ASSERT_TRUE (donor.saveUserPreset ("Stacked"));

        // The chunk is taken after a factory load and one more edit, with the size flag false, so
        // it differs from the user preset in parameters, preset and remembered size.
        donor.loadFactoryPreset ("Far Wash");
        donor.setParameterValue ("mix", 71.0f);
        donor.savedWindowSizeSet = false;
        chunk = saveChunk (donor);
    }

    // Two new processors in the same state, away from the defaults.
    void startSessions()
    {
        // Both sessions are made new for each sequence, so no history or state carries over from
        // the sequence before.
        snapshots = std::make_unique<SnapshotSession>();
        trees = std::make_unique<TreeSession>();
        for (Session* s : sessions())
        {
            setEveryParameter (s->processor, 0.23f);
            // As the cases of the last test show, the second argument is the user flag and the
            // third the modified flag, so both sessions start on a modified user preset named
            // "Start".
            s->processor.setCurrentPreset ("Start", true, true);
            s->processor.savedWindowWidth = 640.0f;
            s->processor.savedWindowHeight = 410.0f;
            s->processor.savedWindowSizeSet = true;
        }
    }

    // The order is fixed, snapshot session first, so every action runs on the two processors in
    // the same order.
    std::array<Session*, 2> sessions() { return { snapshots.get(), trees.get() }; }

    void expectSameState (const std::string& when)
    {
        SCOPED_TRACE (when);
        auto& a = snapshots->processor;
        auto& b = trees->processor;

        const auto& paramsA = a.getParameters();
        const auto& paramsB = b.getParameters();
        // The ASSERT leaves this function on a mismatch, because indexing the second list by the
        // first's indices could go out of range.
        ASSERT_EQ (paramsA.size(), paramsB.size());
        for (int i = 0; i < paramsA.size(); ++i)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (paramsA[i]);
            ASSERT_NE (ranged, nullptr);
            EXPECT_EQ (bitsOf (a.getParameterValue (ranged->paramID)), bitsOf (b.getParameterValue (ranged->paramID)))
                << ranged->paramID;
            // Both the processor's reported value and the host-side normalised value are checked,
            // each bit for bit, keyed by the first processor's parameter IDs.
            EXPECT_EQ (bitsOf (paramsA[i]->getValue()), bitsOf (paramsB[i]->getValue())) << ranged->paramID;
        }

        EXPECT_EQ (a.getCurrentPresetName(), b.getCurrentPresetName());
        EXPECT_EQ (a.isCurrentPresetUser(), b.isCurrentPresetUser());
        EXPECT_EQ (a.getPresetStatus().isModified(), b.getPresetStatus().isModified());
        EXPECT_EQ (bitsOf (a.savedWindowWidth.load()), bitsOf (b.savedWindowWidth.load()));
        EXPECT_EQ (bitsOf (a.savedWindowHeight.load()), bitsOf (b.savedWindowHeight.load()));
        EXPECT_EQ (a.savedWindowSizeSet.load(), b.savedWindowSizeSet.load());

        // The whole tree, with every number exact, as the host would save it.
        EXPECT_EQ (binaryOf (a.captureFullState()), binaryOf (b.captureFullState()));
        EXPECT_EQ (saveChunk (a), saveChunk (b));

        // The histories themselves must agree too: whether undo and redo are possible, and the
        // step names in order.
        EXPECT_EQ (snapshots->canUndo(), trees->canUndo());
        EXPECT_EQ (snapshots->canRedo(), trees->canRedo());
        EXPECT_EQ (snapshots->stepNames(), trees->stepNames());
    }

    std::unique_ptr<SnapshotSession> snapshots;
    std::unique_ptr<TreeSession> trees;
    juce::MemoryBlock chunk;
};
} // namespace

TEST_F (UndoSnapshotTest, UndoAndRedoRestoreWhatTreeStepsRestored)
{
    const std::vector<std::vector<std::string>> sequences {
        { "knob" },
        { "factory preset" },
        { "add copy" },
        { "knob", "host restore", "factory preset" },
        { "user preset" },
        { "resize", "knob", "automation", "factory preset", "add copy", "resize", "user preset", "second knob" },
        { "knob", "drag begins", "host restore", "drag ends", "second knob" },
        { "user preset", "automation", "user preset", "factory preset", "factory preset" },
        { "resize", "unusable size", "knob" },
    };

    for (const auto& sequence : sequences)
    {
        // The action names are joined into one trace label, such as "knob, host restore, factory
        // preset", so a failure names its sequence.
        std::string label;
        for (const auto& name : sequence)
            label += (label.empty() ? "" : ", ") + name;
        SCOPED_TRACE (label);

        startSessions();
        expectSameState ("at the start");

        for (const auto& name : sequence)
        {
            for (Session* s : sessions())
                actions().at (name) (*s, chunk);
            expectSameState ("after " + name);
        }

        int undone = 0;
        // Undo runs on both sessions while either can still undo, so a history that empties early
        // shows up as a state mismatch; the cap of 64 stops a history that never empties.
        while ((snapshots->canUndo() || trees->canUndo()) && undone < 64)
        {
            for (Session* s : sessions())
                s->undo();
            expectSameState ("after undo " + std::to_string (++undone));
        }
        // Each sequence must leave at least one step behind, so the undo and redo passes always
        // test something.
        EXPECT_GT (undone, 0);

        int redone = 0;
        while ((snapshots->canRedo() || trees->canRedo()) && redone < 64)
        {
            for (Session* s : sessions())
                s->redo();
            expectSameState ("after redo " + std::to_string (++redone));
        }
        // Redo must bring back exactly as many steps as were undone.
        EXPECT_EQ (redone, undone);

        // Back one step, then a new edit: redo is gone on both.
        for (Session* s : sessions())
        {
            // One undo followed by a new edit has to drop the redo branch on both sessions, which
            // the canRedo comparison then checks.
            s->undo();
            knobStep (*s, "dryLevel", -3.5f);
        }
        expectSameState ("after a new edit behind an undo");
    }
}

TEST_F (UndoSnapshotTest, ASnapshotHoldsWhatTheFullStateTreeHolds)
{
    SorvanelAudioProcessor p;
    setEveryParameter (p, 0.77f);
    p.setParameterValue ("mainHpf", 1234.567f);
    p.setCurrentPreset ("Lead & <Harmony>", true, true);
    p.savedWindowWidth = 1031.5f;
    p.savedWindowHeight = 661.25f;
    p.savedWindowSizeSet = true;

    // Both forms are captured from one unchanged processor, so any difference lies in how the two
    // are built, not in the state itself.
    const auto tree = p.captureFullState();
    const auto snapshot = p.captureStateSnapshot();

    // The snapshot keeps one value per child of the tree, in the same order as the children.
    ASSERT_EQ (tree.getNumChildren(), static_cast<int> (snapshot.values.size()));
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto& value = tree.getChild (i).getProperty (FullState::valueAttribute);
        // Each value property must be stored as a double and equal the snapshot's value at the
        // same index exactly, with no tolerance.
        ASSERT_TRUE (value.isDouble());
        EXPECT_EQ (static_cast<double> (value), static_cast<double> (snapshot.values[static_cast<size_t> (i)]))
            << tree.getChild (i).getProperty (FullState::idAttribute).toString();
    }

    // The root attributes are read back from the tree and compared field by field with the
    // snapshot's root, the window sizes as bits.
    const auto root = FullState::readRootValues (tree, 0.0f, 0.0f);
    EXPECT_EQ (snapshot.root.presetName, root.presetName);
    EXPECT_EQ (snapshot.root.presetIsUser, root.presetIsUser);
    EXPECT_EQ (snapshot.root.presetModified, root.presetModified);
    EXPECT_EQ (bitsOf (snapshot.root.windowWidth), bitsOf (root.windowWidth));
    EXPECT_EQ (bitsOf (snapshot.root.windowHeight), bitsOf (root.windowHeight));
    EXPECT_EQ (snapshot.root.windowSizeSet, root.windowSizeSet);
}

TEST (UndoSnapshot, ChangesCountAsTheTreesCountThem)
{
    struct Case
    {
        const char* name;
        std::function<void (SorvanelAudioProcessor&)> change;
        bool equivalent;
    };
    // Each case makes one change from the same starting state, and says whether the full-state
    // trees before and after count as equivalent.
    const std::vector<Case> cases {
        { "nothing", [] (SorvanelAudioProcessor&) {}, true },
        { "a knob", [] (SorvanelAudioProcessor& p) { p.setParameterValue ("voice8_gain", -12.0f); }, false },
        { "a knob by one step of a float",
          [] (SorvanelAudioProcessor& p) {
              auto* mix = p.parameters.getParameter ("mix");
              // nextafter moves the normalised value by the smallest float step toward 1, and the
              // trees must still see that as a change.
              mix->setValueNotifyingHost (std::nextafter (mix->getValue(), 1.0f));
          },
          false },
        // The tree's numbers are equal within the double epsilon.
        { "a knob from 0 to nearly 0",
          [] (SorvanelAudioProcessor& p) { p.parameters.getParameter ("timing")->setValueNotifyingHost (1.0e-30f); },
          true },
        { "the modified flag alone", [] (SorvanelAudioProcessor& p) { p.setCurrentPreset ("Presets", false, true); }, false },
        { "the user flag alone", [] (SorvanelAudioProcessor& p) { p.setCurrentPreset ("Presets", true, false); }, false },
        { "the name's case", [] (SorvanelAudioProcessor& p) { p.setCurrentPreset ("presets", false, false); }, false },
        { "the window width", [] (SorvanelAudioProcessor& p) { p.savedWindowWidth = 500.5f; }, false },
        { "the window height", [] (SorvanelAudioProcessor& p) { p.savedWindowHeight = 499.0f; }, false },
        { "the size flag", [] (SorvanelAudioProcessor& p) { p.savedWindowSizeSet = true; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SorvanelAudioProcessor p;
        // Timing starts at exactly 0, so the near-zero case compares 0 with 1e-30 in the tree.
        p.setParameterValue ("timing", 0.0f);
        p.setCurrentPreset ("Presets", false, false);
        const auto treeBefore = p.captureFullState();
        const auto snapshotBefore = p.captureStateSnapshot();

        c.change (p);

        // The tree comparison is the reference; the expectations below check that snapshot against
        // snapshot, current state against snapshot, and current state against tree all give the
        // same answer.
        const auto treesEqual = treeBefore.isEquivalentTo (p.captureFullState());
        EXPECT_EQ (treesEqual, c.equivalent);
        EXPECT_EQ (snapshotBefore.isEquivalentTo (p.captureStateSnapshot()), treesEqual);
        EXPECT_EQ (p.isCurrentStateEquivalentTo (snapshotBefore), treesEqual);
        EXPECT_EQ (p.isCurrentStateEquivalentTo (treeBefore), treesEqual);
    }
}
