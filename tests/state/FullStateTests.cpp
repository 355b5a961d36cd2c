// Capture and apply of the full state, and the mended rules for
// states that come from outside (non-finite numbers, missing children,
// foreign roots).
#include "StateTestHelpers.h"

using namespace statetest;

namespace
{
// The processor's own state as XML text, with some edits to the text.
juce::String stateText (SorvanelAudioProcessor& p) { return xmlText (p.captureFullState()); }

// Parses XML text back into a tree, so raw text such as nan or 1e39 can reach the processor the
// way a file would bring it.
juce::ValueTree treeFrom (const juce::String& text) { return juce::ValueTree::fromXml (text); }

// Replaces the text between the quotes of the value that directly follows id="..." in the first
// match. This relies on the written XML putting value right after id.
juce::String withParamValue (juce::String text, const juce::String& id, const juce::String& value)
{
    const auto key = "id=\"" + id + "\" value=\"";
    const auto start = text.indexOf (key);
    EXPECT_GE (start, 0) << id;
    const auto valueStart = start + key.length();
    const auto valueEnd = text.indexOfChar (valueStart, '"');
    return text.substring (0, valueStart) + value + text.substring (valueEnd);
}

// Edits the first name="..." in the text. Root attributes are written before any child, so for the
// ui attributes that first match is the root's.
juce::String withAttribute (juce::String text, const juce::String& name, const juce::String& value)
{
    const auto key = name + "=\"";
    const auto start = text.indexOf (key);
    EXPECT_GE (start, 0) << name;
    const auto valueStart = start + key.length();
    const auto valueEnd = text.indexOfChar (valueStart, '"');
    return text.substring (0, valueStart) + value + text.substring (valueEnd);
}
} // namespace

TEST (FullState, CaptureHasTheSixRootAttributesInOrder)
{
    SorvanelAudioProcessor p;
    // These are characters that XML escapes, used to show the name is kept as given and not in its
    // escaped form.
    p.setCurrentPreset ("A & B <C>", true, false);
    p.savedWindowWidth = 640.0f;
    const auto state = p.captureFullState();

    ASSERT_TRUE (state.hasType ("PARAMETERS"));
    ASSERT_EQ (state.getNumProperties(), 6);
    EXPECT_EQ (state.getPropertyName (0).toString(), "uiCurrentPresetName");
    EXPECT_EQ (state.getPropertyName (1).toString(), "uiCurrentPresetIsUser");
    EXPECT_EQ (state.getPropertyName (2).toString(), "uiCurrentPresetModified");
    EXPECT_EQ (state.getPropertyName (3).toString(), "uiSavedWindowWidth");
    EXPECT_EQ (state.getPropertyName (4).toString(), "uiSavedWindowHeight");
    EXPECT_EQ (state.getPropertyName (5).toString(), "uiSavedWindowSizeSet");
    EXPECT_EQ (state["uiCurrentPresetName"].toString(), "A & B <C>");
    EXPECT_EQ (state.getNumChildren(), kNumParameters);

    // A fresh copy each time: changing it changes nothing live.
    auto copy = p.captureFullState();
    // Edits to a captured copy, at the root or in a child, must not reach the live processor or
    // the next capture.
    copy.setProperty ("uiCurrentPresetName", "Other", nullptr);
    copy.getChild (0).setProperty ("value", 1.0, nullptr);
    EXPECT_EQ (p.getCurrentPresetName(), "A & B <C>");
    EXPECT_TRUE (p.captureFullState().isEquivalentTo (state));
}

TEST (FullState, ApplyRefusesATreeThatIsNotAFullState)
{
    SorvanelAudioProcessor p;
    setEveryParameter (p);
    p.setCurrentPreset ("Keep", true, true);
    const auto before = p.captureFullState();

    auto foreign = before.createCopy();
    auto renamed = juce::ValueTree ("SETTINGS");
    renamed.copyPropertiesAndChildrenFrom (foreign, nullptr);

    // There are three refusals: an invalid tree, a full state under another root type, and a PARAM
    // tree used as a root. None may change anything, and the undo path refuses the renamed tree
    // too.
    EXPECT_FALSE (p.applyFullState ({}, true));
    EXPECT_FALSE (p.applyFullState (renamed, true));
    EXPECT_FALSE (p.applyFullState (juce::ValueTree ("PARAM"), true));
    EXPECT_TRUE (p.captureFullState().isEquivalentTo (before));
    EXPECT_FALSE (p.applyUndoSnapshot (renamed));
}

// Text reads as JUCE reads a number, by its leading number; only what is not
// finite as a float, or no value at all, is refused.
TEST (FullState, ValuesReadByTheirLeadingNumber)
{
    struct Case { juce::var value; bool read; float expected; };
    // A string with no leading number reads as 0 and counts as read. 1e39 is finite as a double
    // but beyond the float maximum of about 3.4e38, so it is refused like nan and inf. A refusal
    // leaves the output untouched, hence the -1 check.
    const Case cases[] = {
        { "", true, 0.0f },      { "abc", true, 0.0f },    { "12abc", true, 12.0f }, { " 2.5 ", true, 2.5f },
        { 7, true, 7.0f },       { "nan", false, 0.0f },   { "-inf", false, 0.0f },  { "1e39", false, 0.0f },
        { juce::var(), false, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString().toStdString());
        float result = -1.0f;
        EXPECT_EQ (FullState::readFiniteFloat (c.value, result), c.read);
        EXPECT_EQ (result, c.read ? c.expected : -1.0f);
    }
}

TEST (FullState, NonFiniteNumbersCountAsMissing)
{
    SorvanelAudioProcessor p;
    setEveryParameter (p);
    p.savedWindowWidth = 700.0f;
    p.savedWindowHeight = 450.0f;
    p.savedWindowSizeSet = true;
    const auto before = allValues (p);
    const auto ids = allParameterIDs (p);

    // This text keeps p's own values and is used only for the chunk test at the end. Its first six
    // parameters and three attributes get values that cannot be read as finite floats.
    auto text = stateText (p);
    const char* bad[] = { "nan", "inf", "-inf", "NaN", "1e300", "-1e39" };
    for (size_t i = 0; i < std::size (bad); ++i)
        text = withParamValue (text, ids[i], bad[i]);
    text = withAttribute (text, "uiSavedWindowWidth", "inf");
    text = withAttribute (text, "uiSavedWindowHeight", "nan");
    text = withAttribute (text, "uiCurrentPresetModified", "nan");

    // A source with other values for the remaining parameters.
    SorvanelAudioProcessor other;
    setEveryParameter (other, 0.61f);
    auto otherText = stateText (other);
    for (size_t i = 0; i < std::size (bad); ++i)
        otherText = withParamValue (otherText, ids[i], bad[i]);
    otherText = withAttribute (otherText, "uiSavedWindowWidth", "inf");
    otherText = withAttribute (otherText, "uiSavedWindowHeight", "-inf");
    // The flag is readable and set while both sizes are not, so the flag takes effect and the old
    // sizes stay.
    otherText = withAttribute (otherText, "uiSavedWindowSizeSet", "1");

    // Expected result: the six bad parameters keep p's values, all others take other's values, and
    // the unreadable sizes leave 700 × 450.
    ASSERT_TRUE (p.applyFullState (treeFrom (otherText), true));

    const auto after = allValues (p);
    const auto expected = allValues (other);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE (ids[i]);
        EXPECT_TRUE (std::isfinite (after[i]));
        if (i < std::size (bad))
            EXPECT_EQ (after[i], before[i]); // kept
        else
            EXPECT_EQ (after[i], expected[i]);
    }
    EXPECT_FLOAT_EQ (p.savedWindowWidth.load(), 700.0f);
    EXPECT_FLOAT_EQ (p.savedWindowHeight.load(), 450.0f);
    EXPECT_TRUE (p.savedWindowSizeSet.load());

    // The same through a chunk; the snapshot keeps only finite values.
    SorvanelAudioProcessor q;
    const auto qBefore = allValues (q);
    // A fresh processor is restored from the first text. Its first parameter keeps its default,
    // the nan modified flag counts as missing and so reads false, and the infinite width leaves
    // the fresh width of 500.
    restoreChunk (q, makeChunk (text));
    EXPECT_EQ (allValues (q)[0], qBefore[0]);
    EXPECT_FALSE (q.getPresetStatus().isModified());
    for (const auto& child : q.captureFullState())
        EXPECT_TRUE (std::isfinite (static_cast<double> (child["value"]))) << child["id"].toString();
    EXPECT_FLOAT_EQ (q.savedWindowWidth.load(), 500.0f);
}

TEST (FullState, ATreeLackingChildrenKeepsEveryParameterInLaterSnapshots)
{
    SorvanelAudioProcessor p;
    setEveryParameter (p);
    const auto before = allValues (p);

    juce::ValueTree partial ("PARAMETERS");
    juce::ValueTree spread ("PARAM");
    spread.setProperty ("id", "spread", nullptr);
    spread.setProperty ("value", 42.0, nullptr);
    partial.appendChild (spread, nullptr);
    juce::ValueTree noValue ("PARAM"); // a child without a value counts as missing too
    noValue.setProperty ("id", "mix", nullptr);
    partial.appendChild (noValue, nullptr);
    // An id no parameter has, and a child of another type, are both skipped without failing the
    // apply.
    juce::ValueTree unknown ("PARAM");
    unknown.setProperty ("id", "voice9_pan", nullptr);
    unknown.setProperty ("value", 3.0, nullptr);
    partial.appendChild (unknown, nullptr);
    partial.appendChild (juce::ValueTree ("SOMETHING"), nullptr);

    // Only spread changes; mix keeps its value because its child has none.
    ASSERT_TRUE (p.applyFullState (partial, true));
    EXPECT_FLOAT_EQ (p.getParameterValue ("spread"), 42.0f);

    const auto ids = allParameterIDs (p);
    const auto after = allValues (p);
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != "spread")
            EXPECT_EQ (after[i], before[i]) << ids[i];

    // Every later snapshot holds all 105 parameters with values, and nothing else.
    const auto snapshot = p.captureFullState();
    ASSERT_EQ (snapshot.getNumChildren(), kNumParameters);
    for (const auto& child : snapshot)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_TRUE (child.hasProperty ("value")) << child["id"].toString();
    }

    // ... and so does the chunk, which a fresh instance restores completely.
    SorvanelAudioProcessor fresh;
    // The chunk written after the partial apply restores a fresh instance to the same values, so
    // the missing children left no holes in it.
    restoreChunk (fresh, saveChunk (p));
    EXPECT_EQ (allValues (fresh), allValues (p));
}

TEST (FullState, MissingAttributesTakeTheirDefaults)
{
    SorvanelAudioProcessor p;
    p.setCurrentPreset ("Something", true, true);
    p.savedWindowWidth = 900.0f;
    p.savedWindowHeight = 577.0f;
    p.savedWindowSizeSet = true;

    auto state = p.captureFullState();
    // With no attributes at all, the name, user flag and modified flag take their defaults and the
    // size flag turns off, but the remembered width and height stay as they were.
    state.removeAllProperties (nullptr);
    ASSERT_TRUE (p.applyFullState (state, true));

    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_FALSE (p.isCurrentPresetUser());
    EXPECT_FALSE (p.getPresetStatus().isModified());
    EXPECT_FALSE (p.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ (p.savedWindowWidth.load(), 900.0f);
    EXPECT_FLOAT_EQ (p.savedWindowHeight.load(), 577.0f);
}

TEST (FullState, SizeFlagZeroClearsTheRememberedSizeOnly)
{
    SorvanelAudioProcessor p;
    p.savedWindowWidth = 900.0f;
    p.savedWindowSizeSet = true;
    auto state = p.captureFullState();
    // The state asks for 1200 with the flag off: only the flag is applied, and the stored width
    // stays at 900.
    state.setProperty ("uiSavedWindowWidth", 1200.0, nullptr);
    state.setProperty ("uiSavedWindowSizeSet", false, nullptr);
    ASSERT_TRUE (p.applyFullState (state, true));
    EXPECT_FALSE (p.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ (p.savedWindowWidth.load(), 900.0f);
}

TEST (FullState, PresetStatusIsRestoredOnlyWhenAsked)
{
    SorvanelAudioProcessor p;
    auto state = p.captureFullState();
    state.setProperty ("uiCurrentPresetName", "From File", nullptr);
    state.setProperty ("uiCurrentPresetIsUser", true, nullptr);

    p.setCurrentPreset ("Mine", false, false);
    // With false, the preset name and flags in the tree are ignored; with true, they replace the
    // current ones.
    ASSERT_TRUE (p.applyFullState (state, false));
    EXPECT_EQ (p.getCurrentPresetName(), "Mine");

    ASSERT_TRUE (p.applyFullState (state, true));
    EXPECT_EQ (p.getCurrentPresetName(), "From File");
    EXPECT_TRUE (p.isCurrentPresetUser());

    // An empty name becomes "Presets".
    state.setProperty ("uiCurrentPresetName", "", nullptr);
    ASSERT_TRUE (p.applyFullState (state, true));
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
}

TEST (FullState, ApplyDoesNotKeepTheGivenTree)
{
    SorvanelAudioProcessor p;
    auto state = p.captureFullState();
    state.getChildWithProperty ("id", "spread").setProperty ("value", 10.0, nullptr);
    ASSERT_TRUE (p.applyFullState (state, true));
    EXPECT_FLOAT_EQ (p.getParameterValue ("spread"), 10.0f);

    // Editing the tree after the apply reaches nothing, because the processor took the values and
    // not the tree. Its own state is a different tree, since ValueTree's == compares identity.
    state.getChildWithProperty ("id", "spread").setProperty ("value", 90.0, nullptr);
    EXPECT_FLOAT_EQ (p.getParameterValue ("spread"), 10.0f);
    EXPECT_FALSE (p.parameters.state == state);
}

TEST (FullState, SetParameterValueSnapsAndIgnoresUnknownIDs)
{
    SorvanelAudioProcessor p;
    // Out-of-range values clamp to the range, here 0 to 150 for spread, and mainNote snaps 3.4 to
    // 3.
    p.setParameterValue ("spread", 1000.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("spread"), 150.0f);
    p.setParameterValue ("spread", -5.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("spread"), 0.0f);
    p.setParameterValue ("mainNote", 3.4f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("mainNote"), 3.0f);

    const auto before = saveChunk (p);
    // voice9_pan and voice1_pann match no parameter, so nothing in the chunk changes, and reading
    // an unknown id gives 0.
    p.setParameterValue ("voice9_pan", 10.0f);
    p.setParameterValue ("voice1_pann", 10.0f);
    EXPECT_EQ (saveChunk (p), before);
    EXPECT_EQ (p.getParameterValue ("voice9_pan"), 0.0f);
}

TEST (FullState, OutOfRangeAndOffStepValuesAreSnappedInLaterSnapshots)
{
    SorvanelAudioProcessor p;
    p.setParameterValue ("spread", 12.5f);
    auto state = p.captureFullState();
    // hpf already at 20 Hz and spread already at 12.5: the parameters do not
    // change, yet the snapshot must not keep the foreign text.
    state.getChildWithProperty ("id", "voice2_hpf").setProperty ("value", 0.0, nullptr);
    // Expected after the apply: 0 clamps to 20, 12.504 snaps to 12.5, and 99 clamps to the
    // mainNote maximum of 12.
    state.getChildWithProperty ("id", "spread").setProperty ("value", 12.504, nullptr);
    state.getChildWithProperty ("id", "mainNote").setProperty ("value", 99.0, nullptr);
    ASSERT_TRUE (p.applyFullState (state, true));

    const auto after = p.captureFullState();
    EXPECT_DOUBLE_EQ (static_cast<double> (after.getChildWithProperty ("id", "voice2_hpf")["value"]), 20.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (after.getChildWithProperty ("id", "spread")["value"]), 12.5);
    EXPECT_DOUBLE_EQ (static_cast<double> (after.getChildWithProperty ("id", "mainNote")["value"]), 12.0);

    SorvanelAudioProcessor fresh;
    // A fresh instance restored from that chunk writes the same chunk back, so the snapped values
    // survive a round trip unchanged.
    restoreChunk (fresh, saveChunk (p));
    EXPECT_EQ (saveChunk (fresh), saveChunk (p));
}
