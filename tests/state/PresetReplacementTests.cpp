// Which listed user preset a save under a typed name would replace.
#include "StateTestHelpers.h"

using namespace statetest;

namespace
{
class PresetReplacementTest : public StateTest
{
protected:
    SorvanelAudioProcessor p;
    PresettableProcessor& presets = p;
};
} // namespace

TEST_F (PresetReplacementTest, TypedNamesJudgedByTheFileTheStoreWouldWrite)
{
    ASSERT_TRUE (presets.saveUserPreset ("Vox"));
    ASSERT_TRUE (presets.saveUserPreset ("Lead  Verse"));

    struct Case { const char* typed; const char* replaced; };
    const Case cases[] = {
        { "Vox", "Vox" },          { "Vox?", "Vox" },  { "  Vox.  ", "Vox" }, { "Lead / Verse!", "Lead  Verse" },
        { "Voxx", "" },            { "", "" },         { "   ", "" },         { "Vo x", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presets.findUserPresetReplacedBy (c.typed), c.replaced) << "'" << c.typed << "'";

    // Where the file system ignores letter case, "vox" saves over "Vox" too.
    const auto lowerCaseReplaces = userPresetStore().wouldReplaceExistingPreset ("vox");
    EXPECT_EQ (presets.findUserPresetReplacedBy ("vox"), lowerCaseReplaces ? "Vox" : "");
}

TEST_F (PresetReplacementTest, NothingIsReplacedWithoutAPresetFolder)
{
    EXPECT_EQ (presets.findUserPresetReplacedBy ("Vox"), "");
    EXPECT_EQ (presets.findUserPresetReplacedBy ("Preset"), "");
}
