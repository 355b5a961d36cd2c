#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The processor's part of the host state chunk: the mark "VC2!",
// a 32-bit little-endian count N of XML text bytes, the full state as
// single-line UTF-8 XML with its declaration, and one zero byte.
class StateChunk
{
public:
    static constexpr juce::uint32 mark = 0x21324356; // "VC2!" read little-endian
    static constexpr int headerBytes = 8;

    // Writes the chunk for a full state into the block (replacing its
    // content); false, with the block emptied, if the tree is invalid.
    static bool encode (const juce::ValueTree& fullState, juce::MemoryBlock& destination);

    // Reads a chunk; an invalid tree if it is 8 bytes or fewer, lacks the
    // mark, has a count that is zero or negative, or whose text is not a full
    // state (see FullState::fromUtf8Bytes, which refuses more than
    // FullState::maxTextBytes of text). A count above the bytes present is
    // cut to them first, so an intact chunk behind an oversized count reads.
    static juce::ValueTree decode (const void* data, int sizeInBytes);
};
