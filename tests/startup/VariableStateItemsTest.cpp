#include "StateRecordBuilder.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using ZvTest::ApplyAll;
using ZvTest::StateRecordBuilder;

namespace
{
std::string SlotBytes(const StateSync::WorldState& state, int slot)
{
    const StateSync::DynamicStateBlock& block = state.m_dynamicState;
    return std::string(block.m_buffer.GetPointerConst() + block.m_offsets[static_cast<size_t>(slot)],
                       block.GetSlotLength(slot));
}

std::vector<std::string> UserStrings(const StateSync::WorldState& state, int slot)
{
    std::vector<std::string> values;
    state.m_dynamicState.GetEntry(slot, values);
    return values;
}

glm::mat4 Translation(float x)
{
    glm::mat4 m(1.0f);
    m[3][0] = x;
    return m;
}
} // namespace

TEST(VariableStateItems, ReplacedValuesAreStoredInTheFormInWhichTheyTravel)
{
    struct Case
    {
        uint32_t id;
        int slot;
        std::function<void(StateRecordBuilder&)> payload;
    };
    const Case cases[] = {
        {500, 0, [](auto& r) { r.Str("brain.zv"); }},
        {501, 1, [](auto& r) { r.Str(""); }},
        {502, 2, [](auto& r) { r.Str("{\"gamma\":1}"); }},
        {503, 3, [](auto& r) { r.Str("x"); }},
        {506, 7, [](auto& r) { r.I32(3).F32s(5, 1.0f).F32s(5, 2.0f).F32s(5, 3.0f); }},
        {507, 8, [](auto& r) { r.I32(2).I32(1).I32(5).I32(2).I32(6); }},
        {508, 9, [](auto& r) { r.I32(1).F32s(22, 1.0f); }},
        {509, 10, [](auto& r) { r.I32(2).F32s(36, 1.0f); }},
        {513, 14, [](auto& r) { r.I32(1).F32s(10, 1.0f); }},
        {514, 15, [](auto& r) { r.I32(2).I32(1).F32s(5, 1.0f).I32(2).F32s(10, 1.0f); }},
        {515, 16, [](auto& r) { r.I32(2).Str("a").F32(0.5f).Str("b").F32(1.0f); }},
        {517, 18, [](auto& r) { r.I32(2).F32s(8, 0.0f); }},
        {518, 19, [](auto& r) { r.I32(3).F32s(6, 0.0f); }},
        {520, 22, [](auto& r) { r.I32(0).I32(2).I32(2).I32(1).U32(0x01020304).U32(0x05060708); }},
        {521, 23, [](auto& r) { r.I32(0).I32(0).I32(0).I32(0); }},
        {522, 21, [](auto& r) { r.Str(std::string(64, 'f')); }},
        {523, 24, [](auto& r) { r.Str("abc"); }},
        {524, 25, [](auto& r) { r.I32(1).I32(4).I32(255).I32(0).I32(9).I32(2).I32(0).F32s(3, 1.0f).I32(7).F32s(3, 2.0f); }},
        {527, 28, [](auto& r) { r.I32(2).F32s(3, 1.0f).Str("nucleus").F32(2.0f).F32s(3, 0.0f).Str("").F32(0.0f); }},
        {528, 29, [](auto& r) { r.Str("cortex"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        StateRecordBuilder payload;
        c.payload(payload);
        const std::string bytes = payload.Stream().ReadAll();

        StateSync::WorldState state;
        StateRecordBuilder records;
        records.Id(c.id);
        c.payload(records);
        records.Id(226).Byte(3);
        ApplyAll(state, records);
        EXPECT_EQ(SlotBytes(state, c.slot), bytes);
        EXPECT_EQ(state.GetGlobalBytes()[7370], 3);
    }
}

TEST(VariableStateItems, ThreeCountingPointsTakeSixtyFourBytes)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(506).I32(3).F32s(15, 1.0f);
    ApplyAll(state, records);
    EXPECT_EQ(state.m_dynamicState.GetSlotLength(7), 64u);
    EXPECT_EQ(state.m_dynamicState.m_offsets[8], 412u + 64u);
}

TEST(VariableStateItems, ReplacingAMapDropsEntriesTheNewValueLacks)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(515).I32(2).Str("a").F32(0.5f).Str("b").F32(1.0f);
    records.Id(515).I32(1).Str("c").F32(0.25f);
    ApplyAll(state, records);
    std::map<std::string, float> opacities;
    state.m_dynamicState.GetEntry(16, opacities);
    EXPECT_EQ(opacities, (std::map<std::string, float>{{"c", 0.25f}}));
}

TEST(VariableStateItems, PerUserStringsReplaceOneElementOrNothing)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(510).I32(3).Str("Ada");
    records.Id(504).I32(0).Str("laser").Str("ruler");
    records.Id(505).I32(31).Str("glove");
    records.Id(511).I32(3).Str("Lab");
    records.Id(525).I32(1).Str("https://example.org/a.glb");
    // Outside the user slots: read and ignored.
    records.Id(510).I32(40).Str("nobody");
    records.Id(504).I32(-1).Str("x").Str("y");
    ApplyAll(state, records);

    std::vector<std::string> expected(32);
    expected[3] = "Ada";
    EXPECT_EQ(UserStrings(state, 11), expected);
    expected[3] = "Lab";
    EXPECT_EQ(UserStrings(state, 12), expected);

    std::vector<std::string> first(32), second(32), geometry(32), urls(32);
    first[0] = "laser";
    second[0] = "ruler";
    geometry[31] = "glove";
    urls[1] = "https://example.org/a.glb";
    EXPECT_EQ(UserStrings(state, 4), first);
    EXPECT_EQ(UserStrings(state, 5), second);
    EXPECT_EQ(UserStrings(state, 6), geometry);
    EXPECT_EQ(UserStrings(state, 26), urls);
}

TEST(VariableStateItems, StrokesAreAppendedInArrivalOrder)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(512).I32(1).I32(2).I32(3).I32(4).I32(255).I32(0).I32(0).I32(255).F32(2.0f);
    records.Id(512).I32(5).I32(6).I32(7).I32(8).I32(0).I32(255).I32(0).I32(255).F32(3.0f);
    records.Id(516).F32s(4, 1.0f).U32(7).F32s(16, 0.0f);
    ApplyAll(state, records);

    std::vector<StateSync::WhiteboardStroke> strokes;
    state.m_dynamicState.GetEntry(13, strokes);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].from[0], 1);
    EXPECT_EQ(strokes[0].radius, 2.0f);
    EXPECT_EQ(strokes[1].to[1], 8);
    EXPECT_EQ(strokes[1].color[1], 255);
    EXPECT_EQ(state.m_dynamicState.GetSlotLength(13), 4u + 2u * 36u);

    std::vector<StateSync::MaskStroke> masks;
    state.m_dynamicState.GetEntry(17, masks);
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].flags, 7u);
    EXPECT_EQ(state.m_dynamicState.GetSlotLength(17), 4u + 84u);
}

TEST(VariableStateItems, IndependentMeshTransformsAddReplaceAndRemoveByName)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(519).Str("skull").Value(Translation(1.0f));
    records.Id(519).Str("brain").Value(Translation(2.0f));
    records.Id(519).Str("skull").Value(Translation(3.0f));
    records.Id(519).Str("absent").Value(glm::mat4(1.0f));
    ApplyAll(state, records);

    std::map<std::string, glm::mat4> transforms;
    state.m_dynamicState.GetEntry(20, transforms);
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms.begin()->first, "brain");
    EXPECT_EQ(transforms["skull"], Translation(3.0f));

    StateRecordBuilder removal;
    removal.Id(519).Str("brain").Value(glm::mat4(1.0f));
    ApplyAll(state, removal);
    transforms.clear();
    state.m_dynamicState.GetEntry(20, transforms);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms.begin()->first, "skull");
}

TEST(VariableStateItems, DrawingPointsReplaceOneUsersNode)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(526).I32(3).F32s(10, 1.0f).U16(9).I32(4).I32(5);
    records.Id(526).I32(32).F32s(10, 1.0f).U16(9).I32(4).I32(5);
    ApplyAll(state, records);
    std::vector<StateSync::DrawingNodeRecord> nodes;
    state.m_dynamicState.GetEntry(27, nodes);
    ASSERT_EQ(nodes.size(), 32u);
    EXPECT_EQ(nodes[3].flags, 9);
    EXPECT_EQ(nodes[3].second, 5);
    EXPECT_EQ(nodes[3].values[9], 10.0f);
    EXPECT_EQ(nodes[4], StateSync::DrawingNodeRecord{});
    EXPECT_EQ(state.m_dynamicState.GetSlotLength(27), 4u + 32u * 50u);

    // A block from elsewhere with fewer nodes is extended, never overrun.
    state.m_dynamicState.SetEntry(27, std::vector<StateSync::DrawingNodeRecord>(2));
    StateRecordBuilder late;
    late.Id(526).I32(31).F32s(10, 1.0f).U16(1).I32(0).I32(0);
    ApplyAll(state, late);
    nodes.clear();
    state.m_dynamicState.GetEntry(27, nodes);
    ASSERT_EQ(nodes.size(), 32u);
    EXPECT_EQ(nodes[31].flags, 1);
}

TEST(VariableStateItems, AudioBuffersLandInTheUsersAudioSlot)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(400).I32(2).F64(12.5).I32(2708);
    for (int i = 0; i < 1354; ++i)
        records.U16(static_cast<uint16_t>(i + 1));
    // Longer than a slot: the extra bytes are consumed, not stored.
    records.Id(400).I32(3).F64(1.0).I32(2712);
    for (int i = 0; i < 1356; ++i)
        records.U16(7);
    records.Id(400).I32(32).F64(1.0).I32(4).U32(0xFFFFFFFF);
    ApplyAll(state, records);

    const char* audio = state.m_userAudio.GetPointerConst();
    int16_t sample = 0;
    std::memcpy(&sample, audio + 2 * 2720 + 2 * 1353, sizeof(sample));
    EXPECT_EQ(sample, 1354);
    double time = 0;
    std::memcpy(&time, audio + 2 * 2720 + 2712, sizeof(time));
    EXPECT_EQ(time, 12.5);
    std::memcpy(&sample, audio + 3 * 2720 + 2 * 1353, sizeof(sample));
    EXPECT_EQ(sample, 7);
    // The unused bytes behind slot 3's samples stay zero.
    EXPECT_EQ(std::string(audio + 3 * 2720 + 2708, 4), std::string(4, '\0'));
    EXPECT_EQ(state.m_userAudio.GetSize(), 87048u);
}

TEST(VariableStateItems, TheSupplementalImageIsReplacedWhole)
{
    StateSync::WorldState state;
    StateRecordBuilder records;
    records.Id(700).Str("slide1.png").U64(3).Byte(0x89).Byte('P').Byte('N');
    ApplyAll(state, records);
    EXPECT_EQ(state.m_supplementalImageName, "slide1.png");
    EXPECT_EQ(state.m_supplementalImage.ReadAll(), std::string("\x89PN"));

    StateRecordBuilder empty;
    empty.Id(700).Str("blank.png").U64(0);
    ApplyAll(state, empty);
    EXPECT_EQ(state.m_supplementalImageName, "blank.png");
    EXPECT_TRUE(state.m_supplementalImage.Valid());
    EXPECT_EQ(state.m_supplementalImage.GetSize(), 0u);
}

TEST(VariableStateItems, CountsBeyondTheRecordThrowWithoutAllocating)
{
    struct Case
    {
        const char* what;
        std::function<void(StateRecordBuilder&)> write;
    };
    const Case cases[] = {
        {"image", [](auto& r) { r.Id(700).Str("huge.png").U64(~0ull).Byte(1); }},
        {"audio", [](auto& r) { r.Id(400).I32(1).F64(0.0).I32(0x7FFFFFFF); }},
        {"negative audio", [](auto& r) { r.Id(400).I32(1).F64(0.0).I32(-4); }},
        {"list", [](auto& r) { r.Id(506).I32(0x7FFFFFFF).F32s(5, 1.0f); }},
        {"raster", [](auto& r) { r.Id(520).I32(0).I32(100000).I32(100000).I32(100000); }},
        {"user string", [](auto& r) { r.Id(510).I32(1).I32(1000); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StateSync::WorldState state;
        StateRecordBuilder records;
        c.write(records);
        EXPECT_THROW(StateProcessorRegister::ProcessState(&state, records.Stream(), false), std::runtime_error);
        EXPECT_EQ(state.m_supplementalImageName, "");
    }
}

TEST(StateProcessorRegister, EveryItemHasAProcessorOfItsScope)
{
    StateProcessorRegister again;
    for (const StateProcessorRegister::Item& item : StateProcessorRegister::GetItems())
    {
        SCOPED_TRACE(item.name);
        IStateProcessor* processor = StateProcessorRegister::FindProcessor(item.id);
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(processor->IsGlobalState(), item.isGlobal);
    }
    EXPECT_EQ(StateProcessorRegister::m_processors.size(), 98u);
    EXPECT_EQ(StateProcessorRegister::GetProcessorHash(),
              "e506dcf9d2537a8db26368fb675026bd7e55141c83aad602b34c95d06affa774");
}
