#include "StateRecordBuilder.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "support/GlobalStateBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ZvTest::At;
using ZvTest::StateRecordBuilder;

namespace
{
std::string Bytes(const StateSync::WorldState& state)
{
    return std::string(state.GetGlobalBytes(), 8209);
}

// Applies every record of the stream and returns the changed byte ranges as
// "first-last" pairs (changes less than 8 bytes apart form one range; the test
// values have no zero bytes, so a written field shows whole).
std::string ApplyAndDiff(StateSync::WorldState& state, StateRecordBuilder& records)
{
    const std::string before = Bytes(state);
    ZvTest::ApplyAll(state, records);
    const std::string after = Bytes(state);
    std::string ranges;
    size_t i = 0;
    while (i < after.size())
    {
        if (after[i] == before[i])
        {
            ++i;
            continue;
        }
        size_t last = i;
        for (size_t j = i; j < after.size() && j < last + 8; ++j)
            if (after[j] != before[j])
                last = j;
        ranges += (ranges.empty() ? "" : " ") + std::to_string(i) + "-" + std::to_string(last);
        i = last + 1;
    }
    return ranges;
}
} // namespace

TEST(FixedStateItems, EachRecordWritesItsValueAtItsOffset)
{
    struct Case
    {
        const char* what;
        std::function<void(StateRecordBuilder&)> write;
        // Within these ranges the changed bytes lie (first and last changed byte).
        std::string changed;
        std::function<void(const StateSync::WorldState&)> check;
    };
    const Case cases[] = {
        {"project transformation", [](auto& r) { r.Id(201).F32s(16, 2.1f); }, "4-67",
         [](auto& s) { EXPECT_EQ(At<float>(s, 4), 2.1f); EXPECT_EQ(At<float>(s, 64), 17.1f); }},
        {"attached project transformation", [](auto& r) { r.Id(202).F32s(16, 2.1f); }, "68-131", nullptr},
        {"head transform of the last slot", [](auto& r) { r.Id(204).I32(31).F32s(16, 2.1f); }, "2280-2343",
         [](auto& s) { EXPECT_EQ(At<float>(s, 2280), 2.1f); }},
        {"hand transforms", [](auto& r) { r.Id(205).I32(1).F32s(16, 2.1f).F32s(16, 30.1f); }, "2408-2471 4456-4519",
         [](auto& s) { EXPECT_EQ(At<float>(s, 4456), 30.1f); }},
        {"shader variant", [](auto& r) { r.Id(206).I32(0x05050505); }, "6440-6443", nullptr},
        {"colour matrix", [](auto& r) { r.Id(210).I32(0x01010101).I32(0x02020202).I32(0x03030303).I32(0x04040404); }, "6448-6463", nullptr},
        {"attached colour palette", [](auto& r) { r.Id(213).I32(0x07070707); }, "6492-6495", nullptr},
        {"region of interest", [](auto& r) { r.Id(215).F32s(6, 1.1f); }, "6500-6523", nullptr},
        {"user colour", [](auto& r) { r.Id(218).I32(2).U32(0x01020304); }, "6692-6695", nullptr},
        {"menus open replaces the mask", [](auto& r) { r.Id(220).U32(0x80000001u); }, "6813-6816",
         [](auto& s) { EXPECT_EQ(At<uint32_t>(s, 6813), 0x80000001u); }},
        {"confetti of slot 2", [](auto& r) { r.Id(223).I32(2).F64(-1.2345678901234567e-3).Bool(true); }, "6885-6893",
         [](auto& s) { EXPECT_EQ(At<double>(s, 6885), -1.2345678901234567e-3); EXPECT_EQ(At<uint8_t>(s, 6893), 1); }},
        {"skybox", [](auto& r) { r.Id(225).I32(0x03030303); }, "7366-7369", nullptr},
        {"inactive user", [](auto& r) { r.Id(227).I32(4).Bool(true); }, "7375-7375", nullptr},
        {"party mode carries no slot", [](auto& r) { r.Id(229).F64(-1.2345678901234567e-3); }, "7407-7414", nullptr},
        {"narration menu state", [](auto& r) { r.Id(231).U16(0x0307); }, "7416-7417",
         [](auto& s) { EXPECT_EQ(At<uint8_t>(s, 7416), 7); EXPECT_EQ(At<uint8_t>(s, 7417), 3); }},
        {"narration viewer position", [](auto& r) { r.Id(233).F32s(3, 1.1f); }, "7482-7493", nullptr},
        {"multivariate axes", [](auto& r) { r.Id(238).I32(0x01010101).I32(0x02020202).I32(0x03030303).I32(0x04040404); }, "7576-7591", nullptr},
        {"mask display flags", [](auto& r) { r.Id(259).I32(0x01010101); }, "7601-7604", nullptr},
        {"cut-plane angle offset", [](auto& r) { r.Id(264).I32(1).F32(2.1f); }, "7609-7612", nullptr},
        {"time point", [](auto& r) { r.Id(244).U32(0x09090909); }, "7738-7741", nullptr},
        {"attached frame rate", [](auto& r) { r.Id(249).Byte(24); }, "7749-7749", nullptr},
        {"multi-tracking hash", [](auto& r) { r.Id(250); for (int i = 0; i < 64; ++i) r.Byte('a'); r.Byte(0); },
         "7750-7813", [](auto& s) { EXPECT_EQ(std::string(s.GetGlobalBytes() + 7750), std::string(64, 'a')); }},
        {"chair count", [](auto& r) { r.Id(252).Byte(8); }, "7816-7816", nullptr},
        {"audio mean", [](auto& r) { r.Id(254).I32(3).I32(0x01020304); }, "7862-7865", nullptr},
        {"drone camera", [](auto& r) { r.Id(257).F32s(16, 2.1f); }, "8043-8106", nullptr},
        {"multivariate source", [](auto& r) { r.Id(258).Byte(2); }, "7511-7511", nullptr},
        {"right radial selection", [](auto& r) { r.Id(260).I32(0).Byte(5); }, "8139-8139", nullptr},
        {"left radial selection", [](auto& r) { r.Id(261).I32(0).Byte(5); }, "8107-8107", nullptr},
        {"hardware type", [](auto& r) { r.Id(265).I32(31).Byte(2); }, "8203-8203", nullptr},
        {"menu panel visibility", [](auto& r) { r.Id(267).U32(0x01010101); }, "8205-8208", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StateSync::WorldState state;
        StateRecordBuilder records;
        c.write(records);
        EXPECT_EQ(ApplyAndDiff(state, records), c.changed);
        if (c.check)
            c.check(state);
    }
}

TEST(FixedStateItems, ASlotOutsideTheUsersConsumesItsPayloadAndStoresNothing)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(204).I32(32).F32s(16, 1.0f);
    records.Id(205).I32(-1).F32s(32, 1.0f);
    records.Id(218).I32(40).U32(7);
    records.Id(223).I32(32).F64(1.0).Bool(true);
    records.Id(254).I32(-5).I32(7);
    records.Id(265).I32(1000).Byte(1);
    // A record behind them still lands where it should.
    records.Id(226).Byte(4);
    EXPECT_EQ(ApplyAndDiff(state, records), "7370-7370");
}

TEST(FixedStateItems, AnAllZeroProjectMatrixIsIgnored)
{
    StateSync::WorldState state;
    // Sixteen zeros, one of them negative: still all zero.
    StateRecordBuilder zeros;
    zeros.Id(201);
    for (int i = 0; i < 15; ++i)
        zeros.F32(0.0f);
    zeros.F32(-0.0f);
    EXPECT_EQ(ApplyAndDiff(state, zeros), "");
    EXPECT_TRUE(state.m_hasChanged);
    EXPECT_EQ(At<float>(state, 4 + 60), 1.2f);
}

TEST(FixedStateItems, CutPlanesKeepTheFirstTenAndConsumeTheRest)
{
    StateSync::WorldState state;
    StateRecordBuilder ten;
    ten.Id(203).I32(10).F32s(40, 1.1f);
    EXPECT_EQ(ApplyAndDiff(state, ten), "136-295");

    StateSync::WorldState fresh;
    StateRecordBuilder shortList;
    shortList.Id(203).I32(2).F32s(8, 1.1f);
    EXPECT_EQ(ApplyAndDiff(fresh, shortList), "136-167");

    StateSync::WorldState another;
    StateRecordBuilder longList;
    longList.Id(203).I32(11).F32s(44, 1.1f).Id(226).Byte(1);
    EXPECT_EQ(ApplyAndDiff(another, longList), "136-295 7370-7370");
    EXPECT_EQ(At<float>(another, 292), 40.1f);
}

TEST(FixedStateItems, BitItemsSetAndClearOneUsersBit)
{
    for (const auto& [id, offset] : {std::pair{228u, 7403u}, {239u, 7592u}, {240u, 7596u}})
    {
        SCOPED_TRACE(id);
        StateSync::WorldState state;
        StateRecordBuilder on;
        on.Id(id).I32(5).Bool(true).Id(id).I32(0).Bool(true).Id(id).I32(37).Bool(true);
        ApplyAndDiff(state, on);
        EXPECT_EQ(At<uint32_t>(state, offset), (1u << 5) | 1u | (1u << 5));
        StateRecordBuilder off;
        off.Id(id).I32(5).Bool(false);
        ApplyAndDiff(state, off);
        EXPECT_EQ(At<uint32_t>(state, offset), 1u);
    }
}

TEST(FixedStateItems, WhileIgnoringGlobalItemsOnlyPerUserOnesReachTheTarget)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(206).I32(3).I32(4).Id(204).I32(1).F32s(16, 1.0f);
    TQ::FileHandle stream = records.Stream();
    StateProcessorRegister::ProcessState(&state, stream, true);
    EXPECT_EQ(stream.Tell(), 8u);
    EXPECT_FALSE(state.m_hasChanged);
    EXPECT_EQ(At<int32_t>(state, 6440), -1);
    // The 4 bytes behind the shader variant read as an unknown id would; skip them.
    stream.Seek(12);
    StateProcessorRegister::ProcessState(&state, stream, true);
    EXPECT_TRUE(state.m_hasChanged);
    EXPECT_EQ(At<float>(state, 296 + 64), 1.0f);
}

TEST(FixedStateItems, AShortPayloadThrows)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(204).I32(1).F32s(15, 1.0f);
    EXPECT_THROW(StateProcessorRegister::ProcessState(&state, records.Stream(), false), std::runtime_error);
}
