// Arbitrary bytes as a user preset file dropped into the presets folder, then
// listed and loaded through the processor's preset interface.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* processor = new SorvanelAudioProcessor();
    static const auto file = [] {
        PresetStore store;
        store.pluginInfo = createPluginInfo();
        const auto folder = store.getPresetsFolder();
        if (folder == juce::File() || folder.createDirectory().failed())
            std::abort();
        return folder.getChildFile ("Fuzz.xml");
    }();

    // Written whole each time; an empty input is an empty file.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.write (data, size))
            std::abort();
    }

    if (! processor->getUserPresetNames().contains ("Fuzz"))
        std::abort();

    const auto before = processor->captureFullState();
    const auto loaded = processor->loadUserPreset ("Fuzz");
    fuzzsupport::checkInvariants (*processor);

    if (loaded)
    {
        if (processor->getCurrentPresetName() != "Fuzz" || ! processor->isCurrentPresetUser())
            std::abort();
        fuzzsupport::checkRoundTrip (*processor);

        // The step undoes to exactly the state before.
        if (processor->canUndo())
        {
            processor->undo();
            fuzzsupport::checkEquivalent (before, processor->captureFullState(), "undo of a load differs");
            processor->redo();
        }
        // A restore of the same state empties the history, so it does not
        // grow over the run.
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    }
    else
    {
        fuzzsupport::checkEquivalent (before, processor->captureFullState(), "a failed load changed the state");
    }
    return 0;
}
