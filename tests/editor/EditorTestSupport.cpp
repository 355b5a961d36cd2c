#include "EditorTestSupport.h"

#include "state/StateTestHelpers.h"

#include <X11/Xlib.h>

namespace juce
{
// JUCE's own one-message dispatch (Linux and Windows); the shared code is
// built without modal loops, so the tests pump with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// JUCE installs no X error handler outside a standalone application, and a
// bare Xvfb lacks the window-manager atoms JUCE asks for when it opens a
// window (a pop-up menu); Xlib's default handler would end the process.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

class EditorTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler (ignoreXError);
        // The same face on every machine, so painted pixels compare.
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorTestEnvironment);
} // namespace

namespace editortest
{
bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void deliverPostedCalls()
{
    // Messages run in order, so one posted now runs after those already waiting.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    ASSERT_TRUE (waitUntil ([delivered] { return *delivered; }));
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                             juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1,
                             position != downPosition);
}

void pressKnob (juce::Slider& knob)
{
    const auto centre = knob.getLocalBounds().toFloat().getCentre();
    knob.mouseDown (mouseEvent (knob, centre, centre));
}

void moveKnob (juce::Slider& knob, float upPixels)
{
    const auto centre = knob.getLocalBounds().toFloat().getCentre();
    knob.mouseDrag (mouseEvent (knob, centre.translated (0.0f, -upPixels), centre));
}

void dragKnob (juce::Slider& knob, float upPixels)
{
    pressKnob (knob);
    moveKnob (knob, upPixels);
    const auto centre = knob.getLocalBounds().toFloat().getCentre();
    knob.mouseUp (mouseEvent (knob, centre.translated (0.0f, -upPixels), centre, {}));
}

void clearUserData() { statetest::clearUserData(); }

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("KelbrinAudio/Sorvanel/version_1.1.1/Sorvanel.settings");
}

bool isAnyMenuOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

void EditorTest::SetUp()
{
    clearUserData();
    processor = std::make_unique<SorvanelAudioProcessor>();
}

void EditorTest::TearDown()
{
    juce::PopupMenu::dismissAllActiveMenus();
    closeEditor();
    waitUntil ([] { return ! isAnyMenuOpen(); }, 2000);
    focusHolder.reset();
    processor.reset();
    clearUserData();
}

bool EditorTest::holdKeyboardFocus()
{
    if (focusHolder == nullptr)
    {
        focusHolder = std::make_unique<juce::Component>();
        focusHolder->setWantsKeyboardFocus (true);
        // In a corner, away from where the menus open.
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        focusHolder->setBounds (area.getRight() - 40, area.getBottom() - 40, 40, 40);
        focusHolder->addToDesktop (0);
        focusHolder->setVisible (true);
    }

    // The window is mapped a moment after it is shown, and only a mapped one
    // can take the focus; a menu checks that the process is in front.
    return waitUntil ([this]
    {
        auto* peer = focusHolder->getPeer();
        if (peer == nullptr || ! focusHolder->isShowing())
            return false;
        // Straight to the window: JUCE may still count a component as focused
        // after X took the focus away, and would then not ask again.
        if (! peer->isFocused())
            peer->grabFocus();
        return peer->isFocused() && juce::Process::isForegroundProcess();
    });
}

SorvanelAudioProcessorEditor& EditorTest::openEditor()
{
    editor.reset (dynamic_cast<SorvanelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    if (editor == nullptr)
        throw std::runtime_error ("the processor made no SorvanelAudioProcessorEditor");
    return *editor;
}

void EditorTest::closeEditor() { editor.reset(); }

SorvanelGUI& OpenPanelTest::panel()
{
    if (editor == nullptr)
        openEditor().setSize (1087, 697);
    return editor->getMainPanel();
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::String describeDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes " + a.getBounds().toString() + " and " + b.getBounds().toString();
    int count = 0;
    juce::String first;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && count++ == 0)
                first = "(" + juce::String (x) + ", " + juce::String (y) + ") " + a.getPixelAt (x, y).toDisplayString (false)
                        + " and " + b.getPixelAt (x, y).toDisplayString (false);
    return juce::String (count) + " pixels differ, first at " + first;
}

WindowContent::WindowContent (juce::Component& content) : inner (content)
{
    addAndMakeVisible (inner);
    setSize (inner.getWidth(), inner.getHeight());
}

WindowContent::~WindowContent() { removeChildComponent (&inner); }

void WindowContent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void WindowContent::childBoundsChanged (juce::Component*) { setSize (inner.getWidth(), inner.getHeight()); }

juce::Image WindowContent::frame (float scale) { return createComponentSnapshot (getLocalBounds(), true, scale); }
} // namespace editortest
