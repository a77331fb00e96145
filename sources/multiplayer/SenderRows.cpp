#include "multiplayer/SenderRows.h"

#include "startup/IStateProcessor.h"

namespace MultiplayerSenders
{
namespace
{
using T = IStateProcessor::Types;
constexpr Guard G = Guard::Global;
constexpr Guard U = Guard::User;
constexpr Guard N = Guard::None;
constexpr Path S = Path::Small;
constexpr Path L = Path::Large;
constexpr Local Nothing = Local::Nothing;
constexpr Local Writes = Local::Writes;
constexpr Local AtUser = Local::WritesAtUserSlot;

constexpr Row kRows[] = {
    {T::AngleMeasurements, "UpdateAngleMeasurements", G, L, false, Writes},
    {T::AreLeftRadialMenusOpen, "UpdateAreLeftRadialMenusOpen", N, S, true, Nothing},
    {T::AreMenusOpen, "UpdateAreMenusOpen", U, S, false, Nothing},
    {T::AreRightRadialMenusOpen, "UpdateAreRightRadialMenusOpen", N, S, true, Nothing},
    {T::ArrowDecorations, "UpdateArrowDecorations", G, L, false, Writes},
    {T::AttachedColorMatrix, "UpdateAttachedColorMatrix", G, S, false, Writes},
    {T::AttachedColorPalette, "UpdateAttachedColorPalette", G, S, false, Writes},
    {T::AttachedFrameHz, "UpdateAttachedFrameHz", G, S, false, Writes},
    {T::AttachedMeshTransformation, "UpdateAttachedMeshTransform", G, S, false, Writes},
    {T::AttachedProject, "UpdateAttachedProject", G, S, false, Writes},
    {T::AttachedProjectTransformation, "UpdateAttachedProjectTransform", G, S, false, Writes},
    {T::AttachedPaletteRaster, "UpdateAttachedRasterPalette", G, L, false, Writes},
    {T::AttachedShaderRenderID, "UpdateAttachedShaderRenderID", G, S, false, Writes},
    {T::AttachedShaderUniforms, "UpdateAttachedShaderUniforms", G, L, false, Writes},
    {T::AttachedShaderVariant, "UpdateAttachedShaderVariant", G, S, false, Writes},
    {T::AttachedTimepointID, "UpdateAttachedTimepointID", G, S, false, Writes},
    {T::UseAutoBrightness, "UpdateAutoBrightness", G, S, false, Writes},
    {T::UserEmotions, "UpdateAvatarEmotion", U, S, true, Writes},
    {T::BoxDecorations, "UpdateBoxDecorations", G, L, false, Writes},
    {T::ChairCount, "UpdateChairCount", G, S, false, Nothing},
    {T::ColorMatrix, "UpdateColorMatrix", G, S, false, Writes},
    {T::ColorPalette, "UpdateColorPalette", G, S, false, Writes},
    {T::FurnitureSettingID, "UpdateConferenceTableID", G, S, false, Nothing},
    {T::ConfettiBuffer, "UpdateConfetti", U, S, true, Writes},
    {T::CountingPointColorMap, "UpdateCountingPointColorMap", G, S, false, Writes},
    {T::CountingPointUniqueID, "UpdateCountingPointUniqueID", G, S, false, Writes},
    {T::CountingPoints, "UpdateCountingPoints", G, L, false, Writes},
    {T::CutMeshes, "UpdateCutMeshes", G, S, false, Writes},
    {T::CutplaneAngleOffset, "UpdateCutplaneAngleOffset", N, S, true, AtUser},
    {T::Cutplanes, "UpdateCutplanes", G, S, false, Writes},
    {T::DrawingPoints, "UpdateDrawingPoints", G, S, true, Nothing},
    {T::DroneCameraTransform, "UpdateDroneCameraTransform", G, S, false, Writes},
    {T::FrameHz, "UpdateFrameHz", G, S, false, Writes},
    {T::HandleTransforms, "UpdateHandleTransforms", U, S, true, Writes},
    {T::HardwareType, "UpdateHardwareType", N, S, true, Writes},
    {T::HeadTransform, "UpdateHeadTransform", U, S, true, Writes},
    {T::IsAttachedMoviePlaying, "UpdateIsAttachedMoviePlaying", G, S, false, Writes},
    {T::IsMirrorModeEnabled, "UpdateIsMirrorModeEnabled", G, S, false, Writes},
    {T::IsMoviePlaying, "UpdateIsMoviePlaying", G, S, false, Writes},
    {T::MutedUsers, "UpdateIsMuted", U, S, true, Nothing},
    {T::IsRayCasterSaved, "UpdateIsRayCasterSaved", G, S, false, Writes},
    {T::IsRoomOn, "UpdateIsRoomOn", G, S, false, Nothing},
    {T::Labels, "UpdateLabels", G, L, false, Writes},
    {T::LeftRadialMenuSelection, "UpdateLeftRadialSelection", N, S, true, AtUser},
    {T::LengthMeasurements, "UpdateLengthMeasurements", G, L, false, Writes},
    {T::MVDAxisIndex, "UpdateMVDAxisIndex", G, S, false, Writes},
    {T::MVDSource, "UpdateMVDSource", G, S, false, Writes},
    {T::MVDTransformation, "UpdateMVDTransform", G, S, false, Writes},
    {T::MenuPanelVisibility, "UpdateMenuPanelVisibility", G, S, false, Writes},
    {T::MeshCutDistance, "UpdateMeshCutDistance", G, S, false, Writes},
    {T::MeshTransformation, "UpdateMeshTransform", G, S, false, Writes},
    {T::IndependentMeshTransforms, "UpdateMeshTransforms", U, L, false, Writes},
    {T::MultiTrackingHash, "UpdateMultiTrackingHash", G, S, false, Writes},
    {T::MultiTrackingSeries, "UpdateMultiTrackingSeries", G, L, false, Writes},
    {T::NarrationMenuState, "UpdateNarrationMenuState", U, S, false, Nothing},
    {T::NarrationMenuTransform, "UpdateNarrationMenuTransform", G, S, false, Nothing},
    {T::NarrationState, "UpdateNarrationState", U, S, false, Nothing},
    {T::NarrationViewerLookDirection, "UpdateNarrationViewerLookDirection", G, S, false, Nothing},
    {T::NarrationViewerPosition, "UpdateNarrationViewerPosition", G, S, false, Nothing},
    {T::AttachedPaletteHash, "UpdateNewAttachedColorPalette", G, L, false, Writes},
    {T::PaletteHash, "UpdateNewColorPalette", G, L, false, Writes},
    {T::OpenedProject, "UpdateOpenedProject", G, S, false, Writes},
    {T::PartyMode, "UpdatePartyMode", U, S, false, Writes},
    {T::ProjectTransformation, "UpdateProjectTransform", G, S, false, Writes},
    {T::ROI, "UpdateROI", G, S, false, Writes},
    {T::RoiLocked, "UpdateROI", G, S, false, Writes},
    {T::OverlapMasks, "UpdateROI", G, S, false, Writes},
    {T::PaletteRaster, "UpdateRasterPalette", G, L, false, Writes},
    {T::RayCasterTransform, "UpdateRayCasterTransform", G, S, false, Writes},
    {T::RightRadialMenuSelection, "UpdateRightRadialSelection", N, S, true, AtUser},
    {T::MaskStrokes, "UpdateRoiMask", U, S, false, Nothing},
    {T::RoomBrightness, "UpdateRoomBrightnessValue", G, S, false, Writes},
    {T::SelectedMesh, "UpdateSelectedMesh", G, S, false, Nothing},
    {T::ShaderRenderID, "UpdateShaderRenderID", G, S, false, Writes},
    {T::ShaderUniforms, "UpdateShaderUniforms", G, L, false, Writes},
    {T::ShaderVariant, "UpdateShaderVariant", G, S, false, Writes},
    {T::ShouldClearWhiteboard, "UpdateShouldClearWhiteboard", U, S, false, Nothing},
    {T::IsShowingMasks, "UpdateShowHideMasks", G, S, false, Writes},
    {T::SkyboxID, "UpdateSkyboxID", G, S, false, Nothing},
    {T::SpinData, "UpdateSpinData", G, S, false, Writes},
    {T::SupplementalImage, "UpdateSupplementalImage", G, Path::TCP, false, Writes},
    {T::SurfaceGlobalOpacity, "UpdateSurfaceGlobalOpacity", G, S, false, Writes},
    {T::SurfaceTagOpacities, "UpdateSurfaceTagOpacities", G, L, false, Writes},
    {T::TimepointID, "UpdateTimepointID", G, S, false, Writes},
    {T::ToolNames, "UpdateToolNames", U, S, true, Writes},
    {T::TransferFunctionColors, "UpdateTransferFunctionColors", G, L, false, Writes},
    {T::TransferFunctionOpacity, "UpdateTransferFunctionOpacity", G, L, false, Writes},
    {T::UseHighestTagOpacity, "UpdateUseHighestTagOpacity", G, S, false, Writes},
    {T::UserAffiliations, "UpdateUserAffiliation", U, S, true, Nothing},
    {T::UserAvatarURLs, "UpdateUserAvatarInfo", U, S, true, Nothing},
    {T::UserAvatarVersions, "UpdateUserAvatarInfo", U, S, true, Nothing},
    {T::UserColors, "UpdateUserColor", U, S, true, Nothing},
    {T::UserGeometry, "UpdateUserGeometry", U, L, true, Writes},
    {T::UserNames, "UpdateUserName", U, S, true, Nothing},
    {T::WhiteboardStrokes, "UpdateWhiteboardStrokes", U, S, false, Nothing},
    {T::UserAudioBuffer, "UpdateAudioBuffer", U, L, true, Writes},
    {T::UserAudioBufferMeans, "UpdateAudioBuffer", U, S, true, Writes},
};
} // namespace

std::span<const Row> Rows()
{
    return kRows;
}

const Row* Find(uint32_t id)
{
    for (const Row& row : kRows)
    {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}
} // namespace MultiplayerSenders
