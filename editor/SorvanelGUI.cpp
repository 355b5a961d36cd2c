/*
 * Builds the main panel's controls: seven global knobs bound to processor parameters through
 * attachments, eight voice knobs with fixed ranges whose changes go to voiceKnobChanged, a power
 * button, the copy buttons and the stage view. Each knob drag opens and closes one undo
 * transaction in the processor, and knobInGesture records the dragged knob so that teardown can
 * close a gesture left open. A timer refreshes the voice panel, enables buttons from the power
 * state and the copy count, and hides value text while power is off. Keys reaching the panel go to
 * an open value box before any copy shortcut is handled.
 */
#include "editor/SorvanelGUI.h"

#include "editor/KnobValueTexts.h"
#include "editor/StageView.h"

#include "SorvanelResources.h"

namespace
{
// About thirty refreshes a second.
constexpr int kTimerPeriodMs = 33;
constexpr int kInitialTextBoxWidth = 68;
constexpr int kInitialTextBoxHeight = 20;
const juce::Colour kValueTextColour { 0xe1cde4f2 };

// The voice knobs' ranges by knob number; the global knobs take theirs from
// their parameters through the attachments.
struct VoiceKnobRange
{
    // A skewMidPoint of 0 leaves the knob linear; a positive value is placed at the knob's middle
    // position.
    double minimum, maximum, interval, skewMidPoint;
};

// Indexed by voice knob number, so its order must match getVoiceKnobs.
constexpr VoiceKnobRange kVoiceKnobRanges[] = {
    { -48.0, 12.0, 0.01, 0.0 },    // LEVEL, dB
    { -12.0, 12.0, 1.0, 0.0 },     // NOTE, semitones
    { -50.0, 50.0, 0.01, 0.0 },    // PITCH, cents
    { 0.0, 80.0, 0.01, 0.0 },      // DELAY, ms
    { -100.0, 100.0, 0.01, 0.0 },  // PAN, %
    { 0.0, 100.0, 0.01, 0.0 },     // DISTANCE, %
    { 20.0, 20000.0, 0.01, 1000.0 }, // HPF, Hz
    { 20.0, 20000.0, 0.01, 1000.0 }, // LPF, Hz
};

// Matched by index to getGlobalKnobs: spread, depth, timing, humanize, dry level, mix, output.
constexpr const char* kGlobalKnobSuffixes[] = { "%", " m", " ms", "%", " dB", "%", " dB" };
} // namespace

std::unique_ptr<juce::Drawable> createLogoDrawable()
{
    // Returns null if the embedded data cannot be parsed as an image.
    return juce::Drawable::createFromImageData (SorvanelResources::logo_svg, static_cast<size_t> (SorvanelResources::logo_svgSize));
}

//==============================================================================
SorvanelGUI::SorvanelGUI (SorvanelAudioProcessor& processor) : audioProcessor (processor)
{
    setWantsKeyboardFocus (true);
    // The background covers the whole panel.
    setOpaque (true);

    for (auto* knob : getAllKnobs())
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, kInitialTextBoxWidth, kInitialTextBoxHeight);
        // The look-and-feel is a member of the panel, so the destructor detaches it from every
        // knob before the members are destroyed.
        knob->setLookAndFeel (&rotaryLookAndFeel);
        knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        knob->setColour (juce::Slider::textBoxTextColourId, kValueTextColour);
        addAndMakeVisible (*knob);

        // Captures the knob, so endOpenKnobGesture can tell which parameter's gesture is still
        // open.
        knob->onDragStart = [this, knob]
        {
            knobInGesture = knob;
            onKnobDragStarted();
        };
        knob->onDragEnd = [this]
        {
            // The transaction is closed before knobInGesture is cleared.
            onKnobDragEnded();
            knobInGesture = nullptr;
        };
    }

    setGlobalKnobTextForms();
    setVoiceKnobTextForms();

    const auto voiceKnobs = getVoiceKnobs();
    // k indexes both the knob array and kVoiceKnobRanges; for example k = 6 is HPF, 20 Hz to 20
    // kHz with 1 kHz at the knob's middle.
    for (size_t k = 0; k < voiceKnobs.size(); ++k)
    {
        const auto& range = kVoiceKnobRanges[k];
        voiceKnobs[k]->setRange (range.minimum, range.maximum, range.interval);
        if (range.skewMidPoint > 0.0)
            voiceKnobs[k]->setSkewFactorFromMidPoint (range.skewMidPoint);
    }

    powerButton.setButtonText ({});
    powerButton.setClickingTogglesState (true);
    powerButton.setLookAndFeel (&powerButtonLookAndFeel);
    addAndMakeVisible (powerButton);

    addCopyButton.setButtonText ("+ Add Copy");
    deleteButton.setButtonText ("Delete");
    muteButton.setButtonText ("M");
    soloButton.setButtonText ("S");
    muteButton.setClickingTogglesState (true);
    soloButton.setClickingTogglesState (true);
    for (auto* button : { &addCopyButton, &deleteButton, &muteButton, &soloButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        addAndMakeVisible (*button);
    }

    stageView = std::make_unique<StageView> (*this);
    addAndMakeVisible (*stageView);

    const auto globalKnobs = getGlobalKnobs();
    // Index i pairs each global knob with globalKnobParameterIDs[i], so the two lists must keep
    // the same order; the attachment supplies the knob's range from its parameter.
    for (size_t i = 0; i < globalKnobs.size(); ++i)
        globalKnobAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            audioProcessor.parameters, globalKnobParameterIDs[i], *globalKnobs[i]);
    // Binds the power button to the "power" parameter, so toggling it changes the parameter.
    powerAttachment = createPowerAttachment();
    // The parameters' own readers take a typed "nan" for a number.
    for (auto* knob : globalKnobs)
        keepTypedValuesFinite (*knob);

    addCopyButton.onClick = [this] { addCopy (std::nullopt); };
    deleteButton.onClick = [this] { deleteSelectedCopies(); };
    for (size_t k = 0; k < voiceKnobs.size(); ++k)
        voiceKnobs[k]->onValueChange = [this, k] { voiceKnobChanged (static_cast<int> (k)); };
    muteButton.onClick = [this] { onMuteButtonClicked(); };
    soloButton.onClick = [this] { onSoloButtonClicked(); };

    logo = createLogoDrawable();

    startTimer (kTimerPeriodMs);

    // The first refresh runs here rather than waiting for a timer tick.
    pruneSelection();
    refreshVoicePanel();
    showMainControls();
}

SorvanelGUI::~SorvanelGUI()
{
    // Runs before the look-and-feels are detached and clears the drag callbacks, so no gesture can
    // start while the panel is torn down.
    endOpenKnobGesture();

    for (auto* knob : getAllKnobs())
        knob->setLookAndFeel (nullptr);
    powerButton.setLookAndFeel (nullptr);
    for (auto* button : { &addCopyButton, &deleteButton, &muteButton, &soloButton })
        button->setLookAndFeel (nullptr);
}

// A panel closed in the middle of a knob drag (the host shut the window, or
// the plug-in was removed) ends what the drag began, so the next gesture is
// an undo step of its own and the host sees the gesture end.
void SorvanelGUI::endOpenKnobGesture()
{
    for (auto* knob : getAllKnobs())
    {
        // Cleared first, so a drag end that arrives later cannot close the transaction a second
        // time.
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
    }

    if (knobInGesture == nullptr)
        return;

    // Only a global knob has a parameter here; for a voice knob the loop matches nothing, and only
    // the transaction below is closed.
    const auto globalKnobs = getGlobalKnobs();
    for (size_t i = 0; i < globalKnobs.size(); ++i)
        if (globalKnobs[i] == knobInGesture)
            if (auto* parameter = audioProcessor.parameters.getParameter (globalKnobParameterIDs[i]))
                parameter->endChangeGesture();

    knobInGesture = nullptr;
    // Closes the undo transaction that the drag start opened.
    onKnobDragEnded();
}

void SorvanelGUI::onKnobDragStarted() { audioProcessor.beginUndoTransaction ("Edit Sorvanel"); }

void SorvanelGUI::onKnobDragEnded() { audioProcessor.endUndoTransaction(); }

std::array<KnobSlider*, SorvanelGUI::numGlobalKnobs> SorvanelGUI::getGlobalKnobs() noexcept
{
    // Same order as kGlobalKnobSuffixes and globalKnobParameterIDs.
    return { &spreadKnob, &depthKnob, &timingKnob, &humanizeKnob, &dryLevelKnob, &mixKnob, &outputKnob };
}

std::array<KnobSlider*, SorvanelGUI::numVoiceKnobs> SorvanelGUI::getVoiceKnobs() noexcept
{
    return { &levelKnob, &noteKnob, &pitchKnob, &delayKnob, &panKnob, &distanceKnob, &hpfKnob, &lpfKnob };
}

std::array<KnobSlider*, SorvanelGUI::numGlobalKnobs + SorvanelGUI::numVoiceKnobs> SorvanelGUI::getAllKnobs() noexcept
{
    // The global knobs followed by the voice knobs, each group in the same order as its own
    // getter.
    return { &spreadKnob, &depthKnob, &timingKnob, &humanizeKnob, &dryLevelKnob, &mixKnob, &outputKnob,
             &levelKnob, &noteKnob, &pitchKnob, &delayKnob, &panKnob, &distanceKnob, &hpfKnob, &lpfKnob };
}

juce::TextEditor* SorvanelGUI::getOpenValueBoxEditor() noexcept
{
    // Returns the editor of the first knob whose value box is open, or null when no box is open.
    for (auto* knob : getAllKnobs())
        if (auto* box = knob->getValueBox())
            if (auto* editor = box->getCurrentTextEditor())
                return editor;
    return nullptr;
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> SorvanelGUI::createPowerAttachment()
{
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.parameters, "power", powerButton);
}

//==============================================================================
bool SorvanelGUI::keyPressed (const juce::KeyPress& key)
{
    // A key that reaches the panel while a value box is open was typed at
    // that box: the box's label, modal while it is open, passes on keys
    // sent to whatever has the focus. It never selects or deletes copies.
    // Where the focus was taken from the box (see the editor's focus
    // watch), the box gets the key and, while this window has the X focus,
    // the focus too.
    if (auto* box = getOpenValueBoxEditor())
    {
        // When the box already has the focus, returning false lets the key travel on as usual.
        if (box->hasKeyboardFocus (false))
            return false;
        if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
            box->grabKeyboardFocus();
        // The key was delivered to the panel, so it is handed to the box directly.
        return box->keyPressed (key);
    }

    // With power off, no shortcut applies and the key is passed on.
    if (! audioProcessor.isPowerOn())
        return false;

    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    // The raw flags must equal Ctrl alone, so Ctrl+Shift+A and Ctrl+Alt+A are not taken.
    if ((code == 'A' || code == 'a') && mods.getRawFlags() == juce::ModifierKeys::ctrlModifier)
    {
        selectAllCopies();
        return true;
    }

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        deleteSelectedCopies();
        return true;
    }

    return false;
}

void SorvanelGUI::timerCallback()
{
    refreshVoicePanel();

    const auto power = audioProcessor.isPowerOn();
    // Add Copy is disabled once the number of active copies reaches engine::kNumCopies.
    addCopyButton.setEnabled (power && audioProcessor.countActiveCopies() < engine::kNumCopies);
    deleteButton.setEnabled (power && ! selectedCopies.isEmpty());

    // With power off, the text keeps its colour but gets zero alpha, so the values vanish without
    // any change to the layout.
    const auto textColour = power ? kValueTextColour : kValueTextColour.withAlpha (static_cast<juce::uint8> (0));
    for (auto* knob : getAllKnobs())
        knob->setColour (juce::Slider::textBoxTextColourId, textColour);

    repaintChanges();
}

void SorvanelGUI::showMainControls()
{
    // Guarded because stageView is held through a pointer.
    if (stageView != nullptr)
    {
        stageView->setVisible (true);
        stageView->setEnabled (true);
    }

    for (auto* button : { &addCopyButton, &deleteButton, &muteButton, &soloButton })
        button->setVisible (true);
    // Brought in front of the stage view, which was added after them and would otherwise sit above
    // them.
    addCopyButton.toFront (false);
    deleteButton.toFront (false);

    dryLevelKnob.setVisible (true);
    for (auto* knob : getVoiceKnobs())
        knob->setVisible (true);
}

//==============================================================================
void SorvanelGUI::setGlobalKnobTextForms()
{
    const auto globalKnobs = getGlobalKnobs();
    // Index i pairs each global knob with kGlobalKnobSuffixes[i].
    for (size_t i = 0; i < globalKnobs.size(); ++i)
        globalKnobs[i]->setTextValueSuffix (kGlobalKnobSuffixes[i]);
}

void SorvanelGUI::setVoiceKnobTextForms()
{
    struct TextForm
    {
        juce::String (*toText) (double);
        double (*fromText) (const juce::String&);
    };

    // In voice knob order: LEVEL, NOTE, PITCH, DELAY, PAN, DISTANCE, HPF, LPF.
    const TextForm forms[] = {
        { formatDecibels, parseDecibels },       { formatNoteValue, parseNoteInterval },
        { formatCents, parseCents },             { formatMilliseconds, parseMilliseconds },
        { formatPercent, parsePercent },         { formatPercent, parsePercent },
        { formatFrequency, parseFrequency },     { formatFrequency, parseFrequency },
    };

    const auto voiceKnobs = getVoiceKnobs();
    // forms[k] must line up with getVoiceKnobs; DISTANCE shares the percent form with PAN, and LPF
    // shares the frequency form with HPF.
    for (size_t k = 0; k < voiceKnobs.size(); ++k)
    {
        voiceKnobs[k]->textFromValueFunction = forms[k].toText;
        voiceKnobs[k]->valueFromTextFunction = forms[k].fromText;
    }
}
