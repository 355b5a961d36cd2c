/*
 * Gives the fuzz targets a one-time setup and checks that abort the process when a processor's
 * state breaks a rule. Setup makes a temporary folder, points HOME at it, clears XDG_CONFIG_HOME,
 * registers the folder's removal at exit and creates a JUCE GUI initialiser that lives as long as
 * the process. The checks read captureFullState: checkInvariants tests the tree's shape and
 * values, checkEquivalent compares two trees, and checkRoundTrip saves, restores into fresh
 * processors and compares bytes. Every failure goes through fail, which prints to stderr and
 * aborts, so a fuzzer records the input as a finding.
 */
#include "FuzzSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzsupport
{
namespace
{
std::string homeFolder;

// Kept for the life of the process (reachable, so not a leak).
juce::ScopedJuceInitialiser_GUI* messageSystem = nullptr;

void removeHome()
{
    // Skipped while no folder has been made.
    if (! homeFolder.empty())
        juce::File (homeFolder).deleteRecursively();
}

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz invariant violated: %s\n", what);
    // Aborting rather than exiting makes the fuzzer treat it as a crash; atexit handlers such as
    // removeHome do not run on abort.
    std::abort();
}
} // namespace

void initialise()
{
    // Later calls return at once, so several targets can call it without making a second folder or
    // initialiser.
    static bool done = false;
    if (done)
        return;
    done = true;

    // mkdtemp replaces the six X characters in place, so pattern afterwards holds the created
    // folder's path.
    char pattern[] = "/tmp/sorvanel-fuzz-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        fail ("mkdtemp");
    homeFolder = pattern;
    ::setenv ("HOME", pattern, 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    // Registered only after homeFolder holds the path, so the handler has something to delete.
    std::atexit (removeHome);

    messageSystem = new juce::ScopedJuceInitialiser_GUI();
}

void checkInvariants (SorvanelAudioProcessor& processor)
{
    const auto state = processor.captureFullState();
    // The root must be PARAMETERS with exactly kNumParameters children, and the loop below then
    // checks each child's type, value and id.
    if (! state.hasType ("PARAMETERS") || state.getNumChildren() != kNumParameters)
        fail ("parameter children");

    for (const auto& child : state)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value"))
            fail ("parameter child without value");
        if (! std::isfinite (static_cast<double> (child["value"])))
            fail ("non-finite parameter value");
        if (processor.parameters.getParameter (child["id"].toString()) == nullptr)
            fail ("unknown parameter child");
    }

    if (! std::isfinite (processor.savedWindowWidth.load()) || ! std::isfinite (processor.savedWindowHeight.load()))
        fail ("non-finite window size");
    if (processor.getCurrentPresetName().isEmpty())
        fail ("empty preset name");
}

namespace
{
juce::MemoryBlock save (SorvanelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void expectSameBytes (const juce::MemoryBlock& first, const juce::MemoryBlock& second, const char* what)
{
    if (first == second)
        return;

    const std::string a (static_cast<const char*> (first.getData()), first.getSize());
    const std::string b (static_cast<const char*> (second.getData()), second.getSize());
    // The scan starts at byte 8 and stops at the first differing byte or at the end of the shorter
    // save.
    size_t i = 8; // past the mark and the count
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Shows up to 80 bytes before the difference and 80 after, e.g. a difference at byte 200
    // prints bytes 120 to 279.
    const auto from = i > 80 ? i - 80 : 0;
    std::fprintf (stderr, "saves differ at byte %zu of %zu/%zu\nfirst:  %s\nsecond: %s\n", i, a.size(), b.size(),
                  a.substr (from, 160).c_str(), b.substr (from, 160).c_str());
    fail (what);
}

// The state without the remembered width and height when no size is
// remembered: a restore then keeps the instance's own.
juce::MemoryBlock comparableSave (SorvanelAudioProcessor& p)
{
    auto state = p.captureFullState();
    // When this flag is false, a restore keeps the instance's own width and height, so they would
    // differ for no real reason.
    if (! static_cast<bool> (state["uiSavedWindowSizeSet"]))
    {
        state.removeProperty ("uiSavedWindowWidth", nullptr);
        state.removeProperty ("uiSavedWindowHeight", nullptr);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    return block;
}
} // namespace

void checkEquivalent (const juce::ValueTree& expectedState, const juce::ValueTree& actualState, const char* what)
{
    // While no size is remembered, an apply keeps the instance's width and
    // height, so they are not compared.
    auto withoutUnsetSize = [] (const juce::ValueTree& state) {
        auto copy = state.createCopy();
        if (! static_cast<bool> (copy["uiSavedWindowSizeSet"]))
        {
            copy.removeProperty ("uiSavedWindowWidth", nullptr);
            copy.removeProperty ("uiSavedWindowHeight", nullptr);
        }
        return copy;
    };
    const auto expected = withoutUnsetSize (expectedState);
    const auto actual = withoutUnsetSize (actualState);

    if (expected.isEquivalentTo (actual))
        return;

    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    const auto a = expected.createXml()->toString (format).toStdString();
    const auto b = actual.createXml()->toString (format).toStdString();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const auto from = i > 80 ? i - 80 : 0;
    std::fprintf (stderr, "states differ at %zu\nexpected: %s\nactual:   %s\n", i, a.substr (from, 160).c_str(),
                  b.substr (from, 160).c_str());
    fail (what);
}

void checkRoundTrip (SorvanelAudioProcessor& processor)
{
    // A fresh instance restores everything the chunk carries.
    const auto first = save (processor);
    SorvanelAudioProcessor fresh;
    fresh.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    // Whole states are compared here instead of the raw chunk, since the fresh instance may keep
    // its own window size.
    expectSameBytes (comparableSave (processor), comparableSave (fresh), "restore into a fresh instance differs");

    // And from then on a save after a restore is byte-identical.
    const auto second = save (fresh);
    SorvanelAudioProcessor another;
    another.setStateInformation (second.getData(), static_cast<int> (second.getSize()));
    // From the second save on, the raw bytes themselves must match, with no properties removed.
    expectSameBytes (second, save (another), "save after restore differs");
}
} // namespace fuzzsupport
