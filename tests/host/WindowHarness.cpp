/*
 * Hosts one plug-in instance with its editor in a real window, and gives tests ways to read
 * parameters, count edit gestures, save or build state and capture the screen. load creates the
 * instance, sets a stereo layout, attaches a GestureRecorder, restores optional state, prepares
 * the instance and starts an audio thread, then waits for processed blocks. unload tears these
 * down in reverse order, editor first. Every wait pumps the JUCE message loop in short slices, so
 * condition checks, editor drawing and tool runs all progress on this thread. Failures go through
 * fail, which stores the message in error and returns false.
 */
#include "WindowHarness.h"

#include "ToolProcess.h"
#include "support/ExpectedParameterLayout.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace sorvanel_host
{
//==============================================================================
// Counts the host's change gestures per parameter index. The host's edit
// callbacks may come from any thread, so it locks.
class WindowHarness::GestureRecorder : public juce::AudioProcessorListener
{
public:
    // Returns the number of gesture begins recorded for this host parameter index, or 0 for an
    // index never seen. The lock pairs with the writers, which may run on other threads.
    int begun (int index) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto it = begins.find (index);
        return it != begins.end() ? it->second : 0;
    }

    // Same as begun, for gesture ends; tests compare the two to check that every begin was closed.
    int ended (int index) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto it = ends.find (index);
        return it != ends.end() ? it->second : 0;
    }

private:
    // Value changes and general changes are ignored; only gesture begins and ends are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // operator[] inserts a zero count the first time an index appears, so the first begin
        // yields 1.
        ++begins[index];
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++ends[index];
    }

    // Mutable so the const readers can lock it.
    mutable std::mutex mutex;
    std::map<int, int> begins, ends;
};

//==============================================================================
WindowHarness::WindowHarness (juce::Point<int> topLeft) : windowTopLeft (topLeft), xdo ([] { pump (5); }) {}

// Runs the same teardown as unload, so the editor closes and the audio thread stops before the
// instance goes.
WindowHarness::~WindowHarness() { unload(); }

bool WindowHarness::fail (const juce::String& message)
{
    error = message;
    return false;
}

bool WindowHarness::load (const juce::MemoryBlock* state)
{
    // Any previous instance is torn down first, so load can be called again to get a fresh one.
    unload();

    juce::String loadError;
    hosted = HostedPlugin::load (kSampleRate, kBlockSize, loadError);
    if (hosted == nullptr)
        return fail ("could not load " + bundlePath() + ": " + loadError);

    if (! hosted->setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()))
        return fail ("the plug-in refused a stereo layout");

    // A new recorder is made for each load, so counts start at zero. It is attached before state
    // is restored and audio starts, so every gesture from then on is seen.
    gestures = std::make_unique<GestureRecorder>();
    hosted->get().addListener (gestures.get());

    // State is restored before prepare, so processing starts on the restored values.
    if (state != nullptr)
        hosted->restoreState (*state);

    hosted->prepare (kSampleRate, kBlockSize);
    audioThread = std::make_unique<HostAudioThread> (*hosted, kSampleRate, kBlockSize);
    audioThread->start();

    // Needing more than two blocks shows that process calls actually return in a loop, not just
    // that the thread started.
    if (! waitUntil ([this] { return audioThread->blocksProcessed() > 2; }))
        return fail ("the audio thread processed no blocks");
    return true;
}

void WindowHarness::unload()
{
    // Order matters: the editor goes while the instance still exists, the audio thread stops
    // before the instance it processes is released, and the listener is removed before the
    // processor is destroyed.
    closeEditor();
    if (audioThread != nullptr)
        audioThread->stop();
    audioThread.reset();
    // Skipped when load failed before the recorder existed, e.g. after a refused layout.
    if (hosted != nullptr && gestures != nullptr)
        hosted->get().removeListener (gestures.get());
    hosted.reset();
    gestures.reset();
}

//==============================================================================
bool WindowHarness::openEditor()
{
    if (hosted == nullptr)
        return fail ("no plug-in loaded");
    // Opening while already open succeeds without doing anything.
    if (window != nullptr)
        return true;

    // The editor is held by a unique_ptr until HostWindow takes it; with no editor, the instance
    // stays loaded but openEditor fails.
    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted->get().createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in gave no editor");

    window = std::make_unique<HostWindow> (std::move (editor), windowTopLeft);

    // Success needs two waits: first the plug-in's X window is viewable at the editor's size, then
    // the screen shows a stable, non-flat picture, which is thrown away here.
    if (! waitUntil ([this] { return isPluginWindowShown(); }))
        return fail ("the plug-in's window was not mapped within " + juce::String (kDefaultTimeoutMs) + " ms");
    juce::Image ignored;
    return waitUntilDrawn (ignored);
}

void WindowHarness::closeEditor()
{
    if (window == nullptr)
        return;

    // JUCE 7's XEmbed host posts calls to itself (after the plug-in's window
    // was resized) that it does not cancel when it is deleted. Closing from a
    // posted call of our own lets every earlier one run first.
    bool closed = false;
    // The pointer is released into the lambda, so window is null at once and isEditorOpen reports
    // closed before the deletion has run. waitUntil then pumps until the posted call has deleted
    // the window.
    juce::MessageManager::callAsync ([w = window.release(), &closed]
    {
        delete w;
        closed = true;
    });
    waitUntil ([&closed] { return closed; });
}

juce::Rectangle<int> WindowHarness::editorSize()
{
    // While closed this is an empty rectangle, 0 by 0 at the origin.
    return window != nullptr ? window->editor().getLocalBounds() : juce::Rectangle<int>();
}

juce::Point<int> WindowHarness::toScreen (juce::Point<float> p) const
{
    // Rounds each coordinate and adds the window's corner: with the default (60, 40), editor point
    // (10.4, 20.6) becomes screen (70, 61).
    return windowTopLeft + juce::Point<int> (juce::roundToInt (p.x), juce::roundToInt (p.y));
}

juce::Rectangle<int> WindowHarness::toScreen (juce::Rectangle<float> area) const
{
    // Takes the smallest integer rectangle that contains the area, so fractional edges widen it:
    // (10.5, 20.5, 5, 5) becomes (10, 20, 6, 6), then (70, 60, 6, 6) with the default corner.
    return area.getSmallestIntegerContainer() + windowTopLeft;
}

// The plug-in draws into its own X window, the innermost one in the host's
// window at the editor's size (the host's XEmbed socket holds it). It is
// there to be clicked once X reports it viewable.
bool WindowHarness::isPluginWindowShown()
{
    // A zero native handle means the host's window has no X window yet.
    if (window == nullptr || window->nativeWindow() == 0)
        return false;

#if JUCE_WINDOWS
    // Under Wine the plug-in's child window draws into the X window of the
    // host's: that one must be viewable at the editor's size.
    juce::String info, ignored;
    const auto size = editorSize();
    // The trailing newline keeps a width of 400 from matching a reported 4000.
    return runTool ({ "xwininfo", "-id", juce::String (window->nativeWindow()) }, info, ignored, {})
        && info.contains ("Map State: IsViewable")
        && info.contains ("Width: " + juce::String (size.getWidth()) + "\n")
        && info.contains ("Height: " + juce::String (size.getHeight()) + "\n");
#else
    juce::String tree, info, ignored;
    if (! runTool ({ "xwininfo", "-tree", "-id", juce::String (window->nativeWindow()) }, tree, ignored, {}))
        return false;

    // Child lines read "   0x200003 (has no name): ()  428x400+0+0  +60+40",
    // indented by depth.
    const auto wanted = juce::String (editorSize().getWidth()) + "x" + juce::String (editorSize().getHeight()) + "+";
    // Holds the ID of the deepest matching window so far. depth starts at -1 so a line at indent 0
    // can still qualify.
    juce::String innermost;
    int depth = -1;
    for (const auto& line : juce::StringArray::fromLines (tree))
    {
        const auto text = line.trimStart();
        // Indent is the number of leading characters trimmed; deeper lines in the tree are more
        // deeply nested windows.
        const auto indent = line.length() - text.length();
        const auto tokens = juce::StringArray::fromTokens (text, false);
        // The trailing "+" in wanted keeps "428x400+" from matching a token such as "428x4000+".
        const auto atEditorSize = std::any_of (tokens.begin(), tokens.end(),
                                               [&] (const juce::String& t) { return t.startsWith (wanted); });
        // A window line at the editor's size replaces the current pick only if it is strictly
        // deeper. For example, lines at indent 3 and then 6, both at 428x400, pick the indent-6
        // window; at equal depth the first one stays.
        if (text.startsWith ("0x") && atEditorSize && indent > depth)
        {
            innermost = text.upToFirstOccurrenceOf (" ", false, false);
            depth = indent;
        }
    }
    // No window at the editor's size yet, e.g. before the socket was resized, counts as not shown.
    if (innermost.isEmpty())
        return false;

    // A second query on that window alone reports its own map state.
    return runTool ({ "xwininfo", "-id", innermost }, info, ignored, {}) && info.contains ("Map State: IsViewable");
#endif
}

//==============================================================================
bool WindowHarness::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // After the deadline the condition gets one last check, so a change made during the final
        // pump still counts.
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();
        // Short slices let the messages, timers and posted calls of host and plug-in run between
        // checks.
        pump (10);
    }
    return true;
}

void WindowHarness::pump (int milliseconds)
{
    // Static, so the tool runners' waiting callbacks can pump without an instance.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

//==============================================================================
juce::AudioProcessorParameter* WindowHarness::parameter (const juce::String& idOrName)
{
    if (hosted == nullptr)
        return nullptr;

    // The name is first turned into the ID the host knows it by and matched against each
    // parameter's host ID. Only if none matches is it looked up by display name, so both "mix" and
    // "Mix" resolve.
    const auto hostID = juce::String (expectedlayout::expectedHostParameterID (idOrName));
    for (auto* p : hosted->parameters())
        if (auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withID->getParameterID() == hostID)
                return p;

    return hosted->parameterNamed (idOrName);
}

float WindowHarness::normalisedValue (const juce::String& idOrName)
{
    auto* p = parameter (idOrName);
    // -1 lies outside the normalised range 0 to 1, so a missing parameter cannot pass for a value.
    return p != nullptr ? p->getValue() : -1.0f;
}

juce::String WindowHarness::valueText (const juce::String& idOrName)
{
    auto* p = parameter (idOrName);
    // A missing parameter yields text naming it, so a comparison with a real value text fails with
    // a readable message.
    return p != nullptr ? p->getCurrentValueAsText() : juce::String ("(no parameter " + idOrName + ")");
}

int WindowHarness::gesturesBegun (const juce::String& idOrName)
{
    auto* p = parameter (idOrName);
    // Counts are keyed by parameter index, the index the listener callbacks receive. The result is
    // 0 when no parameter matches or nothing is loaded.
    return p != nullptr && gestures != nullptr ? gestures->begun (p->getParameterIndex()) : 0;
}

int WindowHarness::gesturesEnded (const juce::String& idOrName)
{
    auto* p = parameter (idOrName);
    return p != nullptr && gestures != nullptr ? gestures->ended (p->getParameterIndex()) : 0;
}

bool WindowHarness::setFromText (const juce::String& idOrName, const juce::String& text)
{
    auto* p = parameter (idOrName);
    if (p == nullptr)
        return fail ("no parameter " + idOrName);
    // The parameter parses the text into a normalised value itself, and the host is notified as
    // with automation.
    p->setValueNotifyingHost (p->getValueForText (text));
    return true;
}

//==============================================================================
juce::MemoryBlock WindowHarness::saveState()
{
    // Returns an empty block when nothing is loaded.
    return hosted != nullptr ? hosted->saveState() : juce::MemoryBlock();
}

juce::MemoryBlock WindowHarness::hostStateFromFullState (const juce::XmlElement& fullState)
{
    // The plug-in's chunk: "VC2!", the text's length (32-bit little-endian),
    // the single-line XML text, a zero byte.
    const auto text = fullState.toString (juce::XmlElement::TextFormat().singleLine());
    // The length counts UTF-8 bytes, not characters. For example, text "<A/>" gives length 4 and a
    // chunk of 4 + 4 + 4 + 1 = 13 bytes.
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    juce::MemoryOutputStream chunk;
    chunk.write ("VC2!", 4);
    // JUCE's OutputStream writes ints little-endian, as the chunk needs.
    chunk.writeInt ((int) length);
    chunk.write (text.toRawUTF8(), length);
    // The terminating zero follows the text and is not counted in the length.
    chunk.writeByte (0);

    // JUCE's VST3 host keeps the module's component state as base64 in its
    // own XML.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (chunk.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock result;
    // Wraps the XML in JUCE's binary form, so the result can be passed to load as its state.
    juce::AudioProcessor::copyXmlToBinary (hostState, result);
    return result;
}

//==============================================================================
bool WindowHarness::sameImage (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes, including an invalid one against a valid one, never compare
    // equal.
    if (a.getBounds() != b.getBounds())
        return false;
    // The comparison is exact: a single differing pixel colour makes the images differ.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;
    return true;
}

// Drawn: not one flat colour (the bare window), and the same in two looks a
// few of the plug-in's frames apart.
bool WindowHarness::waitUntilDrawn (juce::Image& picture)
{
    const auto area = window->getScreenBounds();
    // An image is flat when every pixel equals the top-left one, as the bare window looks before
    // the plug-in paints.
    auto flat = [] (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto first = data.getPixelColour (0, 0);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (data.getPixelColour (x, y) != first)
                    return false;
        return true;
    };
    auto last = screenImage (area);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kDefaultTimeoutMs;
    // Each round pumps 100 ms and then captures again. Success needs two captures in a row that
    // are equal and not flat, so a half-painted or animating picture keeps the loop going until
    // the deadline.
    while (juce::Time::getMillisecondCounter() <= deadline)
    {
        pump (100);
        auto now = screenImage (area);
        if (now.isValid() && sameImage (now, last) && ! flat (now))
        {
            picture = now;
            return true;
        }
        // Even an invalid capture becomes the base. Because sizes then differ, two good captures
        // in a row are needed after a failure.
        last = now;
    }
    return fail ("the editor was not drawn, or kept changing, for " + juce::String (kDefaultTimeoutMs) + " ms");
}

bool WindowHarness::captureEditor (const juce::File& png)
{
    if (window == nullptr)
        return fail ("no editor open");

    juce::Image picture;
    if (! waitUntilDrawn (picture))
        return false;

    // The old file is removed first because JUCE's FileOutputStream appends to an existing file.
    png.deleteFile();
    juce::FileOutputStream out (png);
    juce::PNGImageFormat format;
    if (! out.openedOk() || ! format.writeImageToStream (picture, out))
        return fail ("cannot write " + png.getFullPathName());
    return true;
}

juce::Image WindowHarness::screenImage (juce::Rectangle<int> screenArea)
{
    // The temporary file is deleted when png leaves scope, after the image has been loaded into
    // memory.
    juce::TemporaryFile png (".png");
    if (! captureScreenArea (screenArea, png.getFile()))
        return {};
    return juce::ImageFileFormat::loadFrom (png.getFile());
}

bool WindowHarness::captureScreenArea (juce::Rectangle<int> area, const juce::File& png)
{
    // Builds geometry in the form WxH+X+Y: area (60, 40, 1087, 697) becomes "1087x697+60+40".
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                    + juce::String (area.getX()) + "+" + juce::String (area.getY());
    juce::String output;
    // Grabs the root window and crops it. +repage drops the crop offset so the image starts at (0,
    // 0). Tool errors land in error, and the message loop is pumped in 5 ms slices while the tool
    // runs.
    return runTool ({ "import", "-silent", "-window", "root", "-crop", crop, "+repage", png.getFullPathName() },
                    output, error, [] { pump (5); });
}
} // namespace sorvanel_host
