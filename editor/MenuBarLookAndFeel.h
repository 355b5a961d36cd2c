/*
 * Declares the dark look-and-feel for the menu bar's pop-up menus. It overrides JUCE's
 * LookAndFeel_V4 hooks for drawing pop-up backgrounds, items and section headers, and for the menu
 * font and item size. It also holds three sizes, read through the inline getters.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark style of the menu bar's pop-up menus, sized from the bar's height.
class MenuBarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void setSizesFromBarHeight (float barHeight);

    float getItemFontHeight() const noexcept { return itemFontHeight; }
    float getHeaderFontHeight() const noexcept { return headerFontHeight; }
    int getItemHeight() const noexcept { return itemHeight; }

private:
    // Defaults kept in place as long as nothing sets other values.
    float itemFontHeight = 14.0f;
    float headerFontHeight = 13.0f;
    int itemHeight = 30;
};
