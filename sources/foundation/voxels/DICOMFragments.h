#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

// The items of compressed pixel data: the basic offset table, then one item per
// fragment up to the sequence delimitation. A frame's compressed stream is one
// fragment or several in a row; ReadFrame joins them into one buffer.
class DICOMFragments
{
public:
    struct Fragment
    {
        uint64_t position = 0; // of the fragment's bytes in the stream
        uint32_t length = 0;
        bool opensFrame = false; // the bytes begin with the frame signature
    };

    // Walks the items from the start of the pixel data's value (the offset table
    // item) up to itemsEnd: the end of the pixel data element, or of the stream when
    // the element's length is undefined. Every length is checked against itemsEnd.
    // Fragments whose bytes begin with the signature (the start of a codestream) are
    // marked as opening a frame. Reaching itemsEnd after a whole item ends the items
    // as the delimitation does. False for a malformed item or one that runs past
    // itemsEnd.
    bool Read(std::istream& stream, uint64_t itemsEnd, uint64_t itemsStart, std::string_view signature);

    // The fragments [first, last) of one frame of a file of `frames` frames. One
    // frame is every fragment. Several frames are located by the offset table when
    // it holds one entry per frame, each the start of a fragment; else one fragment
    // per frame when the counts agree; else by the fragments that open a frame
    // when there is one per frame. False when none of these fits or the frame is
    // outside the file.
    bool FrameFragments(int frames, int frame, size_t& first, size_t& last) const;
    // The fragments of the frame joined, in order.
    bool ReadFrame(std::istream& stream, int frames, int frame, std::vector<unsigned char>& bytes) const;

    const std::vector<uint32_t>& GetOffsetTable() const { return m_offsets; }
    const std::vector<Fragment>& GetFragments() const { return m_fragments; }

private:
    // Each entry: the distance from the first fragment's item to the first item of a frame.
    std::vector<uint32_t> m_offsets;
    std::vector<Fragment> m_fragments;
};
