#pragma once

#include <juce_core/juce_core.h>

// The preset and undo operations the menu bar needs, without the processor's class.
class PresettableProcessor
{
public:
    virtual ~PresettableProcessor() = default;

    virtual juce::StringArray getFactoryPresetNames() = 0;
    virtual juce::StringArray getUserPresetNames() = 0;
    virtual void loadFactoryPreset (const juce::String& name) = 0;
    virtual bool saveUserPreset (const juce::String& name) = 0;
    virtual bool loadUserPreset (const juce::String& name) = 0;
    virtual bool deleteUserPreset (const juce::String& name) = 0;
    virtual bool renameUserPreset (const juce::String& oldName, const juce::String& newName) = 0;
    // The listed user preset that saving under this typed name (or renaming
    // to it) would replace, judged by the file name the store makes of it;
    // empty when none would be.
    virtual juce::String findUserPresetReplacedBy (const juce::String& typedName) = 0;
    virtual juce::String getCurrentPresetName() = 0;
    virtual juce::String getCurrentPresetDisplayName() = 0;
    virtual bool isCurrentPresetUser() = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};
