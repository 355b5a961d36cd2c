#pragma once

#include "editor/OpenDialogs.h"
#include "engine/BlockRenderer.h"
#include "engine/DelayLine.h"
#include "engine/EngineConstants.h"
#include "engine/EngineState.h"
#include "engine/ParameterCache.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginInfo.h"
#include "engine/VoiceDspState.h"
#include "engine/VoiceSettings.h"
#include "state/LiveState.h"
#include "state/PresetOperations.h"
#include "state/PresetStatus.h"
#include "state/PresetStore.h"
#include "state/PresettableProcessor.h"
#include "state/UndoTransactions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class SorvanelAudioProcessor : public juce::AudioProcessor,
                               public PresettableProcessor,
                               public juce::AudioProcessorValueTreeState::Listener
{
public:
    SorvanelAudioProcessor();
    ~SorvanelAudioProcessor() override;

    //==========================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==========================================================================
    // Parameters and the voice model.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    float readParameter (const juce::String& parameterID) const;

    VoiceSettings getVoiceSettings (int copyIndex) const noexcept;
    int countActiveCopies() const noexcept;
    bool isAnySoloActive() const noexcept;
    bool isMainSolo() const noexcept;
    bool isMainMuted() const noexcept;
    bool isPowerOn() const noexcept;
    bool isMainAudible() const noexcept;
    bool isCopyAudible (int copyIndex) const noexcept;

    //==========================================================================
    // Engine preparation.
    void resetEngine();
    void prepareDelayLine();

    // Tests render with the straightforward engine to compare the fast one.
    void useReferenceRenderer (bool shouldUse) noexcept { referenceRendererSelected = shouldUse; }

    // Tests render the fast engine's baseline compilation on a processor that
    // has AVX2; takes effect at the next prepareToPlay.
    void useBaselineInstructionSet (bool shouldUse) noexcept { baselineInstructionSetSelected = shouldUse; }
    bool rendersWithAvx2() const noexcept { return blockRenderer.rendersWithAvx2(); }

    // The engine's state as the last block left it, for tests and diagnostics.
    EngineStateView getEngineState() const noexcept;

    //==========================================================================
    // Full state, preset status and undo: each a call into the state/ class
    // that holds the behaviour (LiveState, PresetStatus, UndoTransactions,
    // PresetOperations).
    juce::ValueTree captureFullState();
    // False, with nothing changed, for a tree that is not a valid "PARAMETERS" tree.
    bool applyFullState (const juce::ValueTree& state, bool restorePresetStatus);
    // The same full state held compactly, as the undo history keeps it.
    StateSnapshot captureStateSnapshot() const;
    bool applyFullState (const StateSnapshot& state, bool restorePresetStatus);
    void setParameterValue (const juce::String& parameterID, float plainValue);
    float getParameterValue (const juce::String& parameterID) const;
    void setCurrentPreset (const juce::String& name, bool isUser, bool modified);
    void resetCurrentPreset();
    void beginUndoTransaction (const juce::String& name);
    void endUndoTransaction();
    void abandonUndoTransaction();
    bool isCurrentStateEquivalentTo (const juce::ValueTree& state);
    bool isCurrentStateEquivalentTo (const StateSnapshot& state);
    bool applyUndoSnapshot (const juce::ValueTree& state);
    bool applyUndoSnapshot (const StateSnapshot& state);

    // Read-only views for whoever wants more than the operations above show
    // (the modified flag, the open transaction, the names of the steps).
    const PresetStatus& getPresetStatus() const noexcept { return presetStatus; }
    const UndoTransactions& getUndoTransactions() const noexcept { return undoTransactions; }

    //==========================================================================
    // PresettableProcessor
    juce::StringArray getFactoryPresetNames() override;
    juce::StringArray getUserPresetNames() override;
    void loadFactoryPreset (const juce::String& name) override;
    bool saveUserPreset (const juce::String& name) override;
    bool loadUserPreset (const juce::String& name) override;
    bool deleteUserPreset (const juce::String& name) override;
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName) override;
    juce::String findUserPresetReplacedBy (const juce::String& typedName) override;
    juce::String getCurrentPresetName() override;
    juce::String getCurrentPresetDisplayName() override;
    bool isCurrentPresetUser() override;
    bool canUndo() override;
    bool canRedo() override;
    void undo() override;
    void redo() override;

    //==========================================================================
    // Members in construction order.
    juce::AudioProcessorValueTreeState parameters;

private:
    ParameterCache parameterCache;

    // Engine state: written only by preparation, reset and the renderers.
    double engineSampleRate = 44100.0;
    DelayLine delayLine;
    std::array<VoiceDspState, engine::kNumCopies> copyStates {};
    VoiceDspState mainState;
    GlobalSmoothers globalSmoothers;
    CopySmoothers copySmoothers;
    std::array<float, engine::kNumCopies> lfoPhaseOffsets {};

public:
    // Editor size the editor remembers here; carried by the full state.
    std::atomic<bool> savedWindowSizeSet { false };
    std::atomic<float> savedWindowWidth { 500.0f };
    std::atomic<float> savedWindowHeight { 500.0f };

private:
    // The state subsystem (state/), each part after the ones it refers to.
    PresetStore presetStore;
    PresetStatus presetStatus;
    UndoTransactions undoTransactions { *this, presetStatus };
    LiveState liveState { *this, presetStatus, undoTransactions };
    PresetOperations presetOperations { *this, presetStore, presetStatus, undoTransactions, liveState };

public:
    PluginInfo pluginInfo;

private:
    // What the renderers may touch of this processor.
    EngineState engineState() noexcept;

    // Clears voice states and jumps every ramp; never allocates.
    void resynchroniseEngine() noexcept;
    void forEachParameterID (const std::function<void (const juce::String&)>& fn) const;

    // Set on the audio thread while the host bypasses us, so the copies do not
    // replay pre-bypass audio when it is lifted.
    bool restartAfterBypass = false;

    BlockRenderer blockRenderer;
    bool referenceRendererSelected = false;
    bool baselineInstructionSetSelected = false;

    // The preset dialogs this instance's editors left open close with it.
    OpenDialogs::InstanceHold dialogsHold { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvanelAudioProcessor)
};
