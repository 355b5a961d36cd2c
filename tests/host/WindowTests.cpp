#include "WindowFixture.h"

namespace sorvanel_host
{

// The host can open, close and reopen the plug-in's window as often as the
// user likes while audio runs.
TEST_F (WindowTest, EditorReopensWhileAudioRuns)
{
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (openEditor()) << "round " << round;
        EXPECT_GT (editorSize().getWidth(), 10);
        EXPECT_GT (editorSize().getHeight(), 10);

        const auto blocks = harness().audio().blocksProcessed();
        ASSERT_TRUE (waitFor (until ("the audio thread goes on with the editor open",
                                     [&] { return harness().audio().blocksProcessed() > blocks + 8; })));
        closeEditor();
    }
    EXPECT_TRUE (harness().audio().outputFinite());
}

// A project's state restored into a fresh instance: the host sees its values
// and the editor opens on it.
TEST_F (WindowTest, FreshInstanceOpensItsEditorOnARestoredState)
{
    auto fullState = juce::parseXML (R"(<PARAMETERS><PARAM id="mix" value="25.0"/></PARAMETERS>)");
    ASSERT_NE (fullState, nullptr);
    const auto state = WindowHarness::hostStateFromFullState (*fullState);
    ASSERT_TRUE (harness().load (&state)) << harness().lastError();

    EXPECT_EQ (valueText ("mix"), "25.00");
    ASSERT_TRUE (openEditor());

    ASSERT_TRUE (reloadWithSavedState());
    EXPECT_EQ (valueText ("Mix"), "25.00");
    ASSERT_TRUE (openEditor());
}
} // namespace sorvanel_host
