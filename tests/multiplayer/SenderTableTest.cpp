// Every sender against its row: joined it emits exactly its records, and those
// records applied through the register land where the sender's own local write does.

#include "ClientRig.h"

#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "foundation/voxels/raster/Raster.h"
#include "multiplayer/SenderRows.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "startup/StateProcessorRegister.h"

#include <gtest/gtest.h>


#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace ClientTest;

namespace
{
Raster Palette()
{
    Raster raster = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(4, 1, 1));
    for (uint64_t i = 0; i < raster.GetDataSize(); ++i)
        raster.GetData()[i] = static_cast<uint8_t>(i * 7 + 1);
    return raster;
}

using Invoke = std::function<void(MultiplayerClient&)>;

// One call with telling values for each sender of the table; the voice and the
// supplemental image have tests of their own.
const std::map<std::string, Invoke>& Invokers()
{
    static const std::map<std::string, Invoke> invokers = {
        {"UpdateAngleMeasurements",
         [](MultiplayerClient& c) {
             MeasurementAngle angle;
             angle.position = {1, 2, 3};
             angle.ref1 = {4, 5, 6};
             angle.ref2 = {7, 8, 9};
             angle.angle = 45.0f;
             c.UpdateAngleMeasurements({angle, angle});
         }},
        {"UpdateAreLeftRadialMenusOpen", [](MultiplayerClient& c) { c.UpdateAreLeftRadialMenusOpen(true); }},
        {"UpdateAreMenusOpen", [](MultiplayerClient& c) { c.UpdateAreMenusOpen(0x10, true); }},
        {"UpdateAreRightRadialMenusOpen", [](MultiplayerClient& c) { c.UpdateAreRightRadialMenusOpen(true); }},
        {"UpdateArrowDecorations",
         [](MultiplayerClient& c) {
             StateSync::ArrowRecord arrow;
             arrow.a = {1, 2, 3, 1};
             arrow.length = 5.0f;
             arrow.id = 7;
             c.UpdateArrowDecorations({arrow});
         }},
        {"UpdateAttachedColorMatrix", [](MultiplayerClient& c) { c.UpdateAttachedColorMatrix({1, 2, 3, 4}); }},
        {"UpdateAttachedColorPalette", [](MultiplayerClient& c) { c.UpdateAttachedColorPalette(5); }},
        {"UpdateAttachedFrameHz", [](MultiplayerClient& c) { c.UpdateAttachedFrameHz(3); }},
        {"UpdateAttachedMeshTransform", [](MultiplayerClient& c) { c.UpdateAttachedMeshTransform(Numbered(2)); }},
        {"UpdateAttachedProject", [](MultiplayerClient& c) { c.UpdateAttachedProject("Second.zvg"); }},
        {"UpdateAttachedProjectTransform",
         [](MultiplayerClient& c) { c.UpdateAttachedProjectTransform(Numbered(3)); }},
        {"UpdateAttachedRasterPalette", [](MultiplayerClient& c) { c.UpdateAttachedRasterPalette(Palette()); }},
        {"UpdateAttachedShaderRenderID", [](MultiplayerClient& c) { c.UpdateAttachedShaderRenderID(6); }},
        {"UpdateAttachedShaderUniforms", [](MultiplayerClient& c) { c.UpdateAttachedShaderUniforms("gain=2"); }},
        {"UpdateAttachedShaderVariant", [](MultiplayerClient& c) { c.UpdateAttachedShaderVariant(2); }},
        {"UpdateAttachedTimepointID", [](MultiplayerClient& c) { c.UpdateAttachedTimepointID(11); }},
        {"UpdateAutoBrightness", [](MultiplayerClient& c) { c.UpdateAutoBrightness(true); }},
        {"UpdateAvatarEmotion", [](MultiplayerClient& c) { c.UpdateAvatarEmotion(4); }},
        {"UpdateBoxDecorations",
         [](MultiplayerClient& c) {
             StateSync::BoxRecord box;
             box.max = {1, 1, 1, 1};
             box.edgeRadius = 0.5f;
             c.UpdateBoxDecorations({box});
         }},
        {"UpdateChairCount", [](MultiplayerClient& c) { c.UpdateChairCount(6); }},
        {"UpdateColorMatrix", [](MultiplayerClient& c) { c.UpdateColorMatrix({4, 3, 2, 1}); }},
        {"UpdateColorPalette", [](MultiplayerClient& c) { c.UpdateColorPalette(9); }},
        {"UpdateConferenceTableID", [](MultiplayerClient& c) { c.UpdateConferenceTableID(2); }},
        {"UpdateConfetti", [](MultiplayerClient& c) { c.UpdateConfetti({12.5, true}); }},
        {"UpdateCountingPointColorMap", [](MultiplayerClient& c) { c.UpdateCountingPointColorMap({{1, 4}, {3, 2}}); }},
        {"UpdateCountingPointUniqueID", [](MultiplayerClient& c) { c.UpdateCountingPointUniqueID(77); }},
        {"UpdateCountingPoints",
         [](MultiplayerClient& c) {
             ProjectIO::ColorPoint point;
             point.position = {1, 2, 3};
             point.colorIndex = 2;
             point.id = 8;
             c.UpdateCountingPoints({point});
         }},
        {"UpdateCutMeshes", [](MultiplayerClient& c) { c.UpdateCutMeshes(true); }},
        {"UpdateCutplaneAngleOffset", [](MultiplayerClient& c) { c.UpdateCutplaneAngleOffset(0.25f); }},
        {"UpdateCutplanes",
         [](MultiplayerClient& c) {
             std::vector<glm::vec4> planes = {{1, 0, 0, 2}, {0, 1, 0, 3}};
             c.UpdateCutplanes(planes);
         }},
        {"UpdateDrawingPoints",
         [](MultiplayerClient& c) {
             StateSync::DrawingNodeRecord node;
             node.values[0] = 1.5f;
             node.flags = 3;
             node.second = 9;
             c.UpdateDrawingPoints(node);
         }},
        {"UpdateDroneCameraTransform", [](MultiplayerClient& c) { c.UpdateDroneCameraTransform(Numbered(4)); }},
        {"UpdateFrameHz", [](MultiplayerClient& c) { c.UpdateFrameHz(2); }},
        {"UpdateHandleTransforms",
         [](MultiplayerClient& c) { c.UpdateHandleTransforms(Numbered(5), Numbered(40)); }},
        {"UpdateHardwareType", [](MultiplayerClient& c) { c.UpdateHardwareType(uint8_t{3}); }},
        {"UpdateHeadTransform", [](MultiplayerClient& c) { c.UpdateHeadTransform(Numbered(6)); }},
        {"UpdateIsAttachedMoviePlaying", [](MultiplayerClient& c) { c.UpdateIsAttachedMoviePlaying(true); }},
        {"UpdateIsMirrorModeEnabled", [](MultiplayerClient& c) { c.UpdateIsMirrorModeEnabled(true); }},
        {"UpdateIsMoviePlaying", [](MultiplayerClient& c) { c.UpdateIsMoviePlaying(true); }},
        {"UpdateIsMuted",
         [](MultiplayerClient& c) {
             c.SetIsMuted(true);
             c.UpdateIsMuted();
         }},
        {"UpdateIsRayCasterSaved", [](MultiplayerClient& c) { c.UpdateIsRayCasterSaved(true); }},
        {"UpdateIsRoomOn", [](MultiplayerClient& c) { c.UpdateIsRoomOn(true); }},
        {"UpdateLabels",
         [](MultiplayerClient& c) {
             StateSync::PlacedLabel label;
             label.position = {1, 2, 3};
             label.text = "nucleus";
             label.value = 2.0f;
             c.UpdateLabels({label});
         }},
        {"UpdateLeftRadialSelection", [](MultiplayerClient& c) { c.UpdateLeftRadialSelection(5); }},
        {"UpdateLengthMeasurements",
         [](MultiplayerClient& c) {
             MeasurementAnchor a;
             a.position = {1, 1, 1};
             MeasurementAnchor b;
             b.position = {2, 1, 1};
             b.segmentLength = b.totalLength = 1.0f;
             c.UpdateLengthMeasurements({{a, b}});
         }},
        {"UpdateMVDAxisIndex", [](MultiplayerClient& c) { c.UpdateMVDAxisIndex({0, 2, 1, 3}); }},
        {"UpdateMVDSource", [](MultiplayerClient& c) { c.UpdateMVDSource(1); }},
        {"UpdateMVDTransform", [](MultiplayerClient& c) { c.UpdateMVDTransform(Numbered(7)); }},
        {"UpdateMenuPanelVisibility", [](MultiplayerClient& c) { c.UpdateMenuPanelVisibility(0x5); }},
        {"UpdateMeshCutDistance", [](MultiplayerClient& c) { c.UpdateMeshCutDistance(0.75f); }},
        {"UpdateMeshTransform", [](MultiplayerClient& c) { c.UpdateMeshTransform(Numbered(8)); }},
        {"UpdateMeshTransforms", [](MultiplayerClient& c) { c.UpdateMeshTransforms("vessels", Numbered(9)); }},
        {"UpdateMultiTrackingHash", [](MultiplayerClient& c) { c.UpdateMultiTrackingHash(std::string(64, 'a')); }},
        {"UpdateMultiTrackingSeries",
         [](MultiplayerClient& c) {
             OnionTrackingManager::MultiTrackingPoints series;
             series[1].m_framePositions[0] = {1, 2, 3};
             series[1].m_color = {255, 0, 0};
             c.UpdateMultiTrackingSeries(series);
         }},
        {"UpdateNarrationMenuState", [](MultiplayerClient& c) { c.UpdateNarrationMenuState(0x0203); }},
        {"UpdateNarrationMenuTransform", [](MultiplayerClient& c) { c.UpdateNarrationMenuTransform(Numbered(10)); }},
        {"UpdateNarrationState", [](MultiplayerClient& c) { c.UpdateNarrationState(uint8_t{2}); }},
        {"UpdateNarrationViewerLookDirection",
         [](MultiplayerClient& c) { c.UpdateNarrationViewerLookDirection({0, 1, 0}); }},
        {"UpdateNarrationViewerPosition", [](MultiplayerClient& c) { c.UpdateNarrationViewerPosition({1, 2, 3}); }},
        {"UpdateNewAttachedColorPalette", [](MultiplayerClient& c) { c.UpdateNewAttachedColorPalette("beef"); }},
        {"UpdateNewColorPalette", [](MultiplayerClient& c) { c.UpdateNewColorPalette("cafe"); }},
        {"UpdateOpenedProject", [](MultiplayerClient& c) { c.UpdateOpenedProject("First.zvg"); }},
        {"UpdatePartyMode", [](MultiplayerClient& c) { c.UpdatePartyMode(3.5); }},
        {"UpdateProjectTransform", [](MultiplayerClient& c) { c.UpdateProjectTransform(Numbered(11)); }},
        {"UpdateROI", [](MultiplayerClient& c) { c.UpdateROI({{1, 2, 3}, {4, 5, 6}}, true, true); }},
        {"UpdateRasterPalette", [](MultiplayerClient& c) { c.UpdateRasterPalette(Palette()); }},
        {"UpdateRayCasterTransform", [](MultiplayerClient& c) { c.UpdateRayCasterTransform(Numbered(12)); }},
        {"UpdateRightRadialSelection", [](MultiplayerClient& c) { c.UpdateRightRadialSelection(6); }},
        {"UpdateRoiMask",
         [](MultiplayerClient& c) {
             StateSync::MaskStroke stroke;
             stroke.values[0] = 2.0f;
             stroke.flags = 1;
             c.UpdateRoiMask(stroke);
         }},
        {"UpdateRoomBrightnessValue", [](MultiplayerClient& c) { c.UpdateRoomBrightnessValue(0.3f); }},
        {"UpdateSelectedMesh", [](MultiplayerClient& c) { c.UpdateSelectedMesh("vessels"); }},
        {"UpdateShaderRenderID", [](MultiplayerClient& c) { c.UpdateShaderRenderID(3); }},
        {"UpdateShaderUniforms", [](MultiplayerClient& c) { c.UpdateShaderUniforms("gamma=1.2"); }},
        {"UpdateShaderVariant", [](MultiplayerClient& c) { c.UpdateShaderVariant(1); }},
        {"UpdateShouldClearWhiteboard", [](MultiplayerClient& c) { c.UpdateShouldClearWhiteboard(true); }},
        {"UpdateShowHideMasks", [](MultiplayerClient& c) { c.UpdateShowHideMasks(6); }},
        {"UpdateSkyboxID", [](MultiplayerClient& c) { c.UpdateSkyboxID(4); }},
        {"UpdateSpinData", [](MultiplayerClient& c) { c.UpdateSpinData(true); }},
        {"UpdateSurfaceGlobalOpacity", [](MultiplayerClient& c) { c.UpdateSurfaceGlobalOpacity(0.4f); }},
        {"UpdateSurfaceTagOpacities", [](MultiplayerClient& c) { c.UpdateSurfaceTagOpacities({{"cortex", 0.5f}}); }},
        {"UpdateTimepointID", [](MultiplayerClient& c) { c.UpdateTimepointID(12); }},
        {"UpdateToolNames", [](MultiplayerClient& c) { c.UpdateToolNames("Ruler", "Laser"); }},
        {"UpdateTransferFunctionColors",
         [](MultiplayerClient& c) { c.UpdateTransferFunctionColors({{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}}); }},
        {"UpdateTransferFunctionOpacity",
         [](MultiplayerClient& c) { c.UpdateTransferFunctionOpacity({{0.0f, 0.0f}, {1.0f, 0.8f}}); }},
        {"UpdateUseHighestTagOpacity", [](MultiplayerClient& c) { c.UpdateUseHighestTagOpacity(true); }},
        {"UpdateUserAffiliation", [](MultiplayerClient& c) { c.UpdateUserAffiliation("Histology"); }},
        {"UpdateUserAvatarInfo", [](MultiplayerClient& c) { c.UpdateUserAvatarInfo("https://models/a.glb", 3); }},
        {"UpdateUserColor", [](MultiplayerClient& c) { c.UpdateUserColor(static_cast<int32_t>(0xFF336699)); }},
        {"UpdateUserGeometry", [](MultiplayerClient& c) { c.UpdateUserGeometry("line 0 0 0 1 1 1"); }},
        {"UpdateUserName", [](MultiplayerClient& c) { c.UpdateUserName("Ada"); }},
        {"UpdateWhiteboardStrokes",
         [](MultiplayerClient& c) {
             StateSync::WhiteboardStroke stroke;
             stroke.to[0] = 10;
             stroke.color[3] = 255;
             stroke.radius = 2.0f;
             c.UpdateWhiteboardStrokes(stroke);
         }},
    };
    return invokers;
}

const std::set<std::string> kOwnTests = {"UpdateAudioBuffer", "UpdateSupplementalImage"};

// The ids of a sender's rows, in table order, and whether it writes locally.
struct SenderRows
{
    std::vector<const MultiplayerSenders::Row*> rows;
};

std::map<std::string, SenderRows> RowsBySender()
{
    std::map<std::string, SenderRows> senders;
    for (const MultiplayerSenders::Row& row : MultiplayerSenders::Rows())
        senders[row.sender].rows.push_back(&row);
    return senders;
}

// Applies a record stream to a world state; false when a record is not known or
// the stream does not end with a record.
bool ApplyStream(StateSync::WorldState& state, const std::vector<char>& stream, std::vector<uint32_t>& ids)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(stream.data(), stream.size());
    file.Seek(0);
    while (file.GetRemaining() > 0)
    {
        uint32_t id = 0;
        std::memcpy(&id, stream.data() + file.Tell(), sizeof(id));
        ids.push_back(id);
        if (!StateProcessorRegister::TryProcessState(&state, file, false))
            return false;
    }
    return true;
}
} // namespace

TEST(SenderTable, EverySenderEmitsItsRecordsAndLandsWhereItsLocalWriteDoes)
{
    ConfigManager::SetStringVariable("avatarName", "Ada");
    for (const auto& [sender, rows] : RowsBySender())
    {
        SCOPED_TRACE(sender);
        if (kOwnTests.count(sender))
            continue;
        const auto invoker = Invokers().find(sender);
        ASSERT_NE(invoker, Invokers().end()) << "no call for a sender of the table";

        // Joined with slot 9: the records carry the slot where the row says.
        Rig slotted;
        slotted.Join(9);
        invoker->second(slotted.client);
        const std::vector<char> withSlot = RecordStream(slotted.Take());
        ASSERT_GE(withSlot.size(), 4u);
        EXPECT_EQ(IntAt(withSlot, 0), static_cast<int32_t>(rows.rows.front()->id));
        if (rows.rows.front()->hasSlot)
        {
            EXPECT_EQ(IntAt(withSlot, 4), 9);
        }

        // Joined with slot 0, the slot that local writes use.
        Rig joined;
        joined.Join(0);
        invoker->second(joined.client);
        const std::vector<char> stream = RecordStream(joined.Take());
        StateSync::WorldState applied;
        std::vector<uint32_t> ids;
        ASSERT_TRUE(ApplyStream(applied, stream, ids)) << "the record is not what its processor reads";
        std::vector<uint32_t> expectedIds;
        for (const MultiplayerSenders::Row* row : rows.rows)
            expectedIds.push_back(row->id);
        EXPECT_EQ(ids, expectedIds);

        // Alone, the same value written locally.
        Rig alone;
        invoker->second(alone.client);
        const bool writes = rows.rows.front()->local != MultiplayerSenders::Local::Nothing;
        const StateSync::WorldState fresh;
        EXPECT_EQ(StateBytes(alone.live), StateBytes(writes ? applied : fresh));
        EXPECT_FALSE(alone.live.m_hasChanged) << "a local write is not news from the session";
        EXPECT_TRUE(alone.udp->sent.empty());
    }
}

TEST(SenderTable, EveryRowIsASenderOfTheClient)
{
    // The rows name senders that exist: each has a call above or a test of its own.
    for (const auto& [sender, rows] : RowsBySender())
    {
        EXPECT_TRUE(Invokers().count(sender) || kOwnTests.count(sender)) << sender;
    }
    // Every state id but the server's own items has exactly one row.
    std::set<uint32_t> ids;
    for (const MultiplayerSenders::Row& row : MultiplayerSenders::Rows())
    {
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    }
    for (const StateProcessorRegister::Item& item : StateProcessorRegister::GetItems())
    {
        if (item.id == IStateProcessor::InactiveUsers)
            continue;
        EXPECT_TRUE(ids.count(item.id)) << item.name;
    }
}
