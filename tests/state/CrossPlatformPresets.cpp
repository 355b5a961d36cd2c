// A user preset file saved by one platform's build loads in the other's:
//   CrossPlatformPresets save FILE   saves a user preset of a fixed state
//                                    and copies its file to FILE
//   CrossPlatformPresets load FILE   puts FILE into the user preset folder,
//                                    loads it and checks the fixed state
// Run in a temporary home (TempHome.cpp), as the state tests are.

#include "StateTestHelpers.h"

#include <iostream>

using namespace statetest;

namespace
{
// Each run does one half of an exchange between two builds. Save puts a processor into the fixed
// state, stores it as the user preset named here and copies the store's file out. Load copies an
// outside file to the path the store uses for that name, loads it by name into a fresh processor
// and compares the result with a second processor given the same fixed state. User data is cleared
// before and after each half, so while a half runs the folder holds only the exchanged file. Exit
// codes are 0 for a match, 1 for any failure or difference, and 2 for wrong arguments.
const juce::String presetName ("Exchange");

// Both halves call this, so the loader takes its expected values from the same code instead of
// from the file under test.
void setFixedState (SorvanelAudioProcessor& p)
{
    setEveryParameter (p, 0.29f);
    p.savedWindowWidth = 820.0f;
    p.savedWindowHeight = 525.0f;
    p.savedWindowSizeSet = true;
}

int save (const juce::File& file)
{
    clearUserData();
    SorvanelAudioProcessor p;
    setFixedState (p);
    PresettableProcessor& presets = p;
    if (! presets.saveUserPreset (presetName))
    {
        std::cerr << "the preset was not saved\n";
        return 1;
    }
    const auto saved = userPresetStore().getPresetFile (presetName);
    // Any earlier output is removed first, so a failed copy leaves nothing stale for the other
    // platform to load.
    file.deleteFile();
    if (! file.getParentDirectory().createDirectory().wasOk() || ! saved.copyFileTo (file))
    {
        std::cerr << "could not copy " << saved.getFullPathName() << " to " << file.getFullPathName() << "\n";
        return 1;
    }
    clearUserData();
    return 0;
}

int load (const juce::File& file)
{
    clearUserData();
    const auto target = userPresetStore().getPresetFile (presetName);
    if (! target.getParentDirectory().createDirectory().wasOk() || ! file.copyFileTo (target))
    {
        std::cerr << "could not put " << file.getFullPathName() << " into the preset folder\n";
        return 1;
    }

    SorvanelAudioProcessor expected;
    setFixedState (expected);

    SorvanelAudioProcessor p;
    PresettableProcessor& presets = p;
    const bool loaded = presets.loadUserPreset (presetName);
    // This runs before the result is checked, so a failed load also leaves no user data behind.
    clearUserData();
    if (! loaded)
    {
        std::cerr << "the preset did not load\n";
        return 1;
    }

    int failures = 0;
    const auto ids = allParameterIDs (p);
    const auto values = allValues (p);
    const auto expectedValues = allValues (expected);
    // Values are compared exactly and by position, which relies on allParameterIDs and allValues
    // listing both processors in the same order.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (values[i] != expectedValues[i])
        {
            std::cerr << ids[i] << ": " << values[i] << ", saved " << expectedValues[i] << "\n";
            ++failures;
        }
    }
    if (p.savedWindowWidth != expected.savedWindowWidth || p.savedWindowHeight != expected.savedWindowHeight)
    {
        std::cerr << "window size " << p.savedWindowWidth << " x " << p.savedWindowHeight << "\n";
        ++failures;
    }
    if (presets.getCurrentPresetName() != presetName)
    {
        std::cerr << "current preset \"" << presets.getCurrentPresetName() << "\"\n";
        ++failures;
    }
    std::cout << ids.size() << " parameters compared, " << failures << " differences\n";
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 2 && args[0] == "save")
        return save (juce::File (args[1]));
    if (args.size() == 2 && args[0] == "load")
        return load (juce::File (args[1]));

    std::cerr << "usage: CrossPlatformPresets save FILE | load FILE\n";
    return 2;
}
