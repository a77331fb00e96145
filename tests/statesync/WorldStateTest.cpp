#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/GlobalStateBytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using StateSync::DynamicStateBlock;
using StateSync::GlobalState;
using StateSync::WorldState;
using ZvTest::At;

namespace
{
std::vector<uint64_t> Starts(const DynamicStateBlock& block)
{
    return {block.m_offsets.begin(), block.m_offsets.end()};
}

const std::vector<uint64_t> kDefaultStarts = {0,   4,   8,   12,  16,  148, 280, 412, 416, 420,
                                              424, 428, 560, 692, 696, 700, 704, 708, 712, 716,
                                              720, 724, 728, 744, 760, 764, 768, 900, 2504, 2508};
} // namespace

TEST(GlobalState, FieldsLieAtTheirWireOffsets)
{
    struct Field
    {
        size_t actual;
        size_t expected;
    };
    const Field fields[] = {
        {offsetof(GlobalState, projectTransformation), 4},
        {offsetof(GlobalState, attachedProjectTransformation), 68},
        {offsetof(GlobalState, clientCount), 132},
        {offsetof(GlobalState, cutplanes), 136},
        {offsetof(GlobalState, headTransforms), 296},
        {offsetof(GlobalState, firstHandTransforms), 2344},
        {offsetof(GlobalState, secondHandTransforms), 4392},
        {offsetof(GlobalState, shaderVariant), 6440},
        {offsetof(GlobalState, colorMatrix), 6448},
        {offsetof(GlobalState, attachedColorPalette), 6492},
        {offsetof(GlobalState, roi), 6500},
        {offsetof(GlobalState, spinRotationCount), 6524},
        {offsetof(GlobalState, recordVersion), 6552},
        {offsetof(GlobalState, userColors), 6684},
        {offsetof(GlobalState, shouldClearWhiteboard), 6812},
        {offsetof(GlobalState, menusOpen), 6813},
        {offsetof(GlobalState, confetti), 6853},
        {offsetof(GlobalState, isRoomOn), 7365},
        {offsetof(GlobalState, mutedUsers), 7403},
        {offsetof(GlobalState, partyMode), 7407},
        {offsetof(GlobalState, narrationMenuState), 7416},
        {offsetof(GlobalState, narrationMenuTransform), 7418},
        {offsetof(GlobalState, roomBrightness), 7506},
        {offsetof(GlobalState, mvdSource), 7511},
        {offsetof(GlobalState, mvdTransformation), 7512},
        {offsetof(GlobalState, leftRadialMenusOpen), 7592},
        {offsetof(GlobalState, maskDisplayFlags), 7601},
        {offsetof(GlobalState, cutplaneAngleOffsets), 7605},
        {offsetof(GlobalState, cutMeshes), 7733},
        {offsetof(GlobalState, timepointID), 7738},
        {offsetof(GlobalState, multiTrackingHash), 7750},
        {offsetof(GlobalState, furnitureSettingID), 7815},
        {offsetof(GlobalState, userAvatarVersions), 7817},
        {offsetof(GlobalState, userAudioMeans), 7850},
        {offsetof(GlobalState, rayCasterTransform), 7978},
        {offsetof(GlobalState, droneCameraTransform), 8043},
        {offsetof(GlobalState, leftRadialMenuSelection), 8107},
        {offsetof(GlobalState, rightRadialMenuSelection), 8139},
        {offsetof(GlobalState, spinOn), 8171},
        {offsetof(GlobalState, hardwareType), 8172},
        {offsetof(GlobalState, useHighestTagOpacity), 8204},
        {offsetof(GlobalState, menuPanelVisibility), 8205},
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.actual, field.expected);
    EXPECT_EQ(sizeof(GlobalState), 8209u);
}

TEST(WorldState, ANewStateHoldsTheDefaults)
{
    const WorldState state;
    EXPECT_EQ(state.m_globalState.GetSize(), 8209u);
    EXPECT_EQ(state.m_userAudio.GetSize(), 87048u);
    EXPECT_EQ(state.m_userAudio.ReadAll(), std::string(87048, '\0'));
    EXPECT_FALSE(state.m_hasChanged);
    EXPECT_FALSE(state.m_supplementalImage.Valid());

    EXPECT_EQ(At<float>(state, 4), 1.0f);
    EXPECT_EQ(At<float>(state, 4 + 4 * 15), 1.2f);
    EXPECT_EQ(At<float>(state, 68 + 4 * 5), 1.0f);
    EXPECT_EQ(At<float>(state, 68 + 4 * 15), 1.2f);
    EXPECT_EQ(At<float>(state, 4 + 4 * 1), 0.0f);
    EXPECT_EQ(At<int32_t>(state, 6440), -1);
    EXPECT_EQ(At<int32_t>(state, 6448 + 12), -1);
    EXPECT_EQ(At<int32_t>(state, 6476), -1);
    EXPECT_EQ(At<int32_t>(state, 6552), 29);
    EXPECT_EQ(At<uint32_t>(state, 6684), 0xFFDDDDDDu);
    EXPECT_EQ(At<uint32_t>(state, 6688), 0u);
    EXPECT_EQ(At<uint8_t>(state, 7365), 1);
    EXPECT_EQ(At<int32_t>(state, 7366), -1);
    EXPECT_EQ(At<float>(state, 7506), 1.0f);
    EXPECT_EQ(At<uint8_t>(state, 7510), 1);
    EXPECT_EQ(At<int32_t>(state, 7601), 60);
    EXPECT_EQ(At<float>(state, 8043), 1.0f);
    EXPECT_EQ(At<float>(state, 8043 + 4 * 15), 1.0f);
    EXPECT_EQ(At<uint8_t>(state, 8172), 6);
    EXPECT_EQ(At<uint8_t>(state, 8203), 6);
    EXPECT_EQ(At<uint32_t>(state, 8205), 0u);

    EXPECT_EQ(state.m_dynamicState.m_buffer.GetSize(), 2512u);
    EXPECT_EQ(Starts(state.m_dynamicState), kDefaultStarts);
    std::vector<std::string> names;
    state.m_dynamicState.GetEntry(11, names);
    EXPECT_EQ(names, std::vector<std::string>(32));
}

TEST(DynamicStateBlock, ChangingASlotsLengthMovesTheSlotsBehindIt)
{
    DynamicStateBlock block;
    std::vector<std::string> names(32);
    names[3] = "Ada";
    block.SetEntry(11, names);

    block.SetEntry(0, std::string("abc"));
    std::vector<uint64_t> moved = kDefaultStarts;
    for (size_t k = 1; k < moved.size(); ++k)
        moved[k] += 3;
    for (size_t k = 12; k < moved.size(); ++k)
        moved[k] += 3;
    EXPECT_EQ(Starts(block), moved);
    EXPECT_EQ(block.m_buffer.GetSize(), 2518u);

    block.SetEntry(0, std::string());
    moved = kDefaultStarts;
    for (size_t k = 12; k < moved.size(); ++k)
        moved[k] += 3;
    EXPECT_EQ(Starts(block), moved);
    // The buffer never shrinks: the spare bytes belong to the last slot.
    EXPECT_EQ(block.m_buffer.GetSize(), 2518u);

    std::vector<std::string> read;
    block.GetEntry(11, read);
    EXPECT_EQ(read, names);
    std::string empty = "unchanged";
    block.GetEntry(0, empty);
    EXPECT_EQ(empty, "");

    const std::vector<uint64_t> before = Starts(block);
    block.SetEntry(29, std::string("a longer mesh name"));
    EXPECT_EQ(Starts(block), before);
    std::string selected;
    block.GetEntry(29, selected);
    EXPECT_EQ(selected, "a longer mesh name");
    block.SetEntry(29, std::string("m"));
    block.GetEntry(29, selected);
    EXPECT_EQ(selected, "m");
}

TEST(DynamicStateBlock, ReadingAnEmptySlotLeavesTheValueUntouched)
{
    DynamicStateBlock block;
    // A block from elsewhere may hold empty spans.
    block.m_offsets[1] = block.m_offsets[0];
    std::string value = "kept";
    block.GetEntry(0, value);
    EXPECT_EQ(value, "kept");
}

TEST(WorldState, CopiesShareTheRecordsButNotTheDynamicBlock)
{
    WorldState source;
    source.m_hasChanged = true;
    WorldState copy(source);
    EXPECT_TRUE(copy.m_hasChanged);

    copy.GetGlobalBytes()[7370] = 9;
    EXPECT_EQ(source.GetGlobalBytes()[7370], 9);
    copy.GetUserAudioBytes()[0] = 1;
    EXPECT_EQ(source.m_userAudio.GetPointerConst()[0], 1);

    copy.m_dynamicState.SetEntry(0, std::string("project"));
    std::string opened;
    source.m_dynamicState.GetEntry(0, opened);
    EXPECT_EQ(opened, "");

    // Initialising the copy gives it new records; the source keeps its own.
    copy.Initialise();
    EXPECT_EQ(copy.GetGlobalBytes()[7370], 0);
    EXPECT_EQ(source.GetGlobalBytes()[7370], 9);
    EXPECT_FALSE(copy.m_hasChanged);
}
