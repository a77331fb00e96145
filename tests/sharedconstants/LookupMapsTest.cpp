#include "sharedconstants/CodePageMaps.h"
#include "sharedconstants/ColorLookupMaps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The pairs as the archive format's documentation lists them, code page 437 > Latin-1.
static const char* s_documentedPairs =
    "14>B6 15>A7 80>C7 81>FC 82>E9 83>E2 84>E4 85>E0 86>E5 87>E7 88>EA 89>EB 8A>E8 8B>EF 8C>EE 8D>EC "
    "8E>C4 8F>C5 90>C9 91>E6 92>C6 93>F4 94>F6 95>F2 96>FB 97>F9 98>FF 99>D6 9A>DC 9B>A2 9C>A3 9D>A5 "
    "A0>E1 A1>ED A2>F3 A3>FA A4>F1 A5>D1 A6>AA A7>BA A8>BF AA>AC AB>BD AC>BC AD>A1 AE>AB AF>BB E1>DF "
    "E6>B5 F1>B1 F6>F7 F8>B0 FA>B7 FD>B2 FF>A0";

TEST(CodePageMaps, HoldExactlyTheDocumentedPairsBothWays)
{
    std::map<uint8_t, uint8_t> documented;
    std::istringstream in(s_documentedPairs);
    std::string pair;
    while (in >> pair)
        documented[static_cast<uint8_t>(std::stoi(pair.substr(0, 2), nullptr, 16))] =
            static_cast<uint8_t>(std::stoi(pair.substr(3, 2), nullptr, 16));
    ASSERT_EQ(documented.size(), 55u);

    EXPECT_EQ(Cp437ToLatin1, documented);
    ASSERT_EQ(Latin1ToCp437.size(), 55u);
    for (const auto& [cp437, latin1] : documented)
        EXPECT_EQ(Latin1ToCp437.at(latin1), cp437) << std::hex << int(latin1);

    // Below 0x80 only the pilcrow and section sign of code page 437 differ.
    for (int b = 0; b < 0x80; ++b)
    {
        EXPECT_EQ(Cp437ToLatin1.count(static_cast<uint8_t>(b)), (b == 0x14 || b == 0x15) ? 1u : 0u) << b;
        EXPECT_EQ(Latin1ToCp437.count(static_cast<uint8_t>(b)), 0u) << b;
    }
}

TEST(ColorLookupMaps, NamesMapToNumbersInPaletteOrderWithEraserLast)
{
    const char* names[] = {"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Violet", "Eraser"};
    const char* lower[] = {"red", "orange", "yellow", "green", "cyan", "blue", "violet", "eraser"};

    for (const auto* map : {&CountingColorIndex, &TraceColorIndex})
    {
        ASSERT_EQ(map->size(), 8u);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(map->at(names[i]), i);
        EXPECT_EQ(map->count("red"), 0u);
    }
    for (const auto* map : {&CountingColorIndexLower, &ReviewColorIndexLower})
    {
        ASSERT_EQ(map->size(), 8u);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(map->at(lower[i]), i);
        EXPECT_EQ(map->count("Red"), 0u);
    }

    ASSERT_EQ(OnionColorNames.size(), 9u);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(OnionColorNames.at(i), names[i]);
    EXPECT_EQ(OnionColorNames.at(8), "Unknown");
}
