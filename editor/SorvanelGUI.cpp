#include "editor/SorvanelGUI.h"

#include "editor/KnobValueTexts.h"
#include "editor/Rounding.h"
#include "editor/StageView.h"

#include "SorvanelResources.h"

namespace
{
constexpr int kTimerPeriodMs = 33;
constexpr int kInitialTextBoxWidth = 68;
constexpr int kInitialTextBoxHeight = 20;
const juce::Colour kValueTextColour { 0xe1cde4f2 };

// Panel layout, as fractions of the rectangle each step works on.
constexpr float kContentInsetX = 0.03f, kContentInsetY = 0.035f;
constexpr float kHeaderStripHeight = 0.15f;
constexpr float kHeaderInsetX = 0.01f, kHeaderInsetY = 0.08f;
constexpr float kGlobalPanelHeight = 0.3f;
constexpr float kVoicePanelWidth = 0.375f;
constexpr float kStageInsetX = 0.025f, kStageInsetY = 0.08f;
constexpr float kVoicePanelInsetX = 0.01f, kVoicePanelInsetY = 0.04f;
constexpr float kPowerSideOfWidth = 0.075f, kPowerSideOfHeight = 0.74f, kPowerRightGap = 0.018f;
constexpr float kGlobalInnerInsetX = 0.03f, kGlobalInnerInsetY = 0.12f;
constexpr float kGlobalTitleWidth = 0.075f;
constexpr float kGlobalCellInset = 0.1f;
constexpr float kStageButtonsWidth = 0.265f, kStageButtonsGap = 0.042f, kStageButtonsRight = 0.285f;
constexpr float kStageButtonsTop = 0.018f, kStageButtonsHeight = 0.125f;
constexpr float kVoiceButtonsWidth = 0.22f, kVoiceButtonsGap = 0.08f, kVoiceButtonsRight = 0.27f;
constexpr float kVoiceButtonsTop = 0.04f, kVoiceButtonsHeight = 0.1f;
constexpr float kVoiceInnerInsetX = 0.05f, kVoiceInnerInsetY = 0.04f;
constexpr float kVoiceTitleHeight = 0.14f;
constexpr float kVoiceRowGap = 0.05f;
constexpr float kVoiceColumnGap = 0.032f;
constexpr float kVoiceCellInsetX = 0.06f, kVoiceCellInsetY = 0.02f;

// Knob placement in its cell.
constexpr float kKnobSideOfCellHeight = 0.74f;
constexpr float kKnobTop = 0.065f;
constexpr float kKnobValueBoxRoom = 0.2f;
constexpr float kValueBoxWidth = 0.86f, kValueBoxHeight = 0.22f, kValueBoxFont = 0.13f;

// Voice knobs by number, and the column and row each stands in.
enum VoiceKnob { level, note, pitch, delay, pan, distance, hpf, lpf };
constexpr int kVoiceKnobColumn[] = { 0, 0, 1, 1, 2, 3, 2, 3 };
constexpr int kVoiceKnobRow[] = { 0, 1, 1, 0, 0, 0, 1, 1 };

struct VoiceKnobRange
{
    double minimum, maximum, interval, skewMidPoint;
};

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

// What each voice knob edits: the main voice's parameter, or the copies' field.
struct VoiceKnobTarget
{
    const char* mainParameterID;
    const char* copyField;
};

constexpr VoiceKnobTarget kVoiceKnobTargets[] = {
    { "dryLevel", "gain" }, { "mainNote", "note" },         { "mainPitch", "pitch" }, { "mainDelay", "delay" },
    { "mainPan", "pan" },   { "mainDistance", "distance" }, { "mainHpf", "hpf" },     { "mainLpf", "lpf" },
};

float copyFieldValue (const VoiceSettings& s, int knob)
{
    switch (knob)
    {
        case level: return s.gain;
        case note: return static_cast<float> (s.note);
        case pitch: return s.pitch;
        case delay: return s.delay;
        case pan: return s.pan;
        case distance: return s.distance;
        case hpf: return s.hpf;
        case lpf: return s.lpf;
        default: return 0.0f;
    }
}

// A copy added with the button stands further back and plays softer the more copies there are.
constexpr float kAddedDistanceBase = 18.0f, kAddedDistanceStep = 8.0f;
constexpr float kAddedGainBase = -4.0f, kAddedGainStep = -0.7f;
// A clone stands beside its source and a little further back.
constexpr float kClonePanOffset = 8.0f, kCloneDistanceOffset = 4.0f;

juce::PopupMenu::Options menuOptionsAt (juce::Point<int> screenPosition)
{
    return juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });
}

constexpr const char* kGlobalKnobSuffixes[] = { "%", " m", " ms", "%", " dB", "%", " dB" };

// Two buttons side by side near the top right of a panel, as fractions of it.
struct ButtonPairLayout
{
    float width, gap, right, top, height;
};

void placeButtonPair (juce::Rectangle<float> panel, const ButtonPairLayout& layout, juce::Button& first, juce::Button& second)
{
    const auto pairWidth = layout.width * panel.getWidth();
    const auto gap = pairWidth * layout.gap;
    const auto width = (pairWidth - gap) * 0.5f;
    const auto left = panel.getX() + panel.getWidth() - layout.right * panel.getWidth();
    const auto top = panel.getY() + layout.top * panel.getHeight();
    const auto height = layout.height * panel.getHeight();
    first.setBounds (roundedBounds (left, top, width, height));
    second.setBounds (roundedBounds (left + width + gap, top, width, height));
}
} // namespace

std::unique_ptr<juce::Drawable> createLogoDrawable()
{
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
        knob->setLookAndFeel (&rotaryLookAndFeel);
        knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        knob->setColour (juce::Slider::textBoxTextColourId, kValueTextColour);
        addAndMakeVisible (*knob);

        knob->onDragStart = [this, knob]
        {
            knobInGesture = knob;
            onKnobDragStarted();
        };
        knob->onDragEnd = [this]
        {
            onKnobDragEnded();
            knobInGesture = nullptr;
        };
    }

    setGlobalKnobTextForms();
    setVoiceKnobTextForms();

    const auto voiceKnobs = getVoiceKnobs();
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
    for (size_t i = 0; i < globalKnobs.size(); ++i)
        globalKnobAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            audioProcessor.parameters, globalKnobParameterIDs[i], *globalKnobs[i]);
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

    pruneSelection();
    refreshVoicePanel();
    showMainControls();
}

SorvanelGUI::~SorvanelGUI()
{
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
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
    }

    if (knobInGesture == nullptr)
        return;

    const auto globalKnobs = getGlobalKnobs();
    for (size_t i = 0; i < globalKnobs.size(); ++i)
        if (globalKnobs[i] == knobInGesture)
            if (auto* parameter = audioProcessor.parameters.getParameter (globalKnobParameterIDs[i]))
                parameter->endChangeGesture();

    knobInGesture = nullptr;
    onKnobDragEnded();
}

std::array<KnobSlider*, SorvanelGUI::numGlobalKnobs> SorvanelGUI::getGlobalKnobs() noexcept
{
    return { &spreadKnob, &depthKnob, &timingKnob, &humanizeKnob, &dryLevelKnob, &mixKnob, &outputKnob };
}

std::array<KnobSlider*, SorvanelGUI::numVoiceKnobs> SorvanelGUI::getVoiceKnobs() noexcept
{
    return { &levelKnob, &noteKnob, &pitchKnob, &delayKnob, &panKnob, &distanceKnob, &hpfKnob, &lpfKnob };
}

std::array<KnobSlider*, SorvanelGUI::numGlobalKnobs + SorvanelGUI::numVoiceKnobs> SorvanelGUI::getAllKnobs() noexcept
{
    return { &spreadKnob, &depthKnob, &timingKnob, &humanizeKnob, &dryLevelKnob, &mixKnob, &outputKnob,
             &levelKnob, &noteKnob, &pitchKnob, &delayKnob, &panKnob, &distanceKnob, &hpfKnob, &lpfKnob };
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> SorvanelGUI::createPowerAttachment()
{
    return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.parameters, "power", powerButton);
}

//==============================================================================
void SorvanelGUI::resized()
{
    const auto bounds = getLocalBounds().toFloat();
    auto content = bounds.reduced (kContentInsetX * bounds.getWidth(), kContentInsetY * bounds.getHeight());

    headerStripBounds = content.removeFromTop (kHeaderStripHeight * content.getHeight());
    headerBounds = headerStripBounds.reduced (kHeaderInsetX * headerStripBounds.getWidth(), kHeaderInsetY * headerStripBounds.getHeight());
    globalPanelBounds = content.removeFromBottom (kGlobalPanelHeight * content.getHeight());
    const auto voicePanel = content.removeFromRight (kVoicePanelWidth * content.getWidth());
    const auto stagePanel = content;
    stagePanelBounds = stagePanel.reduced (kStageInsetX * stagePanel.getWidth(), kStageInsetY * stagePanel.getHeight());
    voicePanelBounds = voicePanel.reduced (kVoicePanelInsetX * voicePanel.getWidth(), kVoicePanelInsetY * voicePanel.getHeight());

    if (stageView != nullptr)
        stageView->setBounds (roundedBounds (stagePanelBounds));

    {
        const auto& h = headerBounds;
        const auto side = juce::jmin (kPowerSideOfWidth * h.getWidth(), kPowerSideOfHeight * h.getHeight());
        powerButton.setBounds (roundedBounds (h.getX() + h.getWidth() - side - kPowerRightGap * h.getWidth(),
                                              h.getY() + 0.5f * h.getHeight() - 0.5f * side, side, side));
    }

    {
        auto inner = globalPanelBounds.reduced (kGlobalInnerInsetX * globalPanelBounds.getWidth(),
                                                kGlobalInnerInsetY * globalPanelBounds.getHeight());
        globalTitleBounds = inner.removeFromLeft (kGlobalTitleWidth * inner.getWidth());
        const auto cellWidth = inner.getWidth() / static_cast<float> (numGlobalKnobs);
        const auto globalKnobs = getGlobalKnobs();
        for (size_t i = 0; i < globalKnobs.size(); ++i)
        {
            const auto cell = i + 1 < globalKnobs.size() ? inner.removeFromLeft (cellWidth) : inner;
            globalKnobCells[i] = cell.reduced (kGlobalCellInset * cellWidth, 0.0f);
            placeKnob (*globalKnobs[i], globalKnobCells[i]);
        }
    }

    placeButtonPair (stagePanelBounds, { kStageButtonsWidth, kStageButtonsGap, kStageButtonsRight, kStageButtonsTop, kStageButtonsHeight },
                     addCopyButton, deleteButton);
    addCopyButton.toFront (false);
    deleteButton.toFront (false);
    placeButtonPair (voicePanelBounds, { kVoiceButtonsWidth, kVoiceButtonsGap, kVoiceButtonsRight, kVoiceButtonsTop, kVoiceButtonsHeight },
                     muteButton, soloButton);

    {
        const auto& v = voicePanelBounds;
        auto inner = v.reduced (kVoiceInnerInsetX * v.getWidth(), kVoiceInnerInsetY * v.getHeight());
        inner.removeFromTop (kVoiceTitleHeight * v.getHeight());
        const auto rest = inner.getHeight();
        std::array<juce::Rectangle<float>, 2> rows;
        rows[0] = inner.removeFromTop ((rest - kVoiceRowGap * rest) * 0.5f);
        inner.removeFromTop (kVoiceRowGap * rest);
        rows[1] = inner;

        const auto innerWidth = inner.getWidth();
        const auto columnGap = kVoiceColumnGap * innerWidth;
        const auto columnWidth = (innerWidth - 3.0f * columnGap) * 0.25f;
        std::array<juce::Rectangle<float>, 4> columns;
        auto across = inner;
        for (size_t c = 0; c < columns.size(); ++c)
        {
            columns[c] = c + 1 < columns.size() ? across.removeFromLeft (columnWidth) : across;
            across.removeFromLeft (columnGap);
        }

        const auto voiceKnobs = getVoiceKnobs();
        for (size_t k = 0; k < voiceKnobs.size(); ++k)
        {
            const auto& column = columns[static_cast<size_t> (kVoiceKnobColumn[k])];
            const auto& row = rows[static_cast<size_t> (kVoiceKnobRow[k])];
            voiceKnobCells[k] = juce::Rectangle<float> (column.getX(), row.getY(), column.getWidth(), row.getHeight())
                                    .reduced (kVoiceCellInsetX * column.getWidth(), kVoiceCellInsetY * row.getHeight());
            placeKnob (*voiceKnobs[k], voiceKnobCells[k]);
        }
    }

    showMainControls();
}

void SorvanelGUI::placeKnob (juce::Slider& knob, juce::Rectangle<float> cell)
{
    const auto side = juce::jmin (kKnobSideOfCellHeight * cell.getHeight(), cell.getWidth());
    knob.setBounds (roundedBounds (cell.getX() + cell.getWidth() / 2.0f - side / 2.0f, cell.getY() + kKnobTop * cell.getHeight(),
                                   side, side + kKnobValueBoxRoom * cell.getHeight()));
    styleKnobTextBox (knob, cell);
}

void SorvanelGUI::styleKnobTextBox (juce::Slider& knob, juce::Rectangle<float> cell)
{
    const auto width = roundHalfAway (kValueBoxWidth * cell.getWidth());
    const auto height = roundHalfAway (kValueBoxHeight * cell.getHeight());
    if (width != knob.getTextBoxWidth() || height != knob.getTextBoxHeight())
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, width, height);

    // The slider's new value box starts with the default font, so this follows any size change.
    for (auto* child : knob.getChildren())
    {
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->setFont (juce::Font (kValueBoxFont * cell.getHeight(), juce::Font::plain));
            box->setJustificationType (juce::Justification::centred);
            break;
        }
    }
}

bool SorvanelGUI::keyPressed (const juce::KeyPress& key)
{
    if (! audioProcessor.isPowerOn())
        return false;

    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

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
    addCopyButton.setEnabled (power && audioProcessor.countActiveCopies() < engine::kNumCopies);
    deleteButton.setEnabled (power && ! selectedCopies.isEmpty());

    const auto textColour = power ? kValueTextColour : kValueTextColour.withAlpha (static_cast<juce::uint8> (0));
    for (auto* knob : getAllKnobs())
        knob->setColour (juce::Slider::textBoxTextColourId, textColour);

    repaintChanges();
}

void SorvanelGUI::showMainControls()
{
    if (stageView != nullptr)
    {
        stageView->setVisible (true);
        stageView->setEnabled (true);
    }

    for (auto* button : { &addCopyButton, &deleteButton, &muteButton, &soloButton })
        button->setVisible (true);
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
    for (size_t k = 0; k < voiceKnobs.size(); ++k)
    {
        voiceKnobs[k]->textFromValueFunction = forms[k].toText;
        voiceKnobs[k]->valueFromTextFunction = forms[k].fromText;
    }
}

//==============================================================================
int SorvanelGUI::lowestInactiveCopy() const
{
    for (int i = 0; i < engine::kNumCopies; ++i)
        if (! audioProcessor.getVoiceSettings (i).active)
            return i;
    return -1;
}

void SorvanelGUI::writeCopyField (int copyIndex, const char* field, float value)
{
    audioProcessor.setParameterValue (makeVoiceParamID (field, copyIndex), value);
}

void SorvanelGUI::pruneSelection()
{
    for (int n = selectedCopies.size(); --n >= 0;)
        if (! audioProcessor.getVoiceSettings (selectedCopies.getUnchecked (n)).active)
            selectedCopies.remove (n);

    if (selectedCopies.isEmpty())
    {
        focusedCopy = -1;
        isMainVoiceSelected = true;
    }
    else if (! selectedCopies.contains (focusedCopy))
    {
        focusedCopy = selectedCopies.getLast();
        isMainVoiceSelected = false;
    }
}

void SorvanelGUI::selectMainVoice()
{
    selectedCopies.clearQuick();
    focusedCopy = -1;
    isMainVoiceSelected = true;
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::selectCopy (int copyIndex)
{
    if (! audioProcessor.getVoiceSettings (copyIndex).active)
        return;

    selectedCopies.clearQuick();
    selectedCopies.add (copyIndex);
    focusedCopy = copyIndex;
    isMainVoiceSelected = false;
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::selectAllCopies()
{
    selectedCopies.clearQuick();
    for (int i = 0; i < engine::kNumCopies; ++i)
        if (audioProcessor.getVoiceSettings (i).active)
            selectedCopies.add (i);

    focusedCopy = selectedCopies.isEmpty() ? -1 : selectedCopies.getLast();
    isMainVoiceSelected = selectedCopies.isEmpty();
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::refreshVoicePanel()
{
    pruneSelection();

    const auto numSelected = selectedCopies.size();
    const auto editingMain = isEditingMainVoice();
    const auto panelEnabled = editingMain || numSelected > 0;
    const auto power = audioProcessor.isPowerOn();

    deleteButton.setEnabled (power && numSelected > 0);
    addCopyButton.setEnabled (power && audioProcessor.countActiveCopies() < engine::kNumCopies);

    // Mute, solo and the knobs stay usable with the power off.
    const auto voiceKnobs = getVoiceKnobs();
    muteButton.setEnabled (panelEnabled);
    soloButton.setEnabled (panelEnabled);
    for (auto* knob : voiceKnobs)
        knob->setEnabled (panelEnabled);

    if (! panelEnabled)
        return;

    const juce::ScopedValueSetter<bool> updating (isUpdatingVoicePanel, true);

    if (editingMain)
    {
        muteButton.setToggleState (audioProcessor.isMainMuted(), juce::dontSendNotification);
        soloButton.setToggleState (audioProcessor.isMainSolo(), juce::dontSendNotification);
        for (size_t k = 0; k < voiceKnobs.size(); ++k)
            voiceKnobs[k]->setValue (audioProcessor.readParameter (kVoiceKnobTargets[k].mainParameterID),
                                     juce::dontSendNotification);
        return;
    }

    auto allMuted = true, allSoloed = true;
    for (const auto i : selectedCopies)
    {
        const auto s = audioProcessor.getVoiceSettings (i);
        allMuted = allMuted && s.mute;
        allSoloed = allSoloed && s.solo;
    }
    muteButton.setToggleState (allMuted, juce::dontSendNotification);
    soloButton.setToggleState (allSoloed, juce::dontSendNotification);

    const auto focused = audioProcessor.getVoiceSettings (focusedCopy);
    for (size_t k = 0; k < voiceKnobs.size(); ++k)
        voiceKnobs[k]->setValue (copyFieldValue (focused, static_cast<int> (k)), juce::dontSendNotification);
}

void SorvanelGUI::voiceKnobChanged (int knob)
{
    if (isUpdatingVoicePanel || knob < 0 || knob >= numVoiceKnobs)
        return;

    const auto k = static_cast<size_t> (knob);
    auto value = static_cast<float> (getVoiceKnobs()[k]->getValue());
    if (knob == note)
        value = std::round (value);

    if (isEditingMainVoice())
    {
        // Only the knob that moved: the others may hold values from before the
        // host or an undo changed their parameters since the last refresh.
        audioProcessor.setParameterValue (kVoiceKnobTargets[k].mainParameterID, value);
        repaintChanges();
        return;
    }

    if (selectedCopies.isEmpty())
        return;

    for (const auto i : selectedCopies)
        writeCopyField (i, kVoiceKnobTargets[k].copyField, value);
    repaintChanges();
}

//==============================================================================
void SorvanelGUI::addCopy (std::optional<juce::Point<float>> stagePoint)
{
    const auto slot = lowestInactiveCopy();
    if (! audioProcessor.isPowerOn() || slot < 0)
    {
        repaintChanges();
        return;
    }

    audioProcessor.beginUndoTransaction ("Add Voice");

    const auto n = static_cast<float> (audioProcessor.countActiveCopies());
    StageGeometry::Placement place { defaultCopyPans[static_cast<size_t> (slot)],
                                     juce::jlimit (0.0f, 100.0f, kAddedDistanceBase + kAddedDistanceStep * n) };
    // A stage with no room to map the point onto keeps the button's placement.
    if (stagePoint.has_value() && stageView != nullptr)
        if (const auto atPoint = stageView->getGeometry().placementAt (*stagePoint))
            place = *atPoint;

    writeCopyField (slot, "active", 1.0f);
    writeCopyField (slot, "mute", 0.0f);
    writeCopyField (slot, "solo", 0.0f);
    writeCopyField (slot, "pan", place.pan);
    writeCopyField (slot, "distance", place.distance);
    writeCopyField (slot, "delay", 0.0f);
    writeCopyField (slot, "note", 0.0f);
    writeCopyField (slot, "pitch", 0.0f);
    writeCopyField (slot, "gain", kAddedGainBase + kAddedGainStep * n);
    writeCopyField (slot, "hpf", 20.0f);
    writeCopyField (slot, "lpf", 20000.0f);

    selectCopy (slot);

    audioProcessor.endUndoTransaction();
}

void SorvanelGUI::deleteSelectedCopies()
{
    if (! audioProcessor.isPowerOn() || selectedCopies.isEmpty())
        return;

    audioProcessor.beginUndoTransaction ("Delete Voice");

    const auto deleted = selectedCopies;
    for (const auto i : deleted)
    {
        // A hidden slot left soloed would silence every other voice, with
        // nothing on the stage to show why.
        const auto wasSoloed = audioProcessor.getVoiceSettings (i).solo;
        writeCopyField (i, "active", 0.0f);
        if (wasSoloed)
            writeCopyField (i, "solo", 0.0f);
    }

    auto next = -1;
    for (int i = engine::kNumCopies; --i >= 0;)
    {
        if (audioProcessor.getVoiceSettings (i).active && ! deleted.contains (i))
        {
            next = i;
            break;
        }
    }

    if (next >= 0)
        selectCopy (next);
    else
        selectMainVoice();

    refreshVoicePanel();
    repaintChanges();

    audioProcessor.endUndoTransaction();
}

void SorvanelGUI::cloneCopy (int sourceCopy)
{
    const auto s = audioProcessor.getVoiceSettings (sourceCopy);
    const auto slot = lowestInactiveCopy();
    if (! s.active || slot < 0)
        return;

    audioProcessor.beginUndoTransaction ("Clone Voice");

    writeCopyField (slot, "active", 1.0f);
    writeCopyField (slot, "mute", 0.0f);
    writeCopyField (slot, "solo", 0.0f);
    writeCopyField (slot, "gain", s.gain);
    writeCopyField (slot, "note", static_cast<float> (s.note));
    writeCopyField (slot, "pitch", s.pitch);
    writeCopyField (slot, "delay", s.delay);
    writeCopyField (slot, "pan", juce::jlimit (-100.0f, 100.0f, s.pan + (s.pan <= 0.0f ? kClonePanOffset : -kClonePanOffset)));
    writeCopyField (slot, "distance", juce::jlimit (0.0f, 100.0f, s.distance + kCloneDistanceOffset));
    writeCopyField (slot, "hpf", s.hpf);
    writeCopyField (slot, "lpf", s.lpf);

    selectCopy (slot);

    audioProcessor.endUndoTransaction();
}

void SorvanelGUI::setMute (bool on) { setVoiceFlag (on, "mainMute", "mute", "Mute Main Voice", "Mute Voice"); }

void SorvanelGUI::setSolo (bool on) { setVoiceFlag (on, "mainSolo", "solo", "Solo Main Voice", "Solo Voice"); }

void SorvanelGUI::setVoiceFlag (bool on, const char* mainParameterID, const char* copyField, const char* mainStepName,
                                const char* copyStepName)
{
    const auto value = on ? 1.0f : 0.0f;

    if (isEditingMainVoice())
    {
        audioProcessor.beginUndoTransaction (mainStepName);
        audioProcessor.setParameterValue (mainParameterID, value);
    }
    else if (selectedCopies.isEmpty())
    {
        return;
    }
    else
    {
        audioProcessor.beginUndoTransaction (copyStepName);
        for (const auto i : selectedCopies)
            writeCopyField (i, copyField, value);
    }

    audioProcessor.endUndoTransaction();
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::onMuteButtonClicked() { setMute (muteButton.getToggleState()); }

void SorvanelGUI::onSoloButtonClicked() { setSolo (soloButton.getToggleState()); }

//==============================================================================
juce::PopupMenu SorvanelGUI::buildCopyMenu()
{
    juce::PopupMenu menu;
    menu.addItem (cloneItem, "Clone");
    menu.addSeparator();
    menu.addItem (deleteItem, "Delete");
    return menu;
}

juce::PopupMenu SorvanelGUI::buildStageMenu (bool canAdd)
{
    juce::PopupMenu menu;
    menu.addItem (addCopyItem, "Add Copy", canAdd);
    return menu;
}

void SorvanelGUI::showCopyMenu (int copyIndex, juce::Point<int> screenPosition)
{
    if (! audioProcessor.isPowerOn())
        return;

    juce::Component::SafePointer<SorvanelGUI> panel (this);
    buildCopyMenu().showMenuAsync (menuOptionsAt (screenPosition), [panel, copyIndex] (int result)
    {
        if (panel != nullptr)
            panel->copyMenuChosen (result, copyIndex);
    });
}

void SorvanelGUI::showStageMenu (juce::Point<int> screenPosition, juce::Point<float> stagePoint)
{
    const auto canAdd = audioProcessor.isPowerOn() && audioProcessor.countActiveCopies() < engine::kNumCopies;

    juce::Component::SafePointer<SorvanelGUI> panel (this);
    buildStageMenu (canAdd).showMenuAsync (menuOptionsAt (screenPosition), [panel, stagePoint, canAdd] (int result)
    {
        if (panel != nullptr)
            panel->stageMenuChosen (result, stagePoint, canAdd);
    });
}

void SorvanelGUI::copyMenuChosen (int result, int copyIndex)
{
    if (result == cloneItem)
    {
        cloneCopy (copyIndex);
    }
    else if (result == deleteItem)
    {
        selectCopy (copyIndex);
        deleteSelectedCopies();
    }
}

void SorvanelGUI::stageMenuChosen (int result, juce::Point<float> stagePoint, bool canAdd)
{
    if (result == addCopyItem && canAdd)
        addCopy (stagePoint);
}

void SorvanelGUI::onKnobDragStarted() { audioProcessor.beginUndoTransaction ("Edit Sorvanel"); }

void SorvanelGUI::onKnobDragEnded() { audioProcessor.endUndoTransaction(); }
