#include "tqframework/XorScramble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// The first three outputs of xorshift128+ (23, 17, 26) from the state (1, 2).
constexpr uint64_t s_outputs[] = {0x800045ull, 0x2000104ull, 0x4000020010c3ull};
} // namespace

// Expected bytes come from an independent implementation of XXH64 and
// xorshift128+ over the 19 bytes 01 02 ... 13 (two words and a three-byte tail).
TEST(XorScramble, MatchesKnownAnswers)
{
    const struct
    {
        const char* name;
        const char* key; // null: keyed with the words 1 and 2
        const char* expectedHex;
    } cases[] = {
        {"words 1 and 2", nullptr, "44028304050607080d0b0b0e0d0e0f10d20213"},
        {"empty text", "", "3393652f33ec71127980bec8b7d72a68446d1e"},
        {"text Zovista", "Zovista", "5c969107af0dd102200c980ce51c56cefc4e5e"},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> data = Counting(19);
        if (c.key == nullptr)
            XorScrambleWithSeeds(data.data(), data.size(), 1, 2);
        else
            XorScramble(data.data(), data.size(), c.key);
        EXPECT_EQ(data, FromHex(c.expectedHex)) << c.name;
    }
}

// Scrambling zeros exposes the keystream: whole words take one output each, the
// tail the low-order bytes of the next. Nothing past the length is touched.
TEST(XorScramble, WholeWordsThenTailFromLowOrderBytesOfNextOutput)
{
    for (size_t length : {0u, 3u, 8u, 11u, 16u})
    {
        std::vector<uint8_t> buffer(length + 1, 0);
        buffer[length] = 0xAA;
        XorScrambleWithSeeds(buffer.data(), length, 1, 2);

        for (size_t i = 0; i < length; ++i)
            EXPECT_EQ(buffer[i], static_cast<uint8_t>(s_outputs[i / 8] >> (8 * (i % 8))))
                << "length " << length << " byte " << i;
        EXPECT_EQ(buffer[length], 0xAA) << "length " << length;
    }
}

TEST(XorScramble, PrefixOfLongerBufferScramblesLikeTheShortBuffer)
{
    std::vector<uint8_t> whole = Counting(16);
    std::vector<uint8_t> head = Counting(8);
    XorScramble(whole.data(), whole.size(), "key");
    XorScramble(head.data(), head.size(), "key");
    EXPECT_TRUE(std::equal(head.begin(), head.end(), whole.begin()));
}

// Also at an odd address, where word access must not assume alignment.
TEST(XorScramble, SecondCallRestoresTheDataForBothKeyings)
{
    for (size_t length : {1u, 7u, 8u, 9u, 64u, 1001u})
    {
        const std::vector<uint8_t> original = Counting(length + 1);
        std::vector<uint8_t> data = original;
        uint8_t* odd = data.data() + 1;

        XorScramble(odd, length, "a key");
        EXPECT_NE(data, original) << length;
        XorScramble(odd, length, "a key");
        EXPECT_EQ(data, original) << length;

        XorScrambleWithSeeds(odd, length, 0x0123456789ABCDEFull, 42);
        EXPECT_NE(data, original) << length;
        XorScrambleWithSeeds(odd, length, 0x0123456789ABCDEFull, 42);
        EXPECT_EQ(data, original) << length;
    }
}
