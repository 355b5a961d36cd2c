// Undo transactions and whole-state steps.
#include "StateTestHelpers.h"

#include "state/FullStateUndoAction.h"

#include <functional>
#include <thread>

using namespace statetest;

namespace
{
// Counts engine resets through the delay line's write index, which a reset
// puts back to 0 (and processing moves on).
void advanceEngine (SorvanelAudioProcessor& p)
{
    // Preparing first gives the engine its rate and block size, so the single 256-sample block of
    // silence that follows actually runs and moves the write index off 0, which the tests below
    // assert before checking for a reset.
    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

// An open bracket with no change in between leaves nothing to record, so closing it adds no step
// and canUndo stays false.
TEST (Undo, UnchangedBracketRecordsNothing)
{
    SorvanelAudioProcessor p;
    p.beginUndoTransaction ("Edit Sorvanel");
    EXPECT_TRUE (p.getUndoTransactions().isTransactionOpen());
    p.endUndoTransaction();
    EXPECT_FALSE (p.getUndoTransactions().isTransactionOpen());
    EXPECT_FALSE (p.canUndo());
}

// Returning "mix" to its original value still records a step, because the preset status moved from
// clean to modified ("Presets" to "Presets *"). Undo brings back the clean name and redo the
// starred one, so the modified flag is part of what a step captures.
TEST (Undo, MovedAwayAndBackRecordsTheModifiedFlag)
{
    SorvanelAudioProcessor p;
    const auto original = p.getParameterValue ("mix");
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", 12.0f);
    p.setParameterValue ("mix", original);
    p.endUndoTransaction();
    ASSERT_TRUE (p.canUndo());
    EXPECT_EQ (p.getUndoTransactions().getStepNames(), juce::StringArray ("Edit Sorvanel"));
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets *");

    p.undo();
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets");
    EXPECT_TRUE (p.canRedo());
    p.redo();
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets *");
}

// The inner begin is ignored, so the step keeps the outer name "Move Voice". The edit to 60 comes
// after the first end, outside any bracket, and is not recorded, so one undo empties the history.
TEST (Undo, StepNamesAndNesting)
{
    SorvanelAudioProcessor p;
    p.beginUndoTransaction ("Move Voice");
    p.beginUndoTransaction ("Add Voice"); // ignored
    p.setParameterValue ("voice1_pan", 50.0f);
    p.endUndoTransaction();
    p.setParameterValue ("voice1_pan", 60.0f);
    p.endUndoTransaction(); // nothing open any more

    EXPECT_EQ (p.getUndoTransactions().getStepNames(), juce::StringArray ("Move Voice"));
    p.undo();
    EXPECT_FALSE (p.canUndo());
}

// An edit made with no open transaction leaves no step, and a stray end is a no-op rather than a
// failure.
TEST (Undo, EndWithoutBeginDoesNothing)
{
    SorvanelAudioProcessor p;
    p.setParameterValue ("mix", 12.0f);
    p.endUndoTransaction();
    EXPECT_FALSE (p.canUndo());
}

// The window size fields travel with the full state, so undo takes the width from 900 back to 700
// along with every parameter. Once the undo returns, suppression of the modified flag is off and a
// new transaction can open. That probe is abandoned rather than ended, so the redo step is still
// there below.
TEST (Undo, UndoRedoRestoreTheWholeState)
{
    SorvanelAudioProcessor p;
    p.savedWindowWidth = 700.0f;
    p.savedWindowSizeSet = true;
    const auto before = p.captureFullState();

    p.beginUndoTransaction ("Edit Sorvanel");
    setEveryParameter (p);
    p.savedWindowWidth = 900.0f;
    p.endUndoTransaction();
    const auto after = p.captureFullState();
    ASSERT_FALSE (before.isEquivalentTo (after));

    p.undo();
    EXPECT_TRUE (p.captureFullState().isEquivalentTo (before));
    EXPECT_FLOAT_EQ (p.savedWindowWidth.load(), 700.0f);
    EXPECT_FALSE (p.getPresetStatus().isModifiedFlagSuppressed());
    p.beginUndoTransaction ("Edit Sorvanel"); // the undo is over
    EXPECT_TRUE (p.getUndoTransactions().isTransactionOpen());
    p.abandonUndoTransaction();

    p.redo();
    EXPECT_TRUE (p.captureFullState().isEquivalentTo (after));
    EXPECT_FLOAT_EQ (p.savedWindowWidth.load(), 900.0f);
}

// An undo while a transaction is open, as during a drag, closes that transaction without recording
// it and then undoes the last recorded step, taking "mix" away from 10. The drag's later end finds
// nothing open, so only the redo step remains.
TEST (Undo, UndoInTheMiddleOfADragAbandonsIt)
{
    SorvanelAudioProcessor p;
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", 10.0f);
    p.endUndoTransaction();

    p.beginUndoTransaction ("Move Voice");
    p.setParameterValue ("voice1_pan", 40.0f);
    p.undo();
    EXPECT_FALSE (p.getUndoTransactions().isTransactionOpen());
    EXPECT_NE (p.getParameterValue ("mix"), 10.0f);
    p.endUndoTransaction(); // the drag's own end
    EXPECT_FALSE (p.canUndo());
    EXPECT_TRUE (p.canRedo());
}

namespace
{
// Runs an action whenever "mix" changes, as a host or editor callback that
// fires in the middle of an undo or redo would.
struct OnMixChange : juce::AudioProcessorValueTreeState::Listener
{
    // Registration lasts for the object's lifetime. In the loop below the listener is declared
    // after its processor, so it is destroyed and unregistered first.
    OnMixChange (SorvanelAudioProcessor& p, std::function<void()> fn) : processor (p), action (std::move (fn))
    {
        processor.parameters.addParameterListener ("mix", this);
    }
    ~OnMixChange() override { processor.parameters.removeParameterListener ("mix", this); }

    void parameterChanged (const juce::String&, float) override
    {
        // The count lets a test prove that the listener really fired during an apply, so the
        // nested action was actually attempted.
        ++calls;
        action();
    }

    SorvanelAudioProcessor& processor;
    std::function<void()> action;
    int calls = 0;
};

// Two recorded steps on "mix": 10, then 20.
void recordTwoMixSteps (SorvanelAudioProcessor& p)
{
    // Each value gets its own bracket, so two separate steps are recorded. One undo then leaves
    // "mix" at 10 with a step on each side.
    for (float v : { 10.0f, 20.0f })
    {
        p.beginUndoTransaction ("Edit Sorvanel");
        p.setParameterValue ("mix", v);
        p.endUndoTransaction();
    }
}
} // namespace

// In each case the listener makes one nested call (begin, undo or redo) from inside the parameter
// change that an outer undo or redo applies. The outer call still moves exactly one step, 10 to 20
// and back. A nested begin leaves no transaction open, and steps remain on both sides.
TEST (Undo, NothingReentersWhileAnUndoOrRedoRuns)
{
    struct Case
    {
        const char* name;
        std::function<void (SorvanelAudioProcessor&)> reentry;
    };
    const std::vector<Case> cases {
        { "begin", [] (SorvanelAudioProcessor& p) { p.beginUndoTransaction ("Move Voice"); } },
        { "undo", [] (SorvanelAudioProcessor& p) { p.undo(); } },
        { "redo", [] (SorvanelAudioProcessor& p) { p.redo(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SorvanelAudioProcessor p;
        recordTwoMixSteps (p);
        p.undo();
        ASSERT_FLOAT_EQ (p.getParameterValue ("mix"), 10.0f);

        // Created only after setup's undo, so the changes made while preparing the case do not
        // trigger the nested call.
        OnMixChange reenter (p, [&] { c.reentry (p); });

        // Redo from 10 to 20, then undo back: each moves exactly one step,
        // and no transaction is left open by the nested calls.
        p.redo();
        EXPECT_FLOAT_EQ (p.getParameterValue ("mix"), 20.0f);
        EXPECT_FALSE (p.getUndoTransactions().isTransactionOpen());
        p.undo();
        EXPECT_FLOAT_EQ (p.getParameterValue ("mix"), 10.0f);
        EXPECT_FALSE (p.getUndoTransactions().isTransactionOpen());
        EXPECT_TRUE (p.canUndo());
        EXPECT_TRUE (p.canRedo());
        EXPECT_GT (reenter.calls, 0);
    }
}

// Undo leaves a redo step, and recording a new edit, even on another parameter, discards it.
TEST (Undo, ANewEditDropsRedo)
{
    SorvanelAudioProcessor p;
    recordTwoMixSteps (p);
    p.undo();
    ASSERT_TRUE (p.canRedo());
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("spread", 5.0f);
    p.endUndoTransaction();
    EXPECT_FALSE (p.canRedo());
    EXPECT_TRUE (p.canUndo());
}

// The second edit drops the first one's redo step, and the final undo leaves a redo step, so the
// history is not empty. Restoring a host chunk then empties it in both directions.
TEST (Undo, HostRestoreClearsTheHistory)
{
    SorvanelAudioProcessor p;
    const auto chunk = saveChunk (p);
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", 10.0f);
    p.endUndoTransaction();
    p.undo();
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", 30.0f);
    p.endUndoTransaction();
    p.undo();
    ASSERT_TRUE (p.canUndo() || p.canRedo());
    restoreChunk (p, chunk);
    EXPECT_FALSE (p.canUndo());
    EXPECT_FALSE (p.canRedo());
}

// The engine is advanced and a block is processed inside the open transaction, so the write index
// is nonzero. Ending the transaction records a step from the current state without applying it:
// the write index does not change, and the status set just before the end stays unmodified.
TEST (Undo, RecordingAStepAppliesNothing)
{
    SorvanelAudioProcessor p;
    advanceEngine (p);
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", 10.0f);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    const auto writeIndex = p.getEngineState().delayLine.writeIndex;
    ASSERT_NE (writeIndex, 0);

    p.setCurrentPreset ("Presets", false, false); // a recorded step must not be re-applied
    p.endUndoTransaction();
    EXPECT_TRUE (p.canUndo());
    EXPECT_EQ (p.getEngineState().delayLine.writeIndex, writeIndex); // no engine reset
    EXPECT_FALSE (p.getPresetStatus().isModified());
}

// Unlike recording a step, undo applies a whole state, and that resets the engine, putting the
// write index back to 0.
TEST (Undo, UndoResetsTheEngine)
{
    SorvanelAudioProcessor p;
    p.beginUndoTransaction ("Edit Sorvanel");
    p.setParameterValue ("mix", 10.0f);
    p.endUndoTransaction();
    advanceEngine (p);
    ASSERT_NE (p.getEngineState().delayLine.writeIndex, 0);
    p.undo();
    EXPECT_EQ (p.getEngineState().delayLine.writeIndex, 0);
}

// Undo takes "mix" from 20 to 10 and redo back to 20, so there are exactly 2 notifications. The
// listener joins a second thread that tries the callback lock. A separate thread is needed because
// a juce::CriticalSection is reentrant for the thread that holds it, so a failed tryEnter each
// time shows the applying thread held the lock while listeners ran.
TEST (Undo, UndoAndRedoApplyUnderTheAudioCallbackLock)
{
    SorvanelAudioProcessor p;
    recordTwoMixSteps (p);

    // Each change the apply makes is seen by a listener, while another
    // thread tries to take the lock the audio callback runs under.
    int changes = 0, lockFree = 0;
    OnMixChange probe (p, [&] {
        ++changes;
        std::thread audio ([&] {
            if (p.getCallbackLock().tryEnter())
            {
                ++lockFree;
                p.getCallbackLock().exit();
            }
        });
        audio.join();
    });

    p.undo();
    p.redo();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (lockFree, 0);
}

// The action is one unit of history and coalesces with nothing, not even itself, so consecutive
// steps stay separate. It is built while the processor already holds the after state, so its first
// perform finds nothing to apply. Undo then applies the before state, and a second perform brings
// "mix" back to 10.
TEST (Undo, ActionCountsOneUnitAndNeverMerges)
{
    SorvanelAudioProcessor p;
    const auto before = p.captureStateSnapshot();
    p.setParameterValue ("mix", 10.0f);
    FullStateUndoAction action (p, before, p.captureStateSnapshot());
    EXPECT_EQ (action.getSizeInUnits(), 1);
    EXPECT_EQ (action.createCoalescedAction (&action), nullptr);
    EXPECT_TRUE (action.getBeforeState().isEquivalentTo (before));

    // First perform in the after-state applies nothing; undo and redo apply.
    EXPECT_TRUE (action.perform());
    EXPECT_TRUE (action.undo());
    EXPECT_NE (p.getParameterValue ("mix"), 10.0f);
    EXPECT_TRUE (action.perform());
    EXPECT_FLOAT_EQ (p.getParameterValue ("mix"), 10.0f);
}

// Here the processor has been put back in the before state, so the first perform does apply the
// after state and sets "mix" to 10.
TEST (Undo, FirstPerformAwayFromTheAfterStateApplies)
{
    SorvanelAudioProcessor p;
    const auto before = p.captureStateSnapshot();
    p.setParameterValue ("mix", 10.0f);
    const auto after = p.captureStateSnapshot();
    p.applyFullState (before, true);
    ASSERT_NE (p.getParameterValue ("mix"), 10.0f);

    FullStateUndoAction action (p, before, after);
    EXPECT_TRUE (action.perform());
    EXPECT_FLOAT_EQ (p.getParameterValue ("mix"), 10.0f);
}

// A fresh full state and a fresh snapshot both match the current state, and an empty tree does
// not. Changing a non-parameter field such as the window height to 501 makes both differ, so
// equivalence covers more than parameters.
TEST (Undo, EquivalenceComparesTheWholeState)
{
    SorvanelAudioProcessor p;
    auto state = p.captureFullState();
    EXPECT_TRUE (p.isCurrentStateEquivalentTo (state));
    EXPECT_FALSE (p.isCurrentStateEquivalentTo ({}));
    const auto snapshot = p.captureStateSnapshot();
    EXPECT_TRUE (p.isCurrentStateEquivalentTo (snapshot));

    p.savedWindowHeight = 501.0f;
    EXPECT_FALSE (p.isCurrentStateEquivalentTo (state));
    EXPECT_FALSE (p.isCurrentStateEquivalentTo (snapshot));
}

// applySnapshot refuses an empty tree and returns false. For a full state or a snapshot it returns
// true and leaves the modified-flag suppression at whatever value, false or true, it had before
// the call.
TEST (Undo, ApplyingASnapshotKeepsTheSuppressionAsItWas)
{
    SorvanelAudioProcessor p;
    PresetStatus status;
    UndoTransactions undo (p, status);
    EXPECT_FALSE (undo.applySnapshot ({}));

    const std::vector<std::function<bool()>> applies {
        [&] { return undo.applySnapshot (p.captureFullState()); },
        [&] { return undo.applySnapshot (p.captureStateSnapshot()); },
    };
    for (const auto& apply : applies)
    {
        status.setModifiedFlagSuppressed (false);
        EXPECT_TRUE (apply());
        EXPECT_FALSE (status.isModifiedFlagSuppressed());

        status.setModifiedFlagSuppressed (true);
        EXPECT_TRUE (apply());
        EXPECT_TRUE (status.isModifiedFlagSuppressed());
    }
}
