#pragma once

#include <juce_core/juce_core.h>

class LiveState;
class PresetStatus;
class PresetStore;
class SorvanelAudioProcessor;
class UndoTransactions;

// Loading a factory preset, and saving, loading, renaming and deleting user
// presets, each keeping the preset status in step. Loads are one undo step
// each; saves, renames and deletes are not steps. Message thread only.
class PresetOperations
{
public:
    PresetOperations (SorvanelAudioProcessor& owner, PresetStore& presetStore, PresetStatus& presetStatus,
                      UndoTransactions& undoTransactions, LiveState& liveState);

    // Sets every parameter but "output" from the preset of this exact name
    // ("Natural Double" for any other name), all under the audio callback
    // lock, as the undo step "Factory Preset"; the status takes the name as
    // asked for.
    void loadFactoryPreset (const juce::String& name);

    // Writes the current full state (with the status from before the save);
    // on success the status names the preset as the list shows it.
    bool saveUserPreset (const juce::String& name);

    // Applies a listed preset's parameters and remembered window size as the
    // undo step "Load User Preset"; a file that is missing or not a full
    // state changes nothing.
    bool loadUserPreset (const juce::String& name);

    // When the preset is the current user preset, the status follows: it
    // takes the new name, or no preset after a delete.
    bool deleteUserPreset (const juce::String& name);
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName);

    // The listed user preset that saving under this typed name (or renaming
    // to it) would replace, judged by the file name the store makes of it;
    // empty when none would be.
    juce::String findUserPresetReplacedBy (const juce::String& typedName) const;

private:
    bool isCurrentUserPreset (const juce::String& name) const;

    SorvanelAudioProcessor& owner;
    PresetStore& presetStore;
    PresetStatus& presetStatus;
    UndoTransactions& undoTransactions;
    LiveState& liveState;

    JUCE_DECLARE_NON_COPYABLE (PresetOperations)
};
