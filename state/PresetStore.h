#pragma once

#include "engine/PluginInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <limits>

// The user preset files in the user's application-data folder.
// The store keeps no list and no open file: every operation looks at the
// folder afresh. Message thread only.
//
// Names: a preset is listed under its file's name without ".xml". Loading,
// renaming and deleting take such a listed name and act on exactly that file;
// a name that lists no file fails. Saving, and the target of a rename, clean
// the typed name first (sanitisePresetName), so no name leaves the folder.
class PresetStore
{
public:
    PresetStore() = default;

    static constexpr const char* fileExtension = ".xml";

    // The base and presets folders; File() when the user's application-data
    // folder is empty, a file-system root or directly inside one (an unset or
    // empty home folder), or when the identity is not set. Every operation
    // fails on such a store, and nothing is written.
    juce::File getBaseFolder() const;
    juce::File getPresetsFolder() const;

    // Trimmed, then only ASCII letters, digits, space, '_' and '-' kept;
    // "Preset" when nothing is left.
    static juce::String sanitisePresetName (const juce::String& name);

    // The file a save under this typed name writes (the name cleaned).
    juce::File getPresetFile (const juce::String& name) const;

    // The listed file of this exact name, or File() if none is listed.
    juce::File findListedPresetFile (const juce::String& listedName) const;

    // Whether saving under this typed name would replace an existing file;
    // false for a name no save may write (isWritablePresetFile).
    bool wouldReplaceExistingPreset (const juce::String& typedName) const;

    // Whether a save or a rename may write this preset file: its name is not
    // a device name Windows reserves, and the paths a save writes (the file
    // and its temporary file) fit within maxPathLength.
    bool isWritablePresetFile (const juce::File& target) const;

    // CON, PRN, AUX, NUL, COM0 to COM9 and LPT0 to LPT9, in any case and with
    // blanks around them. Windows opens the device for such a name, even with
    // an extension ("CON.xml"); refused on every system, so that a folder of
    // presets can move to Windows whole.
    static bool isReservedDeviceName (const juce::String& cleanedName);

    // The listed names: every "*.xml" file of the presets folder that is not
    // hidden and does not start with a dot (a save's temporary file), sorted
    // ignoring case.
    juce::StringArray getPresetNames() const;

    // Reads the listed preset into the tree; false (tree untouched) if the
    // file is missing, larger than FullState::maxTextBytes, unreadable, or
    // not a full state (see FullState::fromUtf8Bytes).
    bool loadPreset (const juce::String& listedName, juce::ValueTree& state) const;

    // Writes the state under the cleaned name, through a hidden temporary
    // file of its own that then replaces the target whole. A save that fails
    // (the target is a folder, the disk is full, the folder cannot be
    // written, the name is not writable) leaves any existing preset as it was
    // and no temporary file.
    bool savePreset (const juce::String& typedName, const juce::ValueTree& state) const;

    // Moves the listed preset to the cleaned new name; false if the old one
    // is not listed, the new name is blank or not writable, or its file
    // exists.
    bool renamePresetFile (const juce::String& oldListedName, const juce::String& newTypedName) const;

    bool deletePresetFile (const juce::String& listedName) const;

    // Whether two preset names name the same file on this system.
    static bool namesMatch (const juce::String& a, const juce::String& b);

    // A temporary file of a save that was interrupted (or is under way).
    static bool isTemporaryFile (const juce::File& file);

    PluginInfo pluginInfo;

    // The longest full path, in UTF-16 units, that a save may write. JUCE's
    // file calls on Windows pass plain paths, which stop at MAX_PATH (260
    // with the terminating null) unless the host process opted into long
    // paths, and a plug-in cannot know that it did; elsewhere the file
    // system reports a path too long as a failed write of its own.
#if JUCE_WINDOWS
    static constexpr int platformMaxPathLength = 259;
#else
    static constexpr int platformMaxPathLength = std::numeric_limits<int>::max();
#endif
    int maxPathLength = platformMaxPathLength;

private:
    juce::Array<juce::File> findPresetFiles() const;
};
