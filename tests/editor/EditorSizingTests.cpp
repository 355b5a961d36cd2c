/*
 * Checks the editor's window sizing: half-away rounding, the default size for each display area
 * and scale preset, and the resize limits derived from the display. It also checks how a size is
 * remembered in the processor, clamped when reopened and carried in the state chunk. The pure size
 * functions are checked against fixed display areas, while the window tests use whatever display
 * the editor opens on.
 */
#include "EditorTestSupport.h"

#include "editor/Rounding.h"

using namespace editortest;
using Preset = MenuBar::GuiScalePreset;

namespace
{
// Rectangles at the origin, so comparing two of them compares width and height only.
juce::Rectangle<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
juce::Rectangle<int> size (int w, int h) { return { w, h }; }

// The tests run on whatever screen the caller gives; sizes that depend on it
// come from the display the editor is on.
SorvanelAudioProcessorEditor::SizeLimits limitsOf (const SorvanelAudioProcessorEditor& e)
{
    return SorvanelAudioProcessorEditor::computeSizeLimits (e.getDisplayUserArea(), createPluginInfo());
}

juce::Rectangle<int> defaultOf (const SorvanelAudioProcessorEditor& e, Preset preset)
{
    return SorvanelAudioProcessorEditor::defaultSizeFor (e.getDisplayUserArea(), createPluginInfo(), preset);
}

// A size a user could drag the window to on this display, away from the default.
juce::Rectangle<int> userSize (const SorvanelAudioProcessorEditor& e, int preferredWidth)
{
    // On a 1920 by 1040 area, 1300 lies within 600 to 1760, and the height is 1300 / 1.56 = 833.3,
    // rounded to 833.
    const auto limits = limitsOf (e);
    const auto w = juce::jlimit (limits.minWidth, limits.maxWidth, preferredWidth);
    return size (w, juce::jlimit (limits.minHeight, limits.maxHeight, roundHalfAway (w / limits.aspect)));
}
} // namespace

TEST (RoundingTest, HalvesGoAwayFromZero)
{
    struct Case { double value; int expected; };
    const Case cases[] = { { 0.5, 1 }, { 1.5, 2 }, { 2.5, 3 }, { -0.5, -1 }, { -2.5, -3 }, { 2.4999, 2 }, { -1.2, -1 } };
    for (const auto& c : cases)
    {
        // Both overloads, double and float, must round the same halves away from zero.
        EXPECT_EQ (roundHalfAway (c.value), c.expected) << c.value;
        EXPECT_EQ (roundHalfAway (static_cast<float> (c.value)), c.expected) << c.value;
    }
    // What JUCE 7's own rounding does with the same half.
    EXPECT_EQ (juce::roundToInt (2.5), 2);
}

TEST (EditorSizingTest, DefaultSizeForEachDisplayAndScalePreset)
{
    struct Case { juce::Rectangle<int> area; juce::Rectangle<int> expected[5]; };
    // At 150 %, the 1920 and 1366 areas end at the display's height, 1040 and 728. On 2560 by 1400
    // the 150 % size comes out below the 125 % one. An area narrower than the 600 minimum gives
    // its own width at every preset, with a height of 500 / 1.56 = 320.5, rounded to 321.
    const Case cases[] = {
        { size (1920, 1040), { size (600, 385), size (815, 522), size (1087, 697), size (1359, 871), size (1622, 1040) } },
        { size (2560, 1400), { size (732, 469), size (1097, 703), size (1463, 938), size (1760, 1128), size (1751, 1122) } },
        { size (1366, 728), { size (600, 385), size (600, 385), size (761, 488), size (951, 610), size (1136, 728) } },
        { size (500, 400), { size (500, 321), size (500, 321), size (500, 321), size (500, 321), size (500, 321) } },
    };
    const auto info = createPluginInfo();
    for (const auto& c : cases)
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ (SorvanelAudioProcessorEditor::defaultSizeFor (c.area, info, static_cast<Preset> (p)), c.expected[p])
                << c.area.toString() << " preset " << p;
}

TEST (EditorSizingTest, ResizeLimitsFollowTheDisplay)
{
    struct Case { juce::Rectangle<int> area; int minW, minH, maxW, maxH; };
    // The maximum width is 1760 on the 1920 area and the display's width on the 1366 one. The
    // maximum height follows by the aspect: 1366 / 1.56 = 875.6 gives 876, above the display's own
    // 728.
    const Case cases[] = {
        { size (1920, 1040), 600, 385, 1760, 1128 },
        { size (1366, 728), 600, 385, 1366, 876 },
        { size (500, 400), 500, 321, 500, 321 }, // narrower than the minimum: the host cannot resize
    };
    for (const auto& c : cases)
    {
        const auto limits = SorvanelAudioProcessorEditor::computeSizeLimits (c.area, createPluginInfo());
        EXPECT_EQ (limits.minWidth, c.minW) << c.area.toString();
        EXPECT_EQ (limits.minHeight, c.minH) << c.area.toString();
        EXPECT_EQ (limits.maxWidth, c.maxW) << c.area.toString();
        EXPECT_EQ (limits.maxHeight, c.maxH) << c.area.toString();
        // The aspect is the float 1.56 widened, which is not exactly 1.56 as a double.
        EXPECT_DOUBLE_EQ (limits.aspect, static_cast<double> (1.56f));
    }
}

TEST (EditorSizingTest, ScaleFactorOfEachPreset)
{
    EXPECT_EQ (SorvanelAudioProcessorEditor::guiScaleFactor (Preset::scale50), 0.5);
    EXPECT_EQ (SorvanelAudioProcessorEditor::guiScaleFactor (Preset::scale75), 0.75);
    EXPECT_EQ (SorvanelAudioProcessorEditor::guiScaleFactor (Preset::scale100), 1.0);
    EXPECT_EQ (SorvanelAudioProcessorEditor::guiScaleFactor (Preset::scale125), 1.25);
    EXPECT_EQ (SorvanelAudioProcessorEditor::guiScaleFactor (Preset::scale150), 1.5);
    // A value outside the five presets falls back to 1.0.
    EXPECT_EQ (SorvanelAudioProcessorEditor::guiScaleFactor (static_cast<Preset> (9)), 1.0);
}

//==============================================================================
class EditorWindowTest : public EditorTest
{
};

TEST_F (EditorWindowTest, PluginMakesItsOwnEditor)
{
    ASSERT_TRUE (processor->hasEditor());
    auto& e = openEditor();
    const auto limits = limitsOf (e);
    // The host can resize only when the limits leave room, that is, when the minimum and maximum
    // widths differ.
    EXPECT_EQ (e.isResizable(), limits.minWidth != limits.maxWidth);
}

TEST_F (EditorWindowTest, FirstEditorOpensAtTheDisplayDefaultAndRemembersIt)
{
    auto& e = openEditor();
    ASSERT_FALSE (e.getDisplayUserArea().isEmpty());
    const auto expected = defaultOf (e, Preset::scale100);
    EXPECT_EQ (sizeOf (e), expected);
    // Opening with nothing remembered stores the default in the processor's remembered size at
    // once.
    EXPECT_TRUE (processor->savedWindowSizeSet.load());
    EXPECT_EQ (processor->savedWindowWidth.load(), static_cast<float> (expected.getWidth()));
    EXPECT_EQ (processor->savedWindowHeight.load(), static_cast<float> (expected.getHeight()));

    const auto limits = limitsOf (e);
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), limits.minWidth);
    EXPECT_EQ (constrainer->getMinimumHeight(), limits.minHeight);
    EXPECT_EQ (constrainer->getMaximumWidth(), limits.maxWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), limits.maxHeight);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), static_cast<double> (1.56f));
}

TEST_F (EditorWindowTest, ReopensAtTheUserSize)
{
    auto& e = openEditor();
    const auto dragged = userSize (e, 1300);
    e.setSize (dragged.getWidth(), dragged.getHeight());
    closeEditor();

    EXPECT_EQ (sizeOf (openEditor()), dragged);
}

TEST_F (EditorWindowTest, SizesBelowTheMinimumAreLaidOutButNotRemembered)
{
    struct Case { int w, h; bool remembered; };
    // 600 by 384 is one pixel under the 385 minimum height and is not remembered, while 600 by 385
    // is. A size that is not remembered leaves the 1000 by 641 set just before.
    const Case cases[] = { { 590, 378, false }, { 600, 384, false }, { 600, 385, true }, { 1300, 833, true } };
    for (const auto& c : cases)
    {
        auto& e = openEditor();
        // A known size the cases are measured against; 1000 / 1.56 = 641.0 gives 641.
        e.setSize (1000, 641);
        e.setSize (c.w, c.h);
        // The main panel follows even a size below the minimum.
        EXPECT_EQ (e.getMainPanel().getWidth(), c.w);
        const auto expected = c.remembered ? size (c.w, c.h) : size (1000, 641);
        EXPECT_EQ (size (juce::roundToInt (processor->savedWindowWidth.load()), juce::roundToInt (processor->savedWindowHeight.load())),
                   expected)
            << c.w << " x " << c.h;
        closeEditor();
    }
}

TEST_F (EditorWindowTest, RememberedSizeIsClampedValueByValueAndNotWrittenBack)
{
    // A width above the maximum and a height below the minimum, each clamped alone. The window
    // opens at the maximum width and the minimum height, off the aspect, and the stored values
    // stay as they were.
    processor->savedWindowWidth.store (5000.0f);
    processor->savedWindowHeight.store (100.0f);
    processor->savedWindowSizeSet.store (true);

    auto& e = openEditor();
    EXPECT_EQ (sizeOf (e), size (limitsOf (e).maxWidth, limitsOf (e).minHeight));
    EXPECT_EQ (processor->savedWindowWidth.load(), 5000.0f);
    EXPECT_EQ (processor->savedWindowHeight.load(), 100.0f);
}

TEST_F (EditorWindowTest, RememberedSizeTravelsWithTheProject)
{
    auto& e = openEditor();
    const auto dragged = userSize (e, 1200);
    e.setSize (dragged.getWidth(), dragged.getHeight());
    closeEditor();

    // The chunk from getStateInformation is loaded into a new processor, so the size can only have
    // come through the state.
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    processor = std::make_unique<SorvanelAudioProcessor>();
    processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (sizeOf (openEditor()), dragged);
}

TEST_F (EditorWindowTest, MenuBarOverTheMainPanel)
{
    auto& e = openEditor();
    e.setSize (1087, 697);
    // The menu bar takes a tenth of the height, 69.7 rounded to 70, and the main panel takes the
    // 627 below it.
    EXPECT_EQ (e.getMenuBar().getBounds(), juce::Rectangle<int> (0, 0, 1087, 70));
    EXPECT_EQ (e.getMainPanel().getBounds(), juce::Rectangle<int> (0, 70, 1087, 627));
    EXPECT_TRUE (e.getMenuBar().isVisible());
    EXPECT_TRUE (e.getMainPanel().isVisible());
}

TEST_F (EditorWindowTest, DisplaySizeChoiceResizesToThePresetDefault)
{
    auto& e = openEditor();
    e.setSize (1300, 833);

    // Item ids run in preset order from firstDisplaySizeItemId, so adding 4 picks the fifth, 150
    // %.
    MenuBar::handleDisplaySizeMenuResult (&e.getMenuBar(), MenuBar::firstDisplaySizeItemId + 4); // 150 %

    const auto expected = defaultOf (e, Preset::scale150);
    EXPECT_EQ (e.getGuiScalePreset(), Preset::scale150);
    EXPECT_EQ (e.getMenuBar().getGuiScalePreset(), Preset::scale150);
    EXPECT_EQ (sizeOf (e), expected);
    EXPECT_EQ (processor->savedWindowWidth.load(), static_cast<float> (expected.getWidth()));
    EXPECT_EQ (processor->savedWindowHeight.load(), static_cast<float> (expected.getHeight()));
    // The menu bar's height again follows a tenth of the new height.
    EXPECT_EQ (e.getMenuBar().getHeight(), roundHalfAway (0.1f * static_cast<float> (expected.getHeight())));
}

TEST_F (EditorWindowTest, ProjectStateRestoredWhileOpenTakesEffectAtTheNextOpening)
{
    auto& e = openEditor();
    const auto saved = userSize (e, 1300);
    e.setSize (saved.getWidth(), saved.getHeight());
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    e.setSize (1000, 641);

    // Restoring the state while the editor is open leaves its size alone; the restored size is
    // used only when the editor opens again.
    processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (sizeOf (e), size (1000, 641));
    closeEditor();
    EXPECT_EQ (sizeOf (openEditor()), saved);
}
