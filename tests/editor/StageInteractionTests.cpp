/*
 * Drives the stage view through its own mouse handlers and checks how presses, drags, lassos and
 * right-click menus change the selection, the voices' pan and distance parameters and the undo
 * history. Each test starts from the fixture's layout of five copies and the main voice, with the
 * main voice selected. Events go through press, dragTo and release, so every drag event carries
 * the press position and modifiers. Menu choices are made with chooseFromOpenMenu after the
 * release, and most tests end by comparing the named undo steps. A last test builds the two pop-up
 * menus directly and reads their items.
 */
#include "StageTestFixture.h"

#include <cmath>

using namespace editortest;

namespace
{
using M = juce::ModifierKeys;
// Modifier sets handed to press; the later drag and release events reuse whatever the press was
// given.
const auto left = M (M::leftButtonModifier);
const auto shiftLeft = M (M::leftButtonModifier | M::shiftModifier);
const auto ctrlLeft = M (M::leftButtonModifier | M::ctrlModifier);
const auto right = M (M::rightButtonModifier);
} // namespace

// Copies 0, 1, 2, 3 and 5 stand apart at the front and in the middle; the
// main voice stands at the front centre.
class StageInteractionTest : public StageTest
{
protected:
    // Clears every copy first so only the five placed below are active, in pan and distance units;
    // slot 4 stays the lowest free slot, which is where clones and added copies land in later
    // tests.
    void SetUp() override
    {
        StageTest::SetUp();
        activateOnly ({});
        placeCopy (0, -80.0f, 0.0f);
        placeCopy (1, -50.0f, 0.0f);
        placeCopy (2, -20.0f, 60.0f);
        placeCopy (3, 40.0f, 0.0f);
        placeCopy (5, 70.0f, 60.0f);
        placeMain (0.0f, 0.0f);
        // Each test begins with the main voice selected and no copy selected, the state that
        // expectSelection with an empty list and -1 describes.
        panel().selectMainVoice();
    }

    // A point of the stage where no voice stands.
    juce::Point<float> emptyPoint() { return { 40.0f, 40.0f }; }
    // Width of the stage rectangle from the geometry, used to turn shares of the stage into pixel
    // offsets.
    float stageWidth() { return geometry().getStage().getWidth(); }
};

TEST_F (StageInteractionTest, ClickOnEmptyStageSelectsTheMainVoice)
{
    struct Case { float dx, dy; const char* what; };
    // Movements up to 4 px, including the diagonal 2.8, 2.8 whose length is about 3.96 px, count
    // as a click rather than a lasso; the selection only changes on release.
    const Case cases[] = { { 0, 0, "click" }, { 3, 0, "3 px" }, { 4, 0, "exactly 4 px" }, { 2.8f, 2.8f, "4 px aslant" } };
    for (const auto& c : cases)
    {
        // Reselects copies 0 and 3 each round so the release visibly changes the selection back to
        // the main voice.
        select ({ 0, 3 });
        press (emptyPoint());
        dragTo (emptyPoint().translated (c.dx, c.dy));
        EXPECT_FALSE (stage().isLassoActive()) << c.what;
        EXPECT_EQ (panel().selectedCopies.size(), 2) << c.what << ": nothing changes before the release";
        release();
        expectSelection ({}, -1, c.what);
    }
    // Selection changes alone never create an undo step.
    EXPECT_FALSE (processor->canUndo());
}

TEST_F (StageInteractionTest, LassoSelectsTheCopiesItTouches)
{
    struct Case { M mods; std::initializer_list<int> selected; const char* what; };
    // A plain lasso replaces the selection, while Shift or Ctrl keep the earlier copies 1 and 2;
    // in each case the lassoed copy 5 becomes the focused one.
    const Case cases[] = {
        { left, { 5 }, "plain" },
        { shiftLeft, { 1, 2, 5 }, "Shift adds to the selection" },
        { ctrlLeft, { 1, 2, 5 }, "Ctrl adds to the selection" },
    };
    for (const auto& c : cases)
    {
        select ({ 1, 2 });
        const auto target = copyPosition (5);
        // The box runs from 30 px to 5 px up-left of copy 5's centre and never covers the centre,
        // so overlapping the marker is enough to select it.
        press (target.translated (-30.0f, -30.0f), c.mods);
        dragTo (target.translated (-5.0f, -5.0f));
        // The selection already follows the box while the button is held, and the release keeps it
        // as it was.
        EXPECT_TRUE (stage().isLassoActive()) << c.what;
        expectSelection (c.selected, 5, c.what);
        release();
        EXPECT_FALSE (stage().isLassoActive()) << c.what;
        expectSelection (c.selected, 5, c.what);
    }
}

TEST_F (StageInteractionTest, LassoShrinkingAwayFromACopyDropsIt)
{
    const auto target = copyPosition (3);
    press (target.translated (-30.0f, -30.0f));
    dragTo (target);
    expectSelection ({ 3 }, 3);
    // Pulling the corner back to 5 px from the press leaves a box far from copy 3, so the live
    // selection falls back to the main voice.
    dragTo (target.translated (-25.0f, -25.0f));
    expectSelection ({}, -1, "while it is drawn, the main voice");
    release();
}

TEST_F (StageInteractionTest, LassoWithoutWidthOrHeightSelectsNothing)
{
    struct Case { float dx0, dy0, dx1, dy1; const char* what; };
    // Each line passes straight through copy 5's centre yet has zero width or zero height, so a
    // lasso is drawn but touches nothing; the release then selects the main voice and drops copy
    // 1.
    const Case cases[] = { { 0, -40, 0, 40, "vertical line" }, { -60, 0, 60, 0, "horizontal line" } };
    for (const auto& c : cases)
    {
        select ({ 1 });
        const auto through = copyPosition (5);
        press (through.translated (c.dx0, c.dy0));
        dragTo (through.translated (c.dx1, c.dy1));
        ASSERT_TRUE (stage().isLassoActive()) << c.what;
        release();
        expectSelection ({}, -1, c.what);
    }
}

TEST_F (StageInteractionTest, PressOnASelectedCopyDragsTheWholeSelection)
{
    select ({ 0, 3 });
    // A drag of 0.1 of the stage width is 20 pan units, the 200-unit pan range being spread across
    // the width: copy 0 goes from -80 to -60 and copy 3 from 40 to 60, and the selection stays
    // focused on 3.
    dragFromTo (copyPosition (3), copyPosition (3).translated (0.1f * stageWidth(), 0.0f));
    expectSelection ({ 0, 3 }, 3);
    EXPECT_NEAR (copyValue (0, "pan"), -60.0f, 0.02f);
    EXPECT_NEAR (copyValue (3, "pan"), 60.0f, 0.02f);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Voice"));

    // A plain press on an unselected copy replaces the selection with that copy.
    click (copyPosition (5));
    expectSelection ({ 5 }, 5, "a plain press on an unselected copy");
}

TEST_F (StageInteractionTest, ShiftClickDeselectsThenTheDragMovesTheRest)
{
    select ({ 0, 3 });
    const auto start = copyPosition (3);
    // Shift on an already selected copy removes it at the press, so focus passes to copy 0 and the
    // drag moves only it: copy 0 ends at -60 while copy 3 keeps 40.
    press (start, shiftLeft);
    expectSelection ({ 0 }, 0);
    dragTo (start.translated (0.1f * stageWidth(), 0.0f));
    release();
    EXPECT_NEAR (copyValue (0, "pan"), -60.0f, 0.02f);
    EXPECT_FLOAT_EQ (copyValue (3, "pan"), 40.0f);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Voice"));
}

TEST_F (StageInteractionTest, ShiftClickOnAnUnselectedCopyAddsAndFocusesIt)
{
    select ({ 0 });
    // Shift on an unselected copy adds it and moves the focus to it.
    click (copyPosition (3), shiftLeft);
    expectSelection ({ 0, 3 }, 3);
}

TEST_F (StageInteractionTest, CtrlClickOnTheOnlySelectedCopyRecordsNothing)
{
    select ({ 3 });
    const auto start = copyPosition (3);
    // Ctrl on the only selected copy empties the selection, which counts as the main voice being
    // selected, yet the drag that follows leaves copy 3 at 40 and records no undo step.
    press (start, ctrlLeft);
    expectSelection ({}, -1);
    dragTo (start.translated (50.0f, -30.0f));
    release();
    EXPECT_FLOAT_EQ (copyValue (3, "pan"), 40.0f);
    EXPECT_FALSE (processor->canUndo());

    // The next drag is a step of its own, under its own name.
    dragFromTo (mainPosition(), mainPosition().translated (20.0f, 0.0f));
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Main Voice"));
}

TEST_F (StageInteractionTest, EachDragIsOneNamedStepAndAClickNone)
{
    struct Case { const char* what; bool onMain; float dx, dy; const char* step; };
    // Clicks record no step; a drag records exactly one, named after the kind of voice moved.
    const Case cases[] = {
        { "click on the main voice", true, 0, 0, nullptr },
        { "click on a copy", false, 0, 0, nullptr },
        { "drag of the main voice", true, 30, -20, "Move Main Voice" },
        { "drag of a copy", false, 30, -20, "Move Voice" },
    };
    for (const auto& c : cases)
    {
        // Clears the history so each case's steps are counted on their own.
        forgetUndoHistory();
        const auto from = c.onMain ? mainPosition() : copyPosition (3);
        press (from);
        // Five drag events along the way check that they all fold into one step rather than one
        // per event.
        for (int i = 1; i <= 5; ++i)
            dragTo (from.translated (c.dx * static_cast<float> (i) / 5.0f, c.dy * static_cast<float> (i) / 5.0f));
        release();
        EXPECT_EQ (undoSteps(), c.step == nullptr ? juce::StringArray() : juce::StringArray (c.step)) << c.what;
        // A click on the main voice selects it; a click on copy 3 selects and focuses that copy.
        if (c.onMain)
            expectSelection ({}, -1, c.what);
        else
            expectSelection ({ 3 }, 3, c.what);
    }
}

TEST_F (StageInteractionTest, FirstDragEventMovesTheVoiceAndThePressNothing)
{
    const auto start = mainPosition();
    press (start);
    // The press alone writes nothing.
    EXPECT_FLOAT_EQ (get ("mainPan"), 0.0f);
    dragTo (start.translated (1.0f, 0.0f));
    // A 1 px move is worth 200 / width pan units, the full pan range over the stage width, so the
    // voice follows from the very first drag event with no dead zone.
    EXPECT_NEAR (get ("mainPan"), 200.0f / stageWidth(), 0.01f);
    // While the main voice is selected, voice knob 4 shows its pan.
    EXPECT_NEAR (panel().getVoiceKnobs()[4]->getValue(), get ("mainPan"), 1e-4) << "the PAN knob follows";
    release();
}

TEST_F (StageInteractionTest, DraggedVoicesStopAtTheEdgesEachOnItsOwn)
{
    struct Case { const char* what; float dx, dy; float pan0, distance0, pan3, distance3; };
    // Each voice is clamped on its own, so their spacing is lost at an edge. Far left pulls both
    // copies from -80 and 40 to -100; far down brings both distances from 30 to 0 with pans kept;
    // 0.4 of the width adds 80 pan, taking copy 0 from -80 to 0 and copy 3 from 40 to 120, clamped
    // to 100.
    const Case cases[] = {
        { "far left", -2000.0f, 0.0f, -100.0f, 30.0f, -100.0f, 30.0f },
        { "far down", 0.0f, 2000.0f, -80.0f, 0.0f, 40.0f, 0.0f },
        { "to the right edge", 0.4f, 0.0f, 0.0f, 30.0f, 100.0f, 30.0f },
    };
    for (const auto& c : cases)
    {
        // Both copies are reset each round because the previous case moved them.
        placeCopy (0, -80.0f, 30.0f);
        placeCopy (3, 40.0f, 30.0f);
        select ({ 0, 3 });
        // Fractions of the stage width below 1 px stand for that share of it.
        const auto dx = std::abs (c.dx) < 1.0f ? c.dx * stageWidth() : c.dx;
        dragFromTo (copyPosition (0), copyPosition (0).translated (dx, c.dy));
        EXPECT_NEAR (copyValue (0, "pan"), c.pan0, 0.02f) << c.what;
        EXPECT_NEAR (copyValue (0, "distance"), c.distance0, 0.02f) << c.what;
        EXPECT_NEAR (copyValue (3, "pan"), c.pan3, 0.02f) << c.what;
        EXPECT_NEAR (copyValue (3, "distance"), c.distance3, 0.02f) << c.what;
    }
}

TEST_F (StageInteractionTest, DraggingUpMovesIntoTheDepthByTheSpanAtTheNewPlace)
{
    const auto start = copyPosition (3);
    // distanceSpan gives the pixel height of the distance range at that x; dragging up half of it
    // takes copy 3 from distance 0 to 50 and leaves its pan untouched.
    const auto span = geometry().distanceSpan (start.x);
    dragFromTo (start, start.translated (0.0f, -0.5f * span));
    EXPECT_NEAR (copyValue (3, "distance"), 50.0f, 0.02f);
    EXPECT_FLOAT_EQ (copyValue (3, "pan"), 40.0f);
}

//==============================================================================
TEST_F (StageInteractionTest, RightClickOnACopyOffersCloneAndDeleteForItAlone)
{
    // A right press on copy 1 narrows the selection to that copy alone, so Delete removes only
    // copy 1 although 0 and 3 were selected too.
    select ({ 0, 1, 3 });
    press (copyPosition (1), right);
    release();
    expectSelection ({ 1 }, 1);
    chooseFromOpenMenu (SorvanelGUI::deleteItem);

    EXPECT_FALSE (processor->getVoiceSettings (1).active);
    for (const auto stays : { 0, 2, 3, 5 })
        EXPECT_TRUE (processor->getVoiceSettings (stays).active) << stays;
    EXPECT_EQ (undoSteps(), juce::StringArray ("Delete Voice"));
}

TEST_F (StageInteractionTest, RightClickOnACopyThenCloneIt)
{
    press (copyPosition (3), right);
    release();
    // The clone takes the lowest free slot, 4, and stands 8 pan units from its source, here
    // inward: 40 becomes 32. It is then the only selected copy.
    chooseFromOpenMenu (SorvanelGUI::cloneItem);

    ASSERT_TRUE (processor->getVoiceSettings (4).active);
    EXPECT_NEAR (copyValue (4, "pan"), 32.0f, 0.001f);
    expectSelection ({ 4 }, 4);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Clone Voice"));
}

TEST_F (StageInteractionTest, DismissedMenusChangeNothing)
{
    for (const auto onCopy : { true, false })
    {
        press (onCopy ? copyPosition (3) : emptyPoint(), right);
        release();
        // Result 0 is what a dismissed JUCE pop-up menu returns, so neither menu acts and no step
        // is recorded.
        chooseFromOpenMenu (0);
    }
    EXPECT_EQ (processor->countActiveCopies(), 5);
    EXPECT_FALSE (processor->canUndo());
}

TEST_F (StageInteractionTest, RightClickOverTheMainVoiceAddsACopyAtThatPoint)
{
    const auto at = mainPosition();
    // The main voice stands at the front centre; a right press there opens the stage menu instead
    // of selecting it, and Add Copy places the new copy where geometry().placementAt maps that
    // point.
    press (at, right);
    release();
    expectSelection ({}, -1, "the main voice is not selected by the right button");
    chooseFromOpenMenu (SorvanelGUI::addCopyItem);

    ASSERT_TRUE (processor->getVoiceSettings (4).active);
    const auto expected = geometry().placementAt (at);
    ASSERT_TRUE (expected.has_value());
    EXPECT_NEAR (copyValue (4, "pan"), 0.0f, 0.01f);
    EXPECT_NEAR (copyValue (4, "distance"), expected->distance, 0.01f);
    EXPECT_NEAR (copyValue (4, "distance"), 0.0f, 0.01f) << "the front centre is pan 0, distance 0";
    expectSelection ({ 4 }, 4);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Add Voice"));
}

TEST_F (StageInteractionTest, MenusWithEightCopies)
{
    // With all eight slots active, choosing Add Copy or Clone must record nothing.
    activateOnly ({ 0, 1, 2, 3, 4, 5, 6, 7 });

    press (emptyPoint(), right);
    release();
    chooseFromOpenMenu (SorvanelGUI::addCopyItem);
    press (copyPosition (3), right);
    release();
    chooseFromOpenMenu (SorvanelGUI::cloneItem);

    EXPECT_FALSE (processor->canUndo());
}

TEST (StageMenuTest, ItemsOfTheTwoMenus)
{
    struct Item { int id; juce::String text; bool enabled; };
    // Flattens a menu into id, text and enabled state, writing a dash for separators so their
    // position can be checked.
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().isSeparator ? "-" : it.getItem().text, it.getItem().isEnabled });
        return items;
    };

    // The copy menu holds Clone as id 1, a separator, then Delete as id 2, both enabled.
    const auto copyMenu = itemsOf (SorvanelGUI::buildCopyMenu());
    ASSERT_EQ (copyMenu.size(), 3u);
    EXPECT_EQ (copyMenu[0].id, 1);
    EXPECT_EQ (copyMenu[0].text, "Clone");
    EXPECT_EQ (copyMenu[1].text, "-");
    EXPECT_EQ (copyMenu[2].id, 2);
    EXPECT_EQ (copyMenu[2].text, "Delete");
    EXPECT_TRUE (copyMenu[0].enabled && copyMenu[2].enabled);

    for (const auto canAdd : { true, false })
    {
        // The stage menu always has its single Add Copy item with id 1; canAdd only switches
        // whether it is enabled.
        const auto stageMenu = itemsOf (SorvanelGUI::buildStageMenu (canAdd));
        ASSERT_EQ (stageMenu.size(), 1u);
        EXPECT_EQ (stageMenu[0].id, 1);
        EXPECT_EQ (stageMenu[0].text, "Add Copy");
        EXPECT_EQ (stageMenu[0].enabled, canAdd);
    }
}

//==============================================================================
TEST_F (StageInteractionTest, PowerOffIgnoresTheMouse)
{
    select ({ 0 });
    // With the power off, presses, drags and right presses on a copy, the main voice and the empty
    // stage must leave the selection, positions and undo history unchanged and open no menu.
    setPower (false);
    for (const auto& [point, mods] : { std::pair { copyPosition (3), left }, std::pair { mainPosition(), left },
                                       std::pair { emptyPoint(), left }, std::pair { copyPosition (3), right } })
    {
        press (point, mods);
        dragTo (point.translated (40.0f, -40.0f));
        release();
    }
    expectSelection ({ 0 }, 0);
    EXPECT_FLOAT_EQ (copyValue (3, "pan"), 40.0f);
    EXPECT_FLOAT_EQ (get ("mainPan"), 0.0f);
    EXPECT_FALSE (isAnyMenuOpen());
    EXPECT_FALSE (processor->canUndo());
}

// The host switches the power off in the middle of a drag: the release still
// ends the step, and the next edit is a step of its own.
TEST_F (StageInteractionTest, PowerOffDuringADragStillEndsItsStep)
{
    const auto start = mainPosition();
    press (start);
    dragTo (start.translated (30.0f, 0.0f));
    setPower (false);
    dragTo (start.translated (60.0f, 0.0f));
    release();
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Main Voice"));
    const auto pan = get ("mainPan");

    setPower (true);
    forgetUndoHistory();
    // A drag event with no new press must not resume the finished drag, so mainPan keeps the value
    // read after the release.
    dragTo (start.translated (90.0f, 0.0f));
    EXPECT_FLOAT_EQ (get ("mainPan"), pan) << "the drag ended with the release";

    dragFromTo (copyPosition (3), copyPosition (3).translated (20.0f, 0.0f));
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Voice"));
}

TEST_F (StageInteractionTest, ClosingTheEditorMidDragEndsTheStep)
{
    const auto start = copyPosition (3);
    press (start);
    dragTo (start.translated (30.0f, 0.0f));
    // Closing the editor while the button is still held must close the open move step.
    closeEditor();
    EXPECT_EQ (undoSteps(), juce::StringArray ("Move Voice"));

    set ("mix", 20.0f);
    // A transaction opened afterwards appears as a separate, newer step, which shows the move step
    // was not left open to absorb later edits.
    processor->beginUndoTransaction ("Edit Sorvanel");
    set ("mix", 30.0f);
    processor->endUndoTransaction();
    EXPECT_EQ (undoSteps(), juce::StringArray ("Edit Sorvanel", "Move Voice"));
}

TEST_F (StageInteractionTest, StageWithoutSizeWritesOnlyFiniteValues)
{
    // With no width or height, every drag and menu action below must still leave each parameter
    // finite.
    stage().setBounds (0, 0, 0, 0);
    activateOnly ({ 0 });
    const juce::Point<float> origin;

    dragFromTo (origin, { 5.0f, -5.0f });
    press ({ 50.0f, 50.0f }, right);
    release();
    // On a zero-size stage the added copy in slot 1 gets the placement the Add Copy button gives
    // that slot with one copy active: pan 35, distance 26.
    chooseFromOpenMenu (SorvanelGUI::addCopyItem);
    press ({ 1.0f, 1.0f });
    dragTo ({ 9.0f, -300.0f });
    release();

    for (auto* parameter : processor->getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);
    ASSERT_TRUE (processor->getVoiceSettings (1).active) << "a copy was added";
    EXPECT_NEAR (copyValue (1, "pan"), 35.0f, 0.001f) << "with the button's placement";
    EXPECT_NEAR (copyValue (1, "distance"), 26.0f, 0.001f);
}

TEST_F (StageInteractionTest, PressOnTheStageGivesThePanelTheKeys)
{
    auto& e = *editor;
    e.setVisible (true);
    // The editor must be on the desktop and showing before anything in it can take the keyboard
    // focus.
    e.addToDesktop (0);
    ASSERT_TRUE (waitUntil ([&] { return e.isShowing(); }));
    click (emptyPoint());
    // The test polls until the panel holds the keyboard focus.
    EXPECT_TRUE (waitUntil ([&] { return panel().hasKeyboardFocus (false); }));
}
