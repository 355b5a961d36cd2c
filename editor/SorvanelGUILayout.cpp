/*
 * Divides the editor into its panels and places every child control, all in proportion to the
 * component's current size. resized() cuts a header strip off the top and the global panel off the
 * bottom, then splits what is left into the voice panel on the right and the stage on the left.
 * The resulting rectangles go into public fields that the painting code reads later. resized()
 * then places the power switch, the global knobs, the two button pairs and the eight-knob voice
 * grid. placeKnob() and styleKnobTextBox() fit each knob and its value box into its cell.
 */
#include "editor/SorvanelGUI.h"

#include "editor/Rounding.h"
#include "editor/StageView.h"

namespace
{
// Panel layout, as fractions of the rectangle each step works on.
constexpr float kContentInsetX = 0.03f, kContentInsetY = 0.035f;
constexpr float kHeaderStripHeight = 0.15f;
constexpr float kHeaderInsetX = 0.01f, kHeaderInsetY = 0.08f;
constexpr float kGlobalPanelHeight = 0.3f;
// The voice panel takes this share of the width left after the header strip and global panel are
// removed; the stage gets the rest.
constexpr float kVoicePanelWidth = 0.375f;
constexpr float kStageInsetX = 0.025f, kStageInsetY = 0.08f;
constexpr float kVoicePanelInsetX = 0.01f, kVoicePanelInsetY = 0.04f;
// The power switch is square: the smaller of these two sides, so it fits both a wide, short header
// and a narrow one.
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

// The column and row each voice knob stands in, by its number (LEVEL, NOTE,
// PITCH, DELAY, PAN, DISTANCE, HPF, LPF).
constexpr int kVoiceKnobColumn[] = { 0, 0, 1, 1, 2, 3, 2, 3 };
// With the columns, this puts LEVEL, DELAY, PAN and DISTANCE on the top row and NOTE, PITCH, HPF
// and LPF below them, so PITCH sits under DELAY rather than under NOTE.
constexpr int kVoiceKnobRow[] = { 0, 1, 1, 0, 0, 0, 1, 1 };

// Two buttons side by side near the top right of a panel, as fractions of it.
struct ButtonPairLayout
{
    float width, gap, right, top, height;
};

// For example, in a panel 400 wide with width 0.265 and gap 0.042, the pair spans 106 px with a
// 4.45 px gap, each button is 50.77 px wide, and the pair starts 286 px from the panel's left
// edge, ending 8 px short of its right edge.
void placeButtonPair (juce::Rectangle<float> panel, const ButtonPairLayout& layout, juce::Button& first, juce::Button& second)
{
    const auto pairWidth = layout.width * panel.getWidth();
    const auto gap = pairWidth * layout.gap;
    const auto width = (pairWidth - gap) * 0.5f;
    // The left edge is measured back from the panel's right edge, so the pair stays pinned to the
    // right as the panel widens.
    const auto left = panel.getX() + panel.getWidth() - layout.right * panel.getWidth();
    const auto top = panel.getY() + layout.top * panel.getHeight();
    const auto height = layout.height * panel.getHeight();
    first.setBounds (roundedBounds (left, top, width, height));
    second.setBounds (roundedBounds (left + width + gap, top, width, height));
}
} // namespace

void SorvanelGUI::resized()
{
    const auto bounds = getLocalBounds().toFloat();
    auto content = bounds.reduced (kContentInsetX * bounds.getWidth(), kContentInsetY * bounds.getHeight());

    // The order matters: the header comes off the full content, the global panel off what remains,
    // and the voice panel's width is a share of the remainder after both.
    headerStripBounds = content.removeFromTop (kHeaderStripHeight * content.getHeight());
    headerBounds = headerStripBounds.reduced (kHeaderInsetX * headerStripBounds.getWidth(), kHeaderInsetY * headerStripBounds.getHeight());
    globalPanelBounds = content.removeFromBottom (kGlobalPanelHeight * content.getHeight());
    const auto voicePanel = content.removeFromRight (kVoicePanelWidth * content.getWidth());
    const auto stagePanel = content;
    stagePanelBounds = stagePanel.reduced (kStageInsetX * stagePanel.getWidth(), kStageInsetY * stagePanel.getHeight());
    voicePanelBounds = voicePanel.reduced (kVoicePanelInsetX * voicePanel.getWidth(), kVoicePanelInsetY * voicePanel.getHeight());

    // The stage may not exist yet when resized() runs, so it is placed only when it does.
    if (stageView != nullptr)
        stageView->setBounds (roundedBounds (stagePanelBounds));

    {
        const auto& h = headerBounds;
        // The switch is centred vertically in the header, with its right edge kPowerRightGap of
        // the header's width in from the right.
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
            // The last cell takes whatever width is left, so rounding in the earlier cells never
            // leaves a gap at the panel's right end.
            const auto cell = i + 1 < globalKnobs.size() ? inner.removeFromLeft (cellWidth) : inner;
            globalKnobCells[i] = cell.reduced (kGlobalCellInset * cellWidth, 0.0f);
            placeKnob (*globalKnobs[i], globalKnobCells[i]);
        }
    }

    // Add Copy and Delete lie inside the stage's area, at its top right.
    placeButtonPair (stagePanelBounds, { kStageButtonsWidth, kStageButtonsGap, kStageButtonsRight, kStageButtonsTop, kStageButtonsHeight },
                     addCopyButton, deleteButton);
    // The buttons overlap the stage view, so they are raised above it to stay visible and
    // clickable; false keeps them from taking keyboard focus.
    addCopyButton.toFront (false);
    deleteButton.toFront (false);
    placeButtonPair (voicePanelBounds, { kVoiceButtonsWidth, kVoiceButtonsGap, kVoiceButtonsRight, kVoiceButtonsTop, kVoiceButtonsHeight },
                     muteButton, soloButton);

    {
        const auto& v = voicePanelBounds;
        auto inner = v.reduced (kVoiceInnerInsetX * v.getWidth(), kVoiceInnerInsetY * v.getHeight());
        // The title band is sized from the whole voice panel's height, not the inset one, so it
        // matches the title box used in painting.
        inner.removeFromTop (kVoiceTitleHeight * v.getHeight());
        const auto rest = inner.getHeight();
        std::array<juce::Rectangle<float>, 2> rows;
        // Two equal rows split the remaining height, with a gap of kVoiceRowGap of that height
        // between them.
        rows[0] = inner.removeFromTop ((rest - kVoiceRowGap * rest) * 0.5f);
        inner.removeFromTop (kVoiceRowGap * rest);
        rows[1] = inner;

        const auto innerWidth = inner.getWidth();
        const auto columnGap = kVoiceColumnGap * innerWidth;
        // Four columns share the width left after three gaps; for example, a width of 300 gives
        // gaps of 9.6 and columns of 67.8.
        const auto columnWidth = (innerWidth - 3.0f * columnGap) * 0.25f;
        std::array<juce::Rectangle<float>, 4> columns;
        auto across = inner;
        for (size_t c = 0; c < columns.size(); ++c)
        {
            // The last column takes the remainder. The gap removed after it only shrinks a scratch
            // rectangle and affects nothing.
            columns[c] = c + 1 < columns.size() ? across.removeFromLeft (columnWidth) : across;
            across.removeFromLeft (columnGap);
        }

        const auto voiceKnobs = getVoiceKnobs();
        for (size_t k = 0; k < voiceKnobs.size(); ++k)
        {
            const auto& column = columns[static_cast<size_t> (kVoiceKnobColumn[k])];
            const auto& row = rows[static_cast<size_t> (kVoiceKnobRow[k])];
            // A cell is its column's span crossed with its row's span, then inset so neighbouring
            // knobs do not touch.
            voiceKnobCells[k] = juce::Rectangle<float> (column.getX(), row.getY(), column.getWidth(), row.getHeight())
                                    .reduced (kVoiceCellInsetX * column.getWidth(), kVoiceCellInsetY * row.getHeight());
            placeKnob (*voiceKnobs[k], voiceKnobCells[k]);
        }
    }

    // This runs only after every control has its bounds.
    showMainControls();
}

void SorvanelGUI::placeKnob (juce::Slider& knob, juce::Rectangle<float> cell)
{
    // For example, a cell 80 wide and 100 high gives a 74 px square dial, placed 6.5 px from the
    // top. The bounds are 94 px high, adding 20 px for the value box underneath.
    const auto side = juce::jmin (kKnobSideOfCellHeight * cell.getHeight(), cell.getWidth());
    knob.setBounds (roundedBounds (cell.getX() + cell.getWidth() / 2.0f - side / 2.0f, cell.getY() + kKnobTop * cell.getHeight(),
                                   side, side + kKnobValueBoxRoom * cell.getHeight()));
    styleKnobTextBox (knob, cell);
}

void SorvanelGUI::styleKnobTextBox (juce::Slider& knob, juce::Rectangle<float> cell)
{
    const auto width = roundHalfAway (kValueBoxWidth * cell.getWidth());
    const auto height = roundHalfAway (kValueBoxHeight * cell.getHeight());
    // The text box style is set only when its size changes, because setting it gives the slider a
    // fresh value box. The font is reapplied on every call, so it also covers a freshly created
    // box.
    if (width != knob.getTextBoxWidth() || height != knob.getTextBoxHeight())
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, width, height);

    // The slider's new value box starts with the default font, so this follows any size change.
    if (auto* box = findValueBox (knob))
    {
        // The value font scales with the cell's height: 13 px in a cell 100 high.
        box->setFont (juce::Font (kValueBoxFont * cell.getHeight(), juce::Font::plain));
        box->setJustificationType (juce::Justification::centred);
    }
}
