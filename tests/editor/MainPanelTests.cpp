/*
 * Tests the main panel of an editor opened at 1087 by 697: its layout, its keyboard shortcuts,
 * what the power switch does to the value texts and the stage buttons, and how knob drags, typed
 * values and host writes reach the processor's parameters, its undo history and its host gestures.
 * The MainPanelTest fixture opens the editor on the first call to panel() and sets its size there,
 * so every layout figure below assumes that size. setPower writes the "power" parameter as a host
 * would. Where a later state of a button or knob is checked, the test waits for it with waitUntil
 * instead of checking at once. The last test renders the logo drawable into an image and samples
 * its pixels.
 */
#include "EditorTestSupport.h"

#include "editor/StageView.h"

using namespace editortest;

namespace
{
// Checks all four edges of a float rectangle to within 0.05 px and tags any failure with `what`,
// so a failing loop step or named cell shows which one moved.
void expectNear (juce::Rectangle<float> actual, float x, float y, float w, float h, const char* what)
{
    EXPECT_NEAR (actual.getX(), x, 0.05f) << what;
    EXPECT_NEAR (actual.getY(), y, 0.05f) << what;
    EXPECT_NEAR (actual.getWidth(), w, 0.05f) << what;
    EXPECT_NEAR (actual.getHeight(), h, 0.05f) << what;
}

// Counts the host change gestures of the processor's parameters.
struct GestureCounter : juce::AudioProcessorListener
{
    // Registers in the constructor and unregisters in the destructor, so a counter must not
    // outlive its processor. Putting it in an inner block limits what it counts to that block.
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    // Value and processor changes are ignored; only the begin and end of change gestures are
    // counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    juce::AudioProcessor& processor;
    int begun = 0, ended = 0;
};
} // namespace

class MainPanelTest : public EditorTest
{
protected:
    // Opens and sizes the editor only when none is open yet. The first call in a test therefore
    // fixes the 1087 x 697 size that every layout figure relies on.
    SorvanelGUI& panel()
    {
        if (editor == nullptr)
            openEditor().setSize (1087, 697);
        return editor->getMainPanel();
    }

    // No bounds check is made. The tests use indices 0 to 6, and index i drives the i-th of
    // spread, depth, timing, humanize, dryLevel, mix and output, in that order.
    juce::Slider& knob (size_t globalIndex) { return *panel().getGlobalKnobs()[globalIndex]; }

    // Writes 1 or 0 straight to the processor's parameter, the way a host would, without going
    // through the power button.
    void setPower (bool on) { processor->setParameterValue ("power", on ? 1.0f : 0.0f); }
};

TEST_F (MainPanelTest, LayoutOfTheMainPanelOfA1087By697Editor)
{
    auto& p = panel();
    // The panel starts below a 70 px strip and fills the rest of the height: 697 - 70 = 627.
    ASSERT_EQ (p.getBounds(), juce::Rectangle<int> (0, 70, 1087, 627));

    ASSERT_NE (p.getStageView(), nullptr);
    EXPECT_EQ (p.getStageView()->getBounds(), juce::Rectangle<int> (49, 137, 607, 291));
    EXPECT_EQ (p.getPowerButton().getBounds(), juce::Rectangle<int> (972, 38, 54, 54));
    EXPECT_EQ (p.getAddCopyButton().getBounds(), juce::Rectangle<int> (482, 142, 77, 36));
    EXPECT_EQ (p.getDeleteButton().getBounds(), juce::Rectangle<int> (566, 142, 77, 36));
    EXPECT_EQ (p.getMuteButton().getBounds(), juce::Rectangle<int> (949, 136, 38, 32));
    EXPECT_EQ (p.getSoloButton().getBounds(), juce::Rectangle<int> (994, 136, 38, 32));

    expectNear (p.headerBounds, 42.83f, 28.94f, 1001.34f, 73.47f, "header");
    EXPECT_NEAR (p.headerStripBounds.getHeight(), 87.47f, 0.01f);
    // The global cells are spaced evenly, 126.92 px apart from x = 147.99. Cell 2, for example,
    // starts near 147.99 + 2 × 126.92 = 401.83.
    for (size_t i = 0; i < p.globalKnobCells.size(); ++i)
    {
        EXPECT_NEAR (p.globalKnobCells[i].getX(), 147.99f + 126.92f * static_cast<float> (i), 0.05f) << "global cell " << i;
        EXPECT_NEAR (p.globalKnobCells[i].getWidth(), 101.5f, 0.05f) << "global cell " << i;
        EXPECT_NEAR (p.globalKnobCells[i].getHeight(), 113.0f, 0.05f) << "global cell " << i;
    }

    // Voice cells by knob: LEVEL, NOTE, PITCH, DELAY, PAN, DISTANCE, HPF, LPF.
    const int column[] = { 0, 0, 1, 1, 2, 3, 2, 3 };
    // Together with column, places each voice knob on a 4 x 2 grid. For example, DELAY (index 3)
    // sits in column 1, row 0, and HPF (index 6) sits in column 2, row 1.
    const int row[] = { 0, 1, 1, 0, 0, 0, 1, 1 };
    const auto& level = p.voiceKnobCells[0];
    expectNear (level, 698.4f, 183.1f, 67.2f, 113.5f, "LEVEL");
    expectNear (p.voiceKnobCells[1], 698.4f, 313.8f, 67.2f, 113.5f, "NOTE");
    // Takes each column's x from its row-0 cell only. Every cell in either row must then match
    // that x exactly, and the columns must run left to right.
    float columnX[4] = {};
    for (size_t k = 0; k < p.voiceKnobCells.size(); ++k)
        if (row[k] == 0)
            columnX[column[k]] = p.voiceKnobCells[k].getX();
    EXPECT_TRUE (columnX[0] < columnX[1] && columnX[1] < columnX[2] && columnX[2] < columnX[3]);
    for (size_t k = 0; k < p.voiceKnobCells.size(); ++k)
    {
        // The two rows sit 130.7 px apart: row 0 at y 183.1 and row 1 at y 313.8.
        EXPECT_NEAR (p.voiceKnobCells[k].getY(), row[k] == 0 ? 183.1f : 313.8f, 0.05f) << "voice cell " << k;
        EXPECT_FLOAT_EQ (p.voiceKnobCells[k].getX(), columnX[column[k]]) << "voice cell " << k;
        EXPECT_NEAR (p.voiceKnobCells[k].getWidth(), 67.2f, 0.05f) << "voice cell " << k;
    }
}

TEST_F (MainPanelTest, KnobSitsInItsCellWithItsValueBox)
{
    auto& spread = knob (0);
    EXPECT_EQ (spread.getBounds(), juce::Rectangle<int> (157, 482, 84, 106));
    EXPECT_EQ (spread.getTextBoxWidth(), 87);
    EXPECT_EQ (spread.getTextBoxHeight(), 25);

    auto* box = findValueBox (spread);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getWidth(), 84); // the slider narrows the box to its own width
    // The font height is 0.13 of the 113 px cell: 0.13 × 113 = 14.69. The test at the end of the
    // power-change test checks the same ratio for every knob.
    EXPECT_NEAR (box->getFont().getHeight(), 14.69f, 0.01f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    // Spread's starting value shown with two decimals and its unit, the same text as the first
    // entry of the unit-text test.
    EXPECT_EQ (box->getText(), "100.00%");
}

TEST_F (MainPanelTest, ZeroSizedPanelLaysOutWithoutFailing)
{
    auto& p = panel();
    // Shrinking to nothing must not fail. The stage area, the power button and every knob must all
    // come out empty.
    p.setSize (0, 0);
    EXPECT_TRUE (p.stagePanelBounds.isEmpty());
    EXPECT_TRUE (p.getPowerButton().getBounds().isEmpty());
    for (auto* k : p.getAllKnobs())
        EXPECT_TRUE (k->getBounds().isEmpty());
}

TEST_F (MainPanelTest, KeysActOnlyWithTheRightModifiersAndThePowerOn)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    // Each case sets the power first, then checks whether keyPressed reports that it used the key.
    struct Case { K key; bool powerOn; bool used; const char* what; };
    // Ctrl+A is used with either letter case, but not with Shift or a mouse button held. Delete
    // and Backspace are used on their own, and Delete also with a button held, but neither with
    // Shift, Ctrl or Alt. With the power off, no key is used.
    const Case cases[] = {
        { K ('a', M::ctrlModifier, 0), true, true, "Ctrl+A" },
        { K ('A', M::ctrlModifier, 0), true, true, "Ctrl+A upper case" },
        { K ('a', M::ctrlModifier | M::shiftModifier, 0), true, false, "Ctrl+Shift+A" },
        { K ('a', M::ctrlModifier | M::leftButtonModifier, 0), true, false, "Ctrl+A with a button held" },
        { K ('a', M::noModifiers, 0), true, false, "A" },
        { K (K::deleteKey), true, true, "Delete" },
        { K (K::backspaceKey), true, true, "Backspace" },
        { K (K::deleteKey, M::leftButtonModifier, 0), true, true, "Delete with a button held" },
        { K (K::deleteKey, M::shiftModifier, 0), true, false, "Shift+Delete" },
        { K (K::backspaceKey, M::ctrlModifier, 0), true, false, "Ctrl+Backspace" },
        { K (K::deleteKey, M::altModifier, 0), true, false, "Alt+Delete" },
        { K ('a', M::ctrlModifier, 0), false, false, "Ctrl+A, power off" },
        { K (K::deleteKey), false, false, "Delete, power off" },
    };
    auto& p = panel();
    for (const auto& c : cases)
    {
        setPower (c.powerOn);
        // Checked right after setPower with no wait, so keyPressed must read the power state at
        // the moment of the key press.
        EXPECT_EQ (p.keyPressed (c.key), c.used) << c.what;
    }
}

TEST_F (MainPanelTest, PowerOffHidesValueTextsAndDisablesTheStageButtons)
{
    auto& p = panel();
    // The value-text colour while the power is on. Power off keeps its RGB and sets its alpha to
    // 0.
    const auto visible = juce::Colour (0xe1cde4f2);
    // Only the main voice is selected.
    ASSERT_TRUE (waitUntil ([&] { return ! p.getDeleteButton().isEnabled(); }));
    // With only the main voice selected, Delete is disabled and Add Copy stays enabled.
    EXPECT_TRUE (p.getAddCopyButton().isEnabled());

    setPower (false);
    // Waits on Add Copy because it turns off once the panel has picked up the power change.
    ASSERT_TRUE (waitUntil ([&] { return ! p.getAddCopyButton().isEnabled(); }));
    for (auto* k : p.getAllKnobs())
    {
        // Both the slider's text-box colour and the label's own text colour must turn transparent.
        EXPECT_EQ (k->findColour (juce::Slider::textBoxTextColourId), visible.withAlpha (static_cast<juce::uint8> (0)));
        EXPECT_EQ (findValueBox (*k)->findColour (juce::Label::textColourId).getAlpha(), 0);
    }
    EXPECT_FALSE (p.getDeleteButton().isEnabled());
    // Mute stays usable with the power off, unlike the stage buttons.
    EXPECT_TRUE (p.getMuteButton().isEnabled());

    setPower (true);
    ASSERT_TRUE (waitUntil ([&] { return p.getAddCopyButton().isEnabled(); }));
    for (auto* k : p.getAllKnobs())
        EXPECT_EQ (findValueBox (*k)->findColour (juce::Label::textColourId), visible);
}

TEST_F (MainPanelTest, AllEightCopiesActiveDisablesAddCopy)
{
    auto& p = panel();
    // Turns on "active" for all eight voice copies, 0 to 7. With every slot in use, Add Copy turns
    // off; freeing slot 3 turns it back on.
    for (int k = 0; k < 8; ++k)
        processor->setParameterValue (makeVoiceParamID ("active", k), 1.0f);
    EXPECT_TRUE (waitUntil ([&] { return ! p.getAddCopyButton().isEnabled(); }));

    processor->setParameterValue (makeVoiceParamID ("active", 3), 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return p.getAddCopyButton().isEnabled(); }));
}

// Toggling the power recolours the value texts; the boxes keep their size and
// font, and a box the user is typing into keeps the text.
TEST_F (MainPanelTest, PowerChangeKeepsValueBoxesAndTextBeingTyped)
{
    auto& depth = knob (1);
    auto* box = findValueBox (depth);
    ASSERT_NE (box, nullptr);
    const auto font = box->getFont();
    const auto bounds = box->getBounds();

    // Opens the inline editor and types without committing, so "12.5" exists only in the
    // TextEditor.
    box->showEditor();
    auto* typing = box->getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    typing->setText ("12.5", false);

    // Runs off, on, off, which checks both directions and a repeat.
    for (const bool on : { false, true, false })
    {
        setPower (on);
        // Add Copy's enabled state serves as the sign that the power change has reached the panel.
        ASSERT_TRUE (waitUntil ([&] { return panel().getAddCopyButton().isEnabled() == on; }));
        // The same label must survive the change. A rebuilt box would lose the open editor and the
        // text typed into it.
        ASSERT_EQ (findValueBox (depth), box) << "power " << on;
        EXPECT_EQ (box->getFont(), font);
        EXPECT_EQ (box->getBounds(), bounds);
        ASSERT_EQ (box->getCurrentTextEditor(), typing);
        EXPECT_EQ (typing->getText(), "12.5");
        // The alpha of the typed text follows the power, 0xe1 when on and 0 when off, the same as
        // the value texts.
        EXPECT_EQ (typing->findColour (juce::TextEditor::textColourId).getAlpha(), on ? 0xe1 : 0);
    }

    for (auto* k : panel().getAllKnobs())
        EXPECT_NEAR (findValueBox (*k)->getFont().getHeight(), 0.13f * 113.0f, 0.2f);
}

TEST_F (MainPanelTest, GlobalKnobDragMovesItsParameterAsOneUndoStep)
{
    const char* const ids[] = { "spread", "depth", "timing", "humanize", "dryLevel", "mix", "output" };
    for (size_t i = 0; i < 7; ++i)
    {
        const auto before = processor->getParameterValue (ids[i]);
        // A knob already at its maximum is dragged down instead of up, so the drag always changes
        // the value.
        const auto atTop = knob (i).getValue() >= knob (i).getMaximum();
        dragKnob (knob (i), atTop ? -40.0f : 40.0f);
        const auto after = processor->getParameterValue (ids[i]);
        EXPECT_NE (after, before) << ids[i];
        EXPECT_EQ (knob (i).getValue(), static_cast<double> (after)) << ids[i];

        // One undo must bring back the starting value and leave nothing more to undo. So the whole
        // drag is a single step, and the history held no other step before it.
        ASSERT_TRUE (processor->canUndo()) << ids[i];
        processor->undo();
        EXPECT_EQ (processor->getParameterValue (ids[i]), before) << ids[i];
        EXPECT_FALSE (processor->canUndo()) << ids[i] << ": more than one step";
    }
}

TEST_F (MainPanelTest, KnobDragIsOneHostGesture)
{
    GestureCounter gestures (*processor);
    // Knob 5 is mix. A full press, move and release must give exactly one begin and one end.
    dragKnob (knob (5), 30.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST_F (MainPanelTest, PressAndReleaseWithoutChangeRecordsNothing)
{
    // A drag of zero distance presses and releases without changing the value, so no undo step is
    // recorded.
    dragKnob (knob (2), 0.0f);
    EXPECT_FALSE (processor->canUndo());
}

TEST_F (MainPanelTest, TypedValueIsOneUndoStep)
{
    auto* box = findValueBox (knob (5));
    box->showEditor();
    box->getCurrentTextEditor()->setText ("25", false);
    // hideEditor(false) keeps the typed text, which commits 25 to mix. Undo brings back mix's
    // starting 68.
    box->hideEditor (false);

    EXPECT_FLOAT_EQ (processor->getParameterValue ("mix"), 25.0f);
    ASSERT_TRUE (processor->canUndo());
    processor->undo();
    EXPECT_FLOAT_EQ (processor->getParameterValue ("mix"), 68.0f);
}

TEST_F (MainPanelTest, PowerSwitchClickTogglesThePower)
{
    auto& power = panel().getPowerButton();
    // The power starts on. Each triggerClick flips it, and the test waits for the processor to
    // report the new state.
    ASSERT_TRUE (processor->isPowerOn());
    power.triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return ! processor->isPowerOn(); }));
    power.triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return processor->isPowerOn(); }));
}

TEST_F (MainPanelTest, HostChangesShowOnTheGlobalKnobs)
{
    // A host-side write to depth must show on knob 1. 7.5 is exact in both float and double, so ==
    // can be used.
    processor->setParameterValue ("depth", 7.5f);
    EXPECT_TRUE (waitUntil ([&] { return knob (1).getValue() == 7.5; }));
}

// Closing the window in the middle of a knob drag ends what the drag began:
// the host sees the gesture end, and the next gesture is an undo step of its own.
TEST_F (MainPanelTest, ClosingTheEditorMidDragEndsTheGesture)
{
    auto& depth = knob (1);
    {
        GestureCounter gestures (*processor);
        // Presses and moves without releasing, so the gesture is still open when the editor
        // closes.
        pressKnob (depth);
        moveKnob (depth, -30.0f);
        closeEditor();
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
    }
    const auto draggedDepth = processor->getParameterValue ("depth");
    // Depth starts at 25, as the "25.00 m" text in the unit-text test shows.
    ASSERT_NE (draggedDepth, 25.0f);

    dragKnob (knob (5), 30.0f);
    ASSERT_NE (processor->getParameterValue ("mix"), 68.0f);

    // The first undo must restore only mix and leave depth at its dragged value. The second undo
    // then restores depth's 25.
    processor->undo();
    EXPECT_FLOAT_EQ (processor->getParameterValue ("mix"), 68.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue ("depth"), draggedDepth);
    ASSERT_TRUE (processor->canUndo());
    processor->undo();
    EXPECT_FLOAT_EQ (processor->getParameterValue ("depth"), 25.0f);
}

TEST_F (MainPanelTest, VoiceKnobsHaveTheirRanges)
{
    // The expected minimum, maximum and interval of each voice knob, in the LEVEL, NOTE, PITCH,
    // DELAY, PAN, DISTANCE, HPF, LPF order.
    struct Case { size_t knob; double min, max, interval; };
    const Case cases[] = { { 0, -48, 12, 0.01 }, { 1, -12, 12, 1 }, { 2, -50, 50, 0.01 }, { 3, 0, 80, 0.01 },
                           { 4, -100, 100, 0.01 }, { 5, 0, 100, 0.01 }, { 6, 20, 20000, 0.01 }, { 7, 20, 20000, 0.01 } };
    const auto voiceKnobs = panel().getVoiceKnobs();
    for (const auto& c : cases)
    {
        auto& k = *voiceKnobs[c.knob];
        EXPECT_EQ (k.getMinimum(), c.min) << c.knob;
        EXPECT_EQ (k.getMaximum(), c.max) << c.knob;
        EXPECT_EQ (k.getInterval(), c.interval) << c.knob;
    }
    // HPF and LPF put 1000 Hz at mid-travel.
    EXPECT_NEAR (voiceKnobs[6]->proportionOfLengthToValue (0.5), 1000.0, 0.01);
    EXPECT_NEAR (voiceKnobs[7]->proportionOfLengthToValue (0.5), 1000.0, 0.01);
}

TEST_F (MainPanelTest, GlobalKnobTextsCarryTheirUnits)
{
    // Two decimals plus each knob's unit: spread %, depth m, timing ms, humanize %, dryLevel dB,
    // mix %, output dB.
    const char* const texts[] = { "100.00%", "25.00 m", "16.00 ms", "38.00%", "0.00 dB", "68.00%", "0.00 dB" };
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (knob (i).getTextFromValue (knob (i).getValue()), texts[i]) << i;
}

TEST (LogoTest, DiscWithTheTraceCutOut)
{
    auto logo = createLogoDrawable();
    ASSERT_NE (logo, nullptr);

    // Four pixels to a unit of its 100 x 100 view box.
    juce::Image image (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (image);
        // Drawn centred into 400 x 400, so view-box point (x, y) lands on pixel (4x, 4y). Pixel
        // (200, 340) is point (50, 85), and pixel (192, 190) is point (48, 47.5).
        logo->drawWithin (g, { 0.0f, 0.0f, 400.0f, 400.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (200, 340), juce::Colour (0xff27374d)); // disc
    EXPECT_EQ (image.getPixelAt (120, 80), juce::Colour (0xff27374d));
    // The cut-out trace leaves the image transparent, not painted with a background.
    EXPECT_EQ (image.getPixelAt (192, 190).getAlpha(), 0);              // on the trace
    EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 0);                  // outside the disc
}
