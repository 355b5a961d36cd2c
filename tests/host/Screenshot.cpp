/*
 * Runs the window test binary's screenshot mode. It parses the options, loads the plug-in through
 * a WindowHarness, restoring a full state file if given, and applies each ID=VALUE setting as
 * text. It then waits for the audio thread to process a few blocks, opens the editor and saves its
 * picture to the output file. Every failure prints to stderr and returns 1; success prints the
 * path and editor size and returns 0.
 */
#include "Screenshot.h"

#include "WindowHarness.h"

#include <iostream>

namespace sorvanel_host
{
namespace
{
int failWith (const juce::String& message)
{
    std::cerr << "screenshot: " << message << std::endl;
    return 1;
}
} // namespace

int runScreenshot (const juce::StringArray& arguments)
{
    juce::File out, stateFile;
    juce::StringArray settings;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        const auto hasValue = i + 1 < arguments.size();
        // Calling this advances i past the value, so the loop does not read the value again as an
        // option; relative paths resolve against the working directory.
        const auto path = [&] { return juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]); };
        // A recognised option without a following value falls through to the usage error, as does
        // a --set value lacking "=".
        if (option == "--screenshot" && hasValue)
            out = path();
        else if (option == "--state" && hasValue)
            stateFile = path();
        else if (option == "--set" && hasValue && arguments[i + 1].contains ("="))
            settings.add (arguments[++i]);
        else
            return failWith ("usage: --screenshot OUT.png [--state FILE] [--set ID=VALUE]... (at \"" + option + "\")");
    }

    WindowHarness harness;
    juce::MemoryBlock state;
    if (stateFile != juce::File())
    {
        const auto xml = juce::parseXML (stateFile);
        if (xml == nullptr || ! xml->hasTagName ("PARAMETERS"))
            return failWith (stateFile.getFullPathName() + " holds no \"PARAMETERS\" state");
        state = WindowHarness::hostStateFromFullState (*xml);
    }
    // No --state, or an empty converted state, passes nullptr so the plug-in loads as a fresh
    // instance.
    if (! harness.load (state.isEmpty() ? nullptr : &state))
        return failWith (harness.lastError());

    for (const auto& setting : settings)
        if (! harness.setFromText (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                   setting.fromFirstOccurrenceOf ("=", false, false).trim()))
            return failWith (harness.lastError());

    // The host hands its changes to the processor with the next blocks.
    const auto blocks = harness.audio().blocksProcessed();
    // Needs more than four further blocks: from 10 processed, it waits until 15.
    if (! harness.waitUntil ([&] { return harness.audio().blocksProcessed() > blocks + 4; }))
        return failWith ("the audio thread stopped");

    if (! harness.openEditor())
        return failWith (harness.lastError());
    // When capture fails without setting an error, the message names the output file instead.
    if (! out.getParentDirectory().createDirectory() || ! harness.captureEditor (out))
        return failWith (harness.lastError().isNotEmpty() ? harness.lastError() : "cannot write " + out.getFullPathName());

    std::cout << out.getFullPathName() << ": " << harness.editorSize().getWidth() << " x "
              << harness.editorSize().getHeight() << std::endl;
    return 0;
}
} // namespace sorvanel_host
