#include "foundation/voxels/DICOMFragments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const std::string s_signature("\xFF\x4F\xFF\x51", 4);

void Put32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void Item(std::string& out, uint16_t element, const std::string& value)
{
    out += "\xFE\xFF";
    out += static_cast<char>(element & 0xFF);
    out += static_cast<char>(element >> 8);
    Put32(out, static_cast<uint32_t>(value.size()));
    out += value;
}

// The items of a pixel data value: the offset table, one item per fragment and,
// unless left out, the delimitation.
std::string Items(const std::vector<uint32_t>& table, const std::vector<std::string>& fragments,
                  bool delimited = true)
{
    std::string entries;
    for (uint32_t offset : table)
        Put32(entries, offset);
    std::string out;
    Item(out, 0xE000, entries);
    for (const std::string& fragment : fragments)
        Item(out, 0xE000, fragment);
    if (delimited)
        Item(out, 0xE0DD, "");
    return out;
}

// A fragment that opens a frame, and one that continues it.
std::string Opening(char tag)
{
    return s_signature + tag + tag;
}

std::string Continuing(char tag)
{
    return std::string(4, tag);
}

std::vector<std::string> Frames(const DICOMFragments& fragments, std::istream& stream, int frames)
{
    std::vector<std::string> result;
    for (int frame = 0; frame < frames; ++frame)
    {
        std::vector<unsigned char> bytes;
        if (!fragments.ReadFrame(stream, frames, frame, bytes))
            return {};
        result.emplace_back(bytes.begin(), bytes.end());
    }
    return result;
}
} // namespace

TEST(DICOMFragments, FramesAreLocatedByTableCountOrOpeningFragments)
{
    const std::string a = Opening('a'), b1 = Opening('b'), b2 = Continuing('c'), c = Opening('d');
    const std::string c1 = Continuing('e'); // a frame that does not open with the signature
    struct Case
    {
        const char* name;
        std::vector<uint32_t> table;
        std::vector<std::string> fragments;
        int frames;
        std::vector<std::string> expected; // empty: the frames cannot be located
    };
    // Items are 8 bytes of header and the fragment.
    const uint32_t sizeA = 8 + 6, sizeB1 = 8 + 6, sizeB2 = 8 + 4, sizeC1 = 8 + 4;
    const Case cases[] = {
        {"one frame, all fragments joined", {}, {a, b2, b2}, 1, {a + b2 + b2}},
        {"one fragment per frame", {}, {a, b1, c}, 3, {a, b1, c}},
        {"split frame, by opening fragments", {}, {a, b1, b2, c}, 3, {a, b1 + b2, c}},
        {"split frame, by the offset table", {0, sizeA, sizeA + sizeB1 + sizeB2}, {a, b1, b2, c1}, 3,
         {a, b1 + b2, c1}},
        {"frames that do not open alike, by the offset table", {0, sizeA + sizeB1, sizeA + sizeB1 + sizeB2 + sizeC1},
         {a, b1, b2, c1, c}, 3, {a + b1, b2 + c1, c}},
        {"offset table off by a byte: opening fragments", {0, sizeA + 1, sizeA + sizeB1 + sizeB2}, {a, b1, b2, c}, 3,
         {a, b1 + b2, c}},
        {"offset table out of order: one per frame", {0, sizeA + sizeB1, sizeA}, {a, b1, c}, 3, {a, b1, c}},
        // No rule fits: no frame is handed out rather than the wrong one.
        {"more fragments than frames, too few opening", {}, {a, b2, b2, c1}, 3, {}},
        {"fewer fragments than frames", {}, {a, b1}, 3, {}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        const std::string bytes = "prefix" + Items(item.table, item.fragments);
        std::istringstream stream(bytes);
        DICOMFragments fragments;
        ASSERT_TRUE(fragments.Read(stream, bytes.size(), 6, s_signature));
        EXPECT_EQ(fragments.GetFragments().size(), item.fragments.size());
        EXPECT_EQ(Frames(fragments, stream, item.frames), item.expected);
    }

    // Frames outside the file.
    const std::string bytes = Items({}, {a, b1});
    std::istringstream stream(bytes);
    DICOMFragments fragments;
    ASSERT_TRUE(fragments.Read(stream, bytes.size(), 0, s_signature));
    size_t first = 0, last = 0;
    EXPECT_FALSE(fragments.FrameFragments(2, 2, first, last));
    EXPECT_FALSE(fragments.FrameFragments(2, -1, first, last));
    EXPECT_FALSE(fragments.FrameFragments(1, 1, first, last));
}

TEST(DICOMFragments, MalformedItemsAreRefused)
{
    const std::string a = Opening('a');
    std::string wrongTag = Items({}, {a});
    wrongTag[8] = '\x00'; // the fragment's item is no item
    std::string oddTable;
    Item(oddTable, 0xE000, "abc");
    std::string undefinedFragment = Items({}, {});
    undefinedFragment.resize(8);
    Item(undefinedFragment, 0xE000, "");
    undefinedFragment.replace(undefinedFragment.size() - 4, 4, "\xFF\xFF\xFF\xFF");
    const std::string whole = Items({}, {a, a});
    struct Case
    {
        const char* name;
        std::string bytes;
        bool accepted;
        size_t fragments;
    };
    const Case cases[] = {
        {"whole", whole, true, 2},
        {"without the delimitation", Items({}, {a, a}, false), true, 2},
        {"fragment cut short", whole.substr(0, whole.size() - 8 - 2), false, 0},
        {"item header cut short", Items({}, {a}, false) + "\xFE\xFF", false, 0},
        {"offset table past the end", Items({0, 1, 2}, {}).substr(0, 12), false, 0},
        {"offset table not in whole entries", oddTable, false, 0},
        {"no item where the fragment should be", wrongTag, false, 0},
        {"fragment of undefined length", undefinedFragment, false, 0},
        {"nothing", "", false, 0},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        std::istringstream stream(item.bytes);
        DICOMFragments fragments;
        EXPECT_EQ(fragments.Read(stream, item.bytes.size(), 0, s_signature), item.accepted);
        if (item.accepted)
        {
            EXPECT_EQ(fragments.GetFragments().size(), item.fragments);
        }
    }
    // A start past the end.
    std::istringstream stream(whole);
    DICOMFragments fragments;
    EXPECT_FALSE(fragments.Read(stream, whole.size(), whole.size() + 1, s_signature));
}
