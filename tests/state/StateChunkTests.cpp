// The host state chunk, byte for byte, its round trip and the
// chunks that must change nothing.
#include "StateTestHelpers.h"

#include "state/StateChunk.h"

#include <random>

using namespace statetest;

namespace
{
juce::uint32 readLE32 (const juce::MemoryBlock& b, size_t offset)
{
    // Reads the four bytes at offset as little-endian whatever the host's byte order.
    return juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (b.getData(), offset));
}

// Overwrites only the count field at offset 4, lowest byte first: 0x7fffffff becomes ff ff ff 7f.
void writeCount (juce::MemoryBlock& chunk, juce::uint32 count)
{
    const juce::uint8 bytes[] { static_cast<juce::uint8> (count), static_cast<juce::uint8> (count >> 8),
                                static_cast<juce::uint8> (count >> 16), static_cast<juce::uint8> (count >> 24) };
    chunk.copyFrom (bytes, 4, 4);
}

juce::String textOf (const juce::MemoryBlock& b)
{
    // The text starts after the 4-byte mark and the 4-byte count, and is as many bytes long as the
    // count says.
    return juce::String::fromUTF8 (static_cast<const char*> (b.getData()) + 8, static_cast<int> (readLE32 (b, 4)));
}

// A processor in a well-defined, non-default state with one undo step recorded.
void prepareDistinctState (SorvanelAudioProcessor& p)
{
    // Records one undo step so tests can check a restore keeps or drops the undo history.
    p.beginUndoTransaction ("Edit Sorvanel");
    setEveryParameter (p, 0.21f);
    p.endUndoTransaction();
    // The flags make it a user preset marked modified, which is why tests expect the display name
    // "Before *".
    p.setCurrentPreset ("Before", true, true);
    p.savedWindowWidth = 700.0f;
    p.savedWindowHeight = 448.0f;
    p.savedWindowSizeSet = true;
}
} // namespace

TEST (StateChunk, LayoutIsByteExact)
{
    SorvanelAudioProcessor p;
    const auto chunk = saveChunk (p);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());

    // At least ten bytes: an 8-byte header, the trailing zero and some text.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The count excludes the header and the trailing zero: size minus 4 mark, 4 count and 1 zero
    // byte.
    EXPECT_EQ (readLE32 (chunk, 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = textOf (chunk);
    // The count is in UTF-8 bytes, not characters.
    EXPECT_EQ (static_cast<size_t> (text.getNumBytesAsUTF8()), chunk.getSize() - 9);
    // Unlike the CRLF preset files, the chunk joins the declaration and the root with one space
    // and holds no line breaks or tabs.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));
    EXPECT_FALSE (text.containsChar (0));
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>"));

    // The six root attributes in order, with the framework's text forms.
    EXPECT_TRUE (text.contains ("<PARAMETERS uiCurrentPresetName=\"Presets\" uiCurrentPresetIsUser=\"0\" "
                                "uiCurrentPresetModified=\"0\" uiSavedWindowWidth=\"500.0\" "
                                "uiSavedWindowHeight=\"500.0\" uiSavedWindowSizeSet=\"0\">"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One PARAM child per parameter, each with just its id and value.
    EXPECT_EQ (xml->getNumChildElements(), kNumParameters);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
        EXPECT_EQ (child->getNumAttributes(), 2);
    }
}

TEST (StateChunk, EncodeWritesMarkCountTextAndZero)
{
    // A small tree, so the expected bytes can be written out by hand.
    juce::ValueTree tree ("PARAMETERS");
    tree.setProperty ("uiCurrentPresetName", "A & B", nullptr);
    tree.setProperty ("uiSavedWindowWidth", 500.0, nullptr);
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", "mix", nullptr);
    child.setProperty ("value", 12.5, nullptr);
    tree.appendChild (child, nullptr);

    // The '&' in the preset name appears escaped as &amp;, and 500.0 keeps its ".0".
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS uiCurrentPresetName=\"A &amp; B\" "
                             "uiSavedWindowWidth=\"500.0\"><PARAM id=\"mix\" value=\"12.5\"/></PARAMETERS>";
    std::string expected = "VC2!";
    const auto n = static_cast<juce::uint32> (text.size());
    // The count is appended lowest byte first, matching readLE32.
    for (int shift = 0; shift < 32; shift += 8)
        expected += static_cast<char> ((n >> shift) & 0xff);
    expected += text;
    expected += '\0';

    // An existing block is replaced, not appended to.
    juce::MemoryBlock chunk (5000, true);
    ASSERT_TRUE (StateChunk::encode (tree, chunk));
    EXPECT_EQ (std::string (static_cast<const char*> (chunk.getData()), chunk.getSize()), expected);

    juce::MemoryBlock invalid ("xx", 2);
    // An invalid tree fails and leaves the output block empty rather than holding the old bytes.
    EXPECT_FALSE (StateChunk::encode ({}, invalid));
    EXPECT_EQ (invalid.getSize(), 0u);
}

TEST (StateChunk, RoundTripsEveryParameterStatusAndSize)
{
    SorvanelAudioProcessor source;
    setEveryParameter (source);
    source.setCurrentPreset ("Lead  Verse", true, true);
    source.savedWindowWidth = 812.5f;
    source.savedWindowHeight = 520.25f;
    source.savedWindowSizeSet = true;
    const auto chunk = saveChunk (source);

    SorvanelAudioProcessor target;
    target.beginUndoTransaction ("Edit Sorvanel");
    target.setParameterValue ("mix", 12.0f);
    target.endUndoTransaction();
    // Left open on purpose to see what a restore does with an unfinished transaction.
    target.beginUndoTransaction ("Move Voice"); // open across the restore
    ASSERT_TRUE (target.canUndo());

    restoreChunk (target, chunk);

    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_EQ (target.getCurrentPresetName(), "Lead  Verse");
    EXPECT_TRUE (target.isCurrentPresetUser());
    // The modified flag comes from the chunk, so the display name gains " *".
    EXPECT_TRUE (target.getPresetStatus().isModified());
    EXPECT_EQ (target.getCurrentPresetDisplayName(), "Lead  Verse *");
    EXPECT_FLOAT_EQ (target.savedWindowWidth.load(), 812.5f);
    EXPECT_FLOAT_EQ (target.savedWindowHeight.load(), 520.25f);
    EXPECT_TRUE (target.savedWindowSizeSet.load());
    // A restore clears both undo and redo history.
    EXPECT_FALSE (target.canUndo());
    EXPECT_FALSE (target.canRedo());

    // The transaction that was open was dropped: its end records nothing.
    target.setParameterValue ("mix", 3.0f);
    target.endUndoTransaction();
    EXPECT_FALSE (target.canUndo());

    // A second save after the restore is byte-identical to the first.
    SorvanelAudioProcessor again;
    restoreChunk (again, chunk);
    // Restoring and saving again reproduces the chunk byte for byte, so nothing is lost or
    // reordered in the round trip.
    EXPECT_EQ (saveChunk (again), chunk);
}

TEST (StateChunk, RestoreDoesNotMarkThePresetModified)
{
    SorvanelAudioProcessor source;
    setEveryParameter (source);
    // The preset is saved as a factory preset, not modified.
    source.setCurrentPreset ("Wide Pair", false, false);
    const auto chunk = saveChunk (source);

    SorvanelAudioProcessor target;
    restoreChunk (target, chunk);
    EXPECT_FALSE (target.getPresetStatus().isModified());
    EXPECT_EQ (target.getCurrentPresetDisplayName(), "Wide Pair");
    // The modified flag is not suppressed after a restore, so the next edit still marks the
    // preset, as the lines below show.
    EXPECT_FALSE (target.getPresetStatus().isModifiedFlagSuppressed());

    target.setParameterValue ("spread", 10.0f);
    EXPECT_EQ (target.getCurrentPresetDisplayName(), "Wide Pair *");
}

namespace
{
// The name goes to SCOPED_TRACE so a failing case can be told apart.
struct MalformedChunk
{
    const char* name;
    juce::MemoryBlock bytes;
};

std::vector<MalformedChunk> malformedChunks()
{
    SorvanelAudioProcessor donor;
    setEveryParameter (donor, 0.77f);
    // Built from a real chunk with distinct values, so each case differs from a valid chunk in one
    // respect.
    const auto good = saveChunk (donor);
    const auto goodText = textOf (good);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    std::vector<MalformedChunk> list;
    list.push_back ({ "empty", {} });
    list.push_back ({ "one byte", juce::MemoryBlock (goodBytes, 1) });
    // Exactly the header, with no text or trailing zero.
    list.push_back ({ "exactly 8 bytes", juce::MemoryBlock (goodBytes, 8) });

    for (int i = 0; i < 4; ++i)
    {
        auto wrong = good;
        // Flipping the low bit of one mark byte at a time makes four cases, one per byte.
        static_cast<char*> (wrong.getData())[i] ^= 0x01;
        list.push_back ({ "wrong mark", wrong });
    }

    auto zero = good;
    zero.copyFrom ("\0\0\0\0", 4, 4);
    list.push_back ({ "count 0", zero });

    auto negative = good;
    // All ones read as a signed 32-bit count give -1.
    negative.copyFrom ("\xff\xff\xff\xff", 4, 4);
    list.push_back ({ "count -1", negative });

    // More than 1 MiB of real text is refused, whatever the count says (the
    // text padded with spaces, which would parse).
    {
        const auto cap = static_cast<int> (FullState::maxTextBytes);
        // Padding brings the text to cap+1 bytes; spaces keep it parsable, so only the size can
        // refuse it.
        auto padded = makeChunk (goodText + juce::String::repeatedString (" ", cap + 1 - goodText.getNumBytesAsUTF8()));
        list.push_back ({ "count over the cap", padded });

        // push_back copied the block, so rewriting its count here leaves the previous case
        // unchanged.
        writeCount (padded, 0x7fffffff);
        list.push_back ({ "count 2^31-1 over more than the cap", padded });
    }

    // Cut in half with the count still claiming the full text.
    list.push_back ({ "truncated XML", juce::MemoryBlock (goodBytes, good.getSize() / 2) });
    // makeChunk writes a matching count, so only the XML itself is cut short.
    list.push_back ({ "truncated XML, count fixed", makeChunk (goodText.substring (0, goodText.length() / 2)) });
    list.push_back ({ "no root element", makeChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") });
    list.push_back ({ "not XML", makeChunk ("hello, world") });
    list.push_back ({ "foreign root", makeChunk (goodText.replace ("PARAMETERS", "SETTINGS")) });
    list.push_back ({ "foreign root, no children", makeChunk ("<FOO uiCurrentPresetName=\"X\"/>") });
    list.push_back ({ "DOCTYPE",
                      makeChunk (goodText.replace ("?> <PARAMETERS",
                                                   "?> <!DOCTYPE PARAMETERS [<!ENTITY x \"y\">]> <PARAMETERS")) });
    list.push_back ({ "DOCTYPE with external entity",
                      makeChunk ("<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS SYSTEM \"/etc/passwd\">"
                                 "<PARAMETERS uiCurrentPresetName=\"&x;\"/>") });
    list.push_back ({ "lower-case doctype", makeChunk ("<!doctype PARAMETERS><PARAMETERS/>") });

    {
        auto text = goodText.toStdString();
        text[text.size() / 2] = '\xff';
        juce::MemoryBlock b;
        // Built by hand because makeChunk takes a juce::String, which cannot carry these bytes.
        // writeInt stores little-endian, so the first integer lays down the mark bytes checked in
        // the layout test.
        juce::MemoryOutputStream out (b, false);
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
        out.flush();
        list.push_back ({ "invalid UTF-8", b });

        text = goodText.toStdString();
        // A zero byte in the middle while the count still covers the full text.
        text[text.size() / 2] = '\0';
        b.reset();
        juce::MemoryOutputStream out2 (b, false);
        out2.writeInt (0x21324356);
        out2.writeInt (static_cast<int> (text.size()));
        out2.write (text.data(), text.size());
        out2.writeByte (0);
        out2.flush();
        list.push_back ({ "zero byte inside the text", b });
    }

    // A fixed seed keeps the random cases the same on every run.
    std::mt19937 rng (1234);
    // 9 is the smallest size that holds a header and a trailing byte.
    for (int n : { 9, 64, 4096 })
    {
        juce::MemoryBlock random (static_cast<size_t> (n));
        for (size_t i = 0; i < random.getSize(); ++i)
            random[i] = static_cast<char> (rng() & 0xff);
        list.push_back ({ "random bytes", random });

        // Random bytes behind a correct mark and count.
        random.copyFrom ("VC2!", 0, 4);
        // The count obeys the size-minus-9 rule, so only the text is wrong.
        const auto count = static_cast<juce::uint32> (n - 9);
        random.copyFrom (&count, 4, 4);
        list.push_back ({ "random bytes behind a mark", random });
    }
    return list;
}
} // namespace

TEST (StateChunk, MalformedChunksChangeNothing)
{
    for (auto& malformed : malformedChunks())
    {
        SCOPED_TRACE (malformed.name);

        SorvanelAudioProcessor p;
        prepareDistinctState (p);
        // A transaction is open before the restore, so the checks below can see that a refused
        // chunk keeps it.
        p.beginUndoTransaction ("Move Voice");
        const auto before = saveChunk (p);

        // An empty block passes a null pointer with size zero.
        p.setStateInformation (malformed.bytes.getSize() > 0 ? malformed.bytes.getData() : nullptr,
                               static_cast<int> (malformed.bytes.getSize()));

        // A byte-identical save shows parameters, preset status and window size all stayed as they
        // were.
        EXPECT_EQ (saveChunk (p), before);
        EXPECT_TRUE (p.canUndo());
        EXPECT_TRUE (p.getUndoTransactions().isTransactionOpen());
        EXPECT_TRUE (p.savedWindowSizeSet.load());
        EXPECT_EQ (p.getCurrentPresetDisplayName(), "Before *");
    }
}

TEST (StateChunk, NullDataWithASizeIsIgnored)
{
    SorvanelAudioProcessor p;
    prepareDistinctState (p);
    const auto before = saveChunk (p);
    // A null pointer with a non-zero size must be ignored rather than read.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveChunk (p), before);
}

TEST (StateChunk, CountLargerThanTheBytesIsCut)
{
    SorvanelAudioProcessor source;
    setEveryParameter (source);
    source.setCurrentPreset ("Counted", true, false);
    const auto good = saveChunk (source);
    // The count the real text has.
    const auto textBytes = readLE32 (good, 4);

    // Every count from one past the text to the largest positive one reads
    // the same state, the chunk's own zero byte included or not.
    for (const juce::uint32 count : { textBytes + 1, textBytes + 1000, static_cast<juce::uint32> (FullState::maxTextBytes) + 1,
                                      0x7fffffffu })
    {
        SCOPED_TRACE (count);
        auto chunk = good;
        // Only the count changes; the restore reads no further than the bytes that are there.
        writeCount (chunk, count);

        SorvanelAudioProcessor target;
        restoreChunk (target, chunk);
        EXPECT_EQ (allValues (target), allValues (source));
        EXPECT_EQ (target.getCurrentPresetName(), "Counted");

        // Without the zero byte as well.
        SorvanelAudioProcessor cut;
        // Drops the trailing zero, so the text runs to the block's end.
        chunk.setSize (chunk.getSize() - 1);
        restoreChunk (cut, chunk);
        EXPECT_EQ (allValues (cut), allValues (source));
    }
}

TEST (StateChunk, TrailingBytesAfterTheCountAreIgnored)
{
    SorvanelAudioProcessor source;
    setEveryParameter (source);
    auto chunk = saveChunk (source);
    // Bytes after the counted text and its zero are not part of the state.
    chunk.append ("JUCEPrivateData-ish trailing bytes", 34);

    SorvanelAudioProcessor target;
    restoreChunk (target, chunk);
    EXPECT_EQ (allValues (target), allValues (source));
}

TEST (StateChunk, DeeplyNestedOrOverlongMarkupIsRefusedBeforeParsing)
{
    SorvanelAudioProcessor p;
    prepareDistinctState (p);
    const auto before = saveChunk (p);

    // Nesting that would recurse the parser 100000 levels deep.
    juce::String nested ("<PARAMETERS>");
    // Nesting this deep is refused by the structure check, so the parser never sees it.
    nested += juce::String::repeatedString ("<a>", 100000);
    restoreChunk (p, makeChunk (nested));
    EXPECT_EQ (saveChunk (p), before);

    // Hidden behind quotes and comments, still too deep.
    EXPECT_FALSE (FullState::isWithinStructureLimits (
        "<PARAMETERS x='/>'><!-- > --><a y=\">\"><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a></PARAMETERS>"));

    // Too many elements, even flat.
    juce::String flat ("<PARAMETERS>");
    // maxMarkupCount self-closing elements plus the root and its closing tag exceed the limit on
    // markup.
    flat += juce::String::repeatedString ("<PARAM/>", FullState::maxMarkupCount);
    flat += "</PARAMETERS>";
    EXPECT_FALSE (FullState::isWithinStructureLimits (flat));
    restoreChunk (p, makeChunk (flat));
    EXPECT_EQ (saveChunk (p), before);

    // A real full state is well within.
    EXPECT_TRUE (FullState::isWithinStructureLimits (xmlText (p.captureFullState())));
    // Angle brackets inside attribute values are not counted as markup.
    EXPECT_TRUE (FullState::isWithinStructureLimits ("<PARAMETERS a=\"<<>>\"><PARAM id='x'/></PARAMETERS>"));
}

TEST (StateChunk, ProcessingInstructionsThatWouldHangTheParserAreRefused)
{
    // JUCE 7.0.5's parser loops forever on a processing instruction followed
    // by text inside an element (a fuzzer finding).
    SorvanelAudioProcessor p;
    prepareDistinctState (p);
    const auto before = saveChunk (p);

    for (const char* text : { "<PARAMETERS><?x?>r</PARAMETERS>",
                              "<?xml version=\"1.0\"?> <PARAMETERS> <?x?> r</PARAMETERS>",
                              "<PARAMETERS><P,ARAM id=\"m\" v=\"<?x ?>\" r" })
    {
        SCOPED_TRACE (text);
        // Any processing instruction other than a leading XML declaration is refused before
        // parsing, including one inside an attribute value of a broken element.
        EXPECT_FALSE (FullState::hasOnlyLeadingDeclaration (text));
        restoreChunk (p, makeChunk (text));
        EXPECT_EQ (saveChunk (p), before);
    }

    EXPECT_TRUE (FullState::hasOnlyLeadingDeclaration (xmlText (p.captureFullState())));
    // Whitespace before the declaration is allowed.
    EXPECT_TRUE (FullState::hasOnlyLeadingDeclaration ("  <?xml version=\"1.0\"?>\r\n<PARAMETERS/>"));
    // An unterminated declaration is refused.
    EXPECT_FALSE (FullState::hasOnlyLeadingDeclaration ("<?xml version=\"1.0\""));
}
