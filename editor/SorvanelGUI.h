#pragma once

#include "editor/KnobSlider.h"
#include "editor/LayerCache.h"
#include "engine/SorvanelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

class SorvanelGUI;

// The logo drawn in the header, from the embedded image data; null when it cannot be read.
std::unique_ptr<juce::Drawable> createLogoDrawable();

// The editor's main panel: the stage, the voice panel, the global knobs and
// the power switch. SorvanelGUI.cpp builds it and runs its knob gestures,
// keys and timer; SorvanelGUILayout.cpp lays it out; SorvanelGUIVoiceActions.cpp
// holds the selection, the voice panel and the voice actions;
// SorvanelGUIPainting.cpp paints it.
class SorvanelGUI : public juce::Component,
                    public juce::Timer
{
public:
    class StageView;

    // The knobs: a dark dial with a value arc over a fixed 288-degree track,
    // drawn unlit while the power is off.
    class RotaryLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit RotaryLookAndFeel (SorvanelGUI& ownerPanel) : owner (ownerPanel) {}

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosition,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

        // Where a dial stands in its rotary area, and the widths it is drawn with.
        struct Geometry
        {
            juce::Rectangle<float> knob, innerDisc;
            juce::Point<float> centre;
            float side = 0.0f, arcRadius = 0.0f, tickInnerRadius = 0.0f, tickOuterRadius = 0.0f;
            float trackWidth = 0.0f, glowWidth = 0.0f, arcWidth = 0.0f;
            // The pointer's ends, as distances from the centre.
            float pointerStart = 0.0f, pointerEnd = 0.0f;
        };

        static Geometry geometryFor (juce::Rectangle<float> rotaryArea);
        // The angle of a position 0..1, clockwise from 12 o'clock.
        static float valueAngle (float sliderPosition);

    private:
        SorvanelGUI& owner;
    };

    // "+ Add Copy", "Delete", "M" and "S".
    class ButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit ButtonLookAndFeel (SorvanelGUI& ownerPanel) : owner (ownerPanel) {}

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

    private:
        SorvanelGUI& owner;
    };

    // The power switch: a rounded plate with the power symbol, lit while on.
    class PowerButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit PowerButtonLookAndFeel (SorvanelGUI& ownerPanel) : owner (ownerPanel) {}

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    private:
        SorvanelGUI& owner;
    };

    // Where the header's tile, logo and titles go, from the layout.
    struct HeaderGeometry
    {
        juce::Rectangle<float> logoTile, logoArea, makerBox, productBox, subtitleBox;
        float makerFontHeight = 0.0f, productFontHeight = 0.0f, subtitleFontHeight = 0.0f;
    };

    static constexpr int numGlobalKnobs = 7;
    static constexpr int numVoiceKnobs = 8;
    static constexpr const char* globalKnobParameterIDs[numGlobalKnobs] = { "spread", "depth", "timing", "humanize",
                                                                            "dryLevel", "mix", "output" };

    explicit SorvanelGUI (SorvanelAudioProcessor& processor);
    ~SorvanelGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    void showMainControls();
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> createPowerAttachment();

    // Painting, in the order paint() calls them after the background. All
    // but the voice panel's title and captions are kept as cached layers.
    void drawBackground (juce::Graphics& g);
    void drawHeader (juce::Graphics& g);
    void drawPanels (juce::Graphics& g);
    void drawGlobalLabels (juce::Graphics& g);
    void drawVoicePanelTitle (juce::Graphics& g);
    void drawVoiceLabels (juce::Graphics& g);
    void drawKnobCaption (juce::Graphics& g, juce::Rectangle<float> cell, const juce::String& text);

    // Repaints what the panel and its stage show differently since the last
    // time: the voice panel's title and captions when the selection changed
    // them, everything when the power switched, the stage's changes.
    void repaintChanges();

    HeaderGeometry getHeaderGeometry() const;
    // The band a knob's caption is centred in, over the top of its cell.
    juce::Rectangle<float> getKnobCaptionBox (juce::Rectangle<float> cell) const;
    // The voice panel's title for the selection: "MAIN", "COPY 3", "4 VOICES SELECTED".
    juce::String getVoicePanelTitle() const;
    juce::Rectangle<float> getVoicePanelTitleBox() const;
    // Whether the selection is one voice whose settings the voice panel shows.
    bool showsOneVoice() const;

    // Knob placement in a layout cell.
    void placeKnob (juce::Slider& knob, juce::Rectangle<float> cell);
    void styleKnobTextBox (juce::Slider& knob, juce::Rectangle<float> cell);

    // Knob value texts.
    void setGlobalKnobTextForms();
    void setVoiceKnobTextForms();

    // Selection and voice panel.
    void pruneSelection();
    void selectMainVoice();
    void selectCopy (int copyIndex);
    void selectAllCopies();
    void refreshVoicePanel();
    void voiceKnobChanged (int knob);
    // The main voice is edited, not copies.
    bool isEditingMainVoice() const noexcept { return isMainVoiceSelected && selectedCopies.isEmpty(); }

    // Voice actions, one undo step each.
    void addCopy (std::optional<juce::Point<float>> stagePoint);
    void deleteSelectedCopies();
    void cloneCopy (int sourceCopy);
    void setMute (bool on);
    void setSolo (bool on);
    void onMuteButtonClicked();
    void onSoloButtonClicked();

    // The stage's context menus; the results arrive later, on the message thread.
    enum CopyMenuItem { cloneItem = 1, deleteItem = 2 };
    enum StageMenuItem { addCopyItem = 1 };
    void showCopyMenu (int copyIndex, juce::Point<int> screenPosition);
    void showStageMenu (juce::Point<int> screenPosition, juce::Point<float> stagePoint);
    static juce::PopupMenu buildCopyMenu();
    static juce::PopupMenu buildStageMenu (bool canAdd);
    void copyMenuChosen (int result, int copyIndex);
    void stageMenuChosen (int result, juce::Point<float> stagePoint, bool canAdd);

    // Where the button places a new copy in each slot: even slots left, odd right.
    static constexpr std::array<float, 8> defaultCopyPans { -35.0f, 35.0f, -68.0f, 68.0f, -18.0f, 18.0f, -82.0f, 82.0f };

    void onKnobDragStarted();
    void onKnobDragEnded();

    // The knobs in member order: the seven global ones, then LEVEL, NOTE,
    // PITCH, DELAY, PAN, DISTANCE, HPF, LPF.
    std::array<KnobSlider*, numGlobalKnobs> getGlobalKnobs() noexcept;
    std::array<KnobSlider*, numVoiceKnobs> getVoiceKnobs() noexcept;
    std::array<KnobSlider*, numGlobalKnobs + numVoiceKnobs> getAllKnobs() noexcept;

    // The text editor of the value box the user is typing into, if any.
    juce::TextEditor* getOpenValueBoxEditor() noexcept;

    juce::ToggleButton& getPowerButton() noexcept { return powerButton; }
    juce::TextButton& getAddCopyButton() noexcept { return addCopyButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }
    StageView* getStageView() const noexcept { return stageView.get(); }

    SorvanelAudioProcessor& audioProcessor;

    RotaryLookAndFeel rotaryLookAndFeel { *this };
    ButtonLookAndFeel buttonLookAndFeel { *this };
    PowerButtonLookAndFeel powerButtonLookAndFeel { *this };

    const std::array<juce::Colour, 16> palette {
        juce::Colour (0xff5fb8ff), juce::Colour (0xff7cc8ff), juce::Colour (0xff1e6fa8), juce::Colour (0xff13171c),
        juce::Colour (0xff06080b), juce::Colour (0xff454a51), juce::Colour (0xff262a30), juce::Colour (0xff2a2f35),
        juce::Colour (0xff12161b), juce::Colour (0xff181c21), juce::Colour (0xff080a0d), juce::Colour (0xffeef5fb),
        juce::Colour (0xffb9cad8), juce::Colour (0xff7e91a3), juce::Colour (0x33ffffff), juce::Colour (0x99000000)
    };

private:
    KnobSlider spreadKnob, depthKnob, timingKnob, humanizeKnob, dryLevelKnob, mixKnob, outputKnob;
    KnobSlider levelKnob, noteKnob, pitchKnob, delayKnob, panKnob, distanceKnob, hpfKnob, lpfKnob;
    juce::ToggleButton powerButton;
    juce::TextButton addCopyButton, deleteButton, muteButton, soloButton;
    std::unique_ptr<StageView> stageView;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numGlobalKnobs> globalKnobAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;

public:
    // Layout rectangles, set by resized() and read by the painter.
    juce::Rectangle<float> headerStripBounds, headerBounds, stagePanelBounds, voicePanelBounds, globalPanelBounds,
        globalTitleBounds;
    std::array<juce::Rectangle<float>, numGlobalKnobs> globalKnobCells;
    // Indexed by voice knob number (LEVEL, NOTE, PITCH, DELAY, PAN, DISTANCE, HPF, LPF).
    std::array<juce::Rectangle<float>, numVoiceKnobs> voiceKnobCells;

    int focusedCopy = -1;
    juce::Array<int> selectedCopies;
    bool isMainVoiceSelected = true;
    bool isUpdatingVoicePanel = false;

    std::shared_ptr<juce::Drawable> logo;

private:
    void endOpenKnobGesture();
    int lowestInactiveCopy() const;
    void writeCopyField (int copyIndex, const char* field, float value);
    void setVoiceFlag (bool on, const char* mainParameterID, const char* copyField, const char* mainStepName,
                       const char* copyStepName);

    // The knob whose drag began an undo step that has not ended yet.
    juce::Slider* knobInGesture = nullptr;

    // What repaintChanges() last found: the voice panel's title, whether its
    // captions are bright, the power.
    struct Look
    {
        juce::String voicePanelTitle;
        bool oneVoice = false;
        bool powerOn = false;
    };
    std::optional<Look> repaintedLook;
    LayerCache backgroundLayers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvanelGUI)
};
