#include "network/bdelta/BDelta.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// The delta of two buffers, or the code of a failed call.
struct Result
{
    int code = -1;
    Bytes bytes;
};

Result Create(const Bytes& oldBytes, const Bytes& newBytes)
{
    unsigned char* delta = nullptr;
    size_t length = 0;
    Result result;
    result.code = bdelta_create(oldBytes.data(), oldBytes.size(), newBytes.data(), newBytes.size(), &delta, &length);
    if (delta)
        result.bytes.assign(delta, delta + length);
    std::free(delta);
    return result;
}

Result Apply(const Bytes& oldBytes, const Bytes& delta)
{
    unsigned char* output = reinterpret_cast<unsigned char*>(1);
    size_t length = 99;
    Result result;
    result.code = bdelta_apply(oldBytes.data(), oldBytes.size(), delta.data(), delta.size(), &output, &length);
    if (result.code != 0)
    {
        EXPECT_EQ(output, nullptr);
        EXPECT_EQ(length, 0u);
    }
    if (output)
        result.bytes.assign(output, output + length);
    std::free(output);
    return result;
}

// Bytes 0, 1, 2, ... wrapping, offset by seed so that different buffers differ.
Bytes Counting(size_t size, unsigned seed = 0)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + seed + i / 251) & 0xFF);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST(BDelta, CreatesTheDocumentedDeltas)
{
    const Bytes record = Counting(8209);
    const Bytes longBuffer = Counting(100);
    Bytes replaced = longBuffer;
    for (size_t i = 40; i < 44; ++i)
        replaced[i] = static_cast<unsigned char>(0xF0 + i - 40);

    struct Case
    {
        const char* name;
        Bytes oldBytes;
        Bytes newBytes;
        Bytes delta;
    };
    const std::vector<Case> cases = {
        {"identical fixed records", record, record, {0x0B, 0x09, 0x20, 0x11}},
        {"three identical bytes", {1, 2, 3}, {1, 2, 3}, {0x0B, 0x05, 0x03}},
        {"two identical bytes", {1, 2}, {1, 2}, {0x0A, 1, 2}},
        {"one identical byte", {1}, {1}, {0x0A, 1}},
        {"one byte inserted", {0x61, 0x62, 0x63}, {0x61, 0x62, 0x58, 0x63}, {0x0A, 0x61, 0x62, 0x58, 0x63}},
        {"empty new buffer", {1, 2, 3}, {}, {0x0A}},
        {"empty old buffer", {}, {7, 8}, {0x0A, 7, 8}},
        {"four bytes replaced",
         longBuffer,
         replaced,
         Concat({{0x0B, 0x05, 40, 0x06, 4, 0x07, 4}, {0xF0, 0xF1, 0xF2, 0xF3}, {0x05, 56}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Result delta = Create(c.oldBytes, c.newBytes);
        ASSERT_EQ(delta.code, 0);
        EXPECT_EQ(delta.bytes, c.delta);
        const Result rebuilt = Apply(c.oldBytes, delta.bytes);
        ASSERT_EQ(rebuilt.code, 0);
        EXPECT_EQ(rebuilt.bytes, c.newBytes);
    }
}

TEST(BDelta, WritesLengthsInAsFewBytesAsTheyNeed)
{
    // Copies of 65536 and 16777216 bytes take three and four length bytes.
    for (const auto& [size, header] : std::vector<std::pair<size_t, Bytes>>{
             {65536, {0x0B, 0x0D, 0x01, 0x00, 0x00}}, {16777216, {0x0B, 0x11, 0x01, 0x00, 0x00, 0x00}}})
    {
        const Bytes buffer(size, 0x5A);
        const Result delta = Create(buffer, buffer);
        ASSERT_EQ(delta.code, 0);
        EXPECT_EQ(delta.bytes, header);
        EXPECT_EQ(Apply(buffer, delta.bytes).bytes, buffer);
    }
}

TEST(BDelta, RefusesDeltasThatAreMalformedOrDoNotFitTheOldBuffer)
{
    const Bytes old = {1, 2, 3};
    struct Case
    {
        const char* name;
        Bytes delta;
        int code;
    };
    const std::vector<Case> cases = {
        {"empty delta", {}, 2},
        {"kind byte 12", {12, 1}, 2},
        {"header byte 0x14", {0x0B, 0x14, 1}, 2},
        {"operation 0", {0x0B, 0x04, 1}, 2},
        {"length field cut short", {0x0B, 0x09, 0x00}, 2},
        {"literals cut short", {0x0B, 0x07, 0x03, 0x61, 0x62}, 2},
        {"copy past the old buffer", {0x0B, 0x05, 0x04}, 3},
        {"skip past the old buffer", {0x0B, 0x06, 0x02, 0x05, 0x02}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Apply(old, c.delta).code, c.code);
    }
}

TEST(BDelta, AppliesScriptsThatLeaveTheOldTailUnused)
{
    // Copy 2, insert one byte; the rest of the old buffer is never named.
    const Result rebuilt = Apply({1, 2, 3, 4, 5}, {0x0B, 0x05, 0x02, 0x03, 0x09});
    ASSERT_EQ(rebuilt.code, 0);
    EXPECT_EQ(rebuilt.bytes, (Bytes{1, 2, 9}));

    // A new buffer that drops the old one's tail ends on its last copy, not a skip.
    const Bytes old = Counting(300);
    Bytes shorter(old.begin(), old.begin() + 200);
    shorter[100] ^= 0xFF;
    const Result delta = Create(old, shorter);
    ASSERT_EQ(delta.code, 0);
    ASSERT_EQ(delta.bytes.size(), 8u);
    EXPECT_EQ(delta.bytes[0], 0x0B);
    EXPECT_EQ(delta.bytes[6], 0x05) << "the script ends with a copy";
    EXPECT_EQ(Apply(old, delta.bytes).bytes, shorter);
}

TEST(BDelta, RebuildsRandomlyEditedBuffersFromSmallDeltas)
{
    std::mt19937 random(112);
    for (const size_t size : {size_t{8209}, size_t{3000}})
    {
        const Bytes original = Counting(size, static_cast<unsigned>(size));
        for (int round = 0; round < 60; ++round)
        {
            Bytes edited = original;
            const int edits = 1 + static_cast<int>(random() % 5);
            for (int e = 0; e < edits; ++e)
            {
                const size_t at = random() % edited.size();
                const size_t run = 1 + random() % 8;
                switch (random() % 3)
                {
                case 0: // replace
                    for (size_t i = at; i < std::min(edited.size(), at + run); ++i)
                        edited[i] = static_cast<unsigned char>(random());
                    break;
                case 1: // insert
                    for (size_t i = 0; i < run; ++i)
                        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at),
                                      static_cast<unsigned char>(random()));
                    break;
                default: // delete
                    edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at),
                                 edited.begin() + static_cast<std::ptrdiff_t>(std::min(edited.size(), at + run)));
                }
            }
            SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round));
            const Result delta = Create(original, edited);
            ASSERT_EQ(delta.code, 0);
            EXPECT_LE(delta.bytes.size(), 1 + edited.size());
            // A few short edits cost a few bytes each, never the whole buffer.
            EXPECT_LT(delta.bytes.size(), 200u);
            const Result rebuilt = Apply(original, delta.bytes);
            ASSERT_EQ(rebuilt.code, 0);
            ASSERT_EQ(rebuilt.bytes, edited);
        }
    }
}

// Equal buffers whose bytes change in many scattered places, as the world state does
// when every user moves: the delta replaces the changed runs in place, is far smaller
// than the buffer and rebuilds it exactly.
TEST(BDelta, ManyScatteredChangesOfEqualLengthStayAScript)
{
    const Bytes original = Counting(8209, 3);
    for (const size_t every : {size_t{4}, size_t{16}, size_t{100}})
    {
        SCOPED_TRACE(every);
        Bytes edited = original;
        for (size_t i = 0; i < edited.size(); i += every)
            edited[i] = static_cast<unsigned char>(edited[i] + 1);
        const Result delta = Create(original, edited);
        ASSERT_EQ(delta.code, 0);
        ASSERT_FALSE(delta.bytes.empty());
        const size_t changed = (edited.size() + every - 1) / every;
        // A skip, an insert with its byte and a copy per change, at most.
        if (3 * changed + 2 * changed < edited.size())
        {
            EXPECT_EQ(delta.bytes[0], 11) << "an edit script";
            EXPECT_LE(delta.bytes.size(), 1 + 7 * changed);
        }
        const Result rebuilt = Apply(original, delta.bytes);
        ASSERT_EQ(rebuilt.code, 0);
        ASSERT_EQ(rebuilt.bytes, edited);
    }
}
