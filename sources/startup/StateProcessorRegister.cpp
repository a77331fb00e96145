#include "startup/StateProcessorRegister.h"

#include "misc/SHA256.h"
#include "statesync/WorldState.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

// Defined in this order so that the statics exist before the register below fills them.
std::map<uint32_t, std::unique_ptr<IStateProcessor>> StateProcessorRegister::m_processors;
std::string StateProcessorRegister::s_processorNames;
std::string StateProcessorRegister::s_processorHash;
namespace
{
StateSync::WorldState s_scratchWorldState;
} // namespace

const std::vector<StateProcessorRegister::Item>& StateProcessorRegister::GetItems()
{
    // The order is part of the protocol: moving an item changes the hash.
    static const std::vector<Item> s_items = {
        {IStateProcessor::ProjectTransformation, "ProjectTransformation", true, nullptr},
        {IStateProcessor::AttachedProjectTransformation, "AttachedProjectTransformation", true, nullptr},
        {IStateProcessor::OpenedProject, "OpenedProject", true, nullptr},
        {IStateProcessor::AttachedProject, "AttachedProject", true, nullptr},
        {IStateProcessor::Cutplanes, "Cutplanes", true, nullptr},
        {IStateProcessor::HeadTransform, "HeadTransform", false, nullptr},
        {IStateProcessor::HandleTransforms, "HandleTransforms", false, nullptr},
        {IStateProcessor::ToolNames, "ToolNames", false, nullptr},
        {IStateProcessor::UserGeometry, "UserGeometry", false, nullptr},
        {IStateProcessor::UserAudioBuffer, "UserAudioBuffer", false, nullptr},
        {IStateProcessor::CountingPointUniqueID, "CountingPointUniqueID", true, nullptr},
        {IStateProcessor::ROI, "ROI", true, nullptr},
        {IStateProcessor::ShaderVariant, "ShaderVariant", true, nullptr},
        {IStateProcessor::ShaderUniforms, "ShaderUniforms", true, nullptr},
        {IStateProcessor::ShaderRenderID, "ShaderRenderID", true, nullptr},
        {IStateProcessor::ColorMatrix, "ColorMatrix", true, nullptr},
        {IStateProcessor::ColorPalette, "ColorPalette", true, nullptr},
        {IStateProcessor::PaletteHash, "PaletteHash", true, nullptr},
        {IStateProcessor::AttachedShaderVariant, "AttachedShaderVariant", true, nullptr},
        {IStateProcessor::AttachedShaderUniforms, "AttachedShaderUniforms", true, nullptr},
        {IStateProcessor::AttachedShaderRenderID, "AttachedShaderRenderID", true, nullptr},
        {IStateProcessor::AttachedColorMatrix, "AttachedColorMatrix", true, nullptr},
        {IStateProcessor::AttachedColorPalette, "AttachedColorPalette", true, nullptr},
        {IStateProcessor::AttachedPaletteHash, "AttachedPaletteHash", true, nullptr},
        {IStateProcessor::PaletteRaster, "PaletteRaster", true, nullptr},
        {IStateProcessor::AttachedPaletteRaster, "AttachedPaletteRaster", true, nullptr},
        {IStateProcessor::CountingPoints, "CountingPoints", true, nullptr},
        {IStateProcessor::CountingPointColorMap, "CountingPointColorMap", true, nullptr},
        {IStateProcessor::ArrowDecorations, "ArrowDecorations", true, nullptr},
        {IStateProcessor::BoxDecorations, "BoxDecorations", true, nullptr},
        {IStateProcessor::UserNames, "UserNames", false, nullptr},
        {IStateProcessor::UserAffiliations, "UserAffiliations", false, nullptr},
        {IStateProcessor::UserColors, "UserColors", false, nullptr},
        {IStateProcessor::MeshTransformation, "MeshTransformation", true, nullptr},
        {IStateProcessor::AttachedMeshTransformation, "AttachedMeshTransformation", true, nullptr},
        {IStateProcessor::WhiteboardStrokes, "WhiteboardStrokes", true, nullptr},
        {IStateProcessor::ShouldClearWhiteboard, "ShouldClearWhiteboard", true, nullptr},
        {IStateProcessor::AreMenusOpen, "AreMenusOpen", false, nullptr},
        {IStateProcessor::SupplementalImage, "SupplementalImage", true, nullptr},
        {IStateProcessor::AngleMeasurements, "AngleMeasurements", true, nullptr},
        {IStateProcessor::LengthMeasurements, "LengthMeasurements", true, nullptr},
        {IStateProcessor::Labels, "Labels", true, nullptr},
        {IStateProcessor::SelectedMesh, "SelectedMesh", true, nullptr},
        {IStateProcessor::SurfaceTagOpacities, "SurfaceTagOpacities", true, nullptr},
        {IStateProcessor::SurfaceGlobalOpacity, "SurfaceGlobalOpacity", true, nullptr},
        {IStateProcessor::TransferFunctionColors, "TransferFunctionColors", true, nullptr},
        {IStateProcessor::TransferFunctionOpacity, "TransferFunctionOpacity", true, nullptr},
        {IStateProcessor::UserEmotions, "UserEmotions", false, nullptr},
        {IStateProcessor::ConfettiBuffer, "ConfettiBuffer", false, nullptr},
        {IStateProcessor::IsRoomOn, "IsRoomOn", true, nullptr},
        {IStateProcessor::FurnitureSettingID, "FurnitureSettingID", true, nullptr},
        {IStateProcessor::ChairCount, "ChairCount", true, nullptr},
        {IStateProcessor::SkyboxID, "SkyboxID", true, nullptr},
        {IStateProcessor::NarrationState, "NarrationState", true, nullptr},
        {IStateProcessor::NarrationMenuState, "NarrationMenuState", true, nullptr},
        {IStateProcessor::NarrationMenuTransform, "NarrationMenuTransform", true, nullptr},
        {IStateProcessor::InactiveUsers, "InactiveUsers", false, nullptr},
        {IStateProcessor::MutedUsers, "MutedUsers", false, nullptr},
        {IStateProcessor::PartyMode, "PartyMode", false, nullptr},
        {IStateProcessor::RoiLocked, "RoiLocked", true, nullptr},
        {IStateProcessor::RoomBrightness, "RoomBrightness", true, nullptr},
        {IStateProcessor::UseAutoBrightness, "UseAutoBrightness", true, nullptr},
        {IStateProcessor::MaskStrokes, "MaskStrokes", true, nullptr},
        {IStateProcessor::IndependentMeshTransforms, "IndependentMeshTransforms", true, nullptr},
        {IStateProcessor::NarrationViewerPosition, "NarrationViewerPosition", true, nullptr},
        {IStateProcessor::NarrationViewerLookDirection, "NarrationViewerLookDirection", true, nullptr},
        {IStateProcessor::MVDTransformation, "MVDTransformation", true, nullptr},
        {IStateProcessor::MVDAxisIndex, "MVDAxisIndex", true, nullptr},
        {IStateProcessor::MVDSource, "MVDSource", true, nullptr},
        {IStateProcessor::AreLeftRadialMenusOpen, "AreLeftRadialMenusOpen", false, nullptr},
        {IStateProcessor::AreRightRadialMenusOpen, "AreRightRadialMenusOpen", false, nullptr},
        {IStateProcessor::RightRadialMenuSelection, "RightRadialMenuSelection", false, nullptr},
        {IStateProcessor::LeftRadialMenuSelection, "LeftRadialMenuSelection", false, nullptr},
        {IStateProcessor::OverlapMasks, "OverlapMasks", true, nullptr},
        {IStateProcessor::CutMeshes, "CutMeshes", true, nullptr},
        {IStateProcessor::MeshCutDistance, "MeshCutDistance", true, nullptr},
        {IStateProcessor::TimepointID, "TimepointID", true, nullptr},
        {IStateProcessor::AttachedTimepointID, "AttachedTimepointID", true, nullptr},
        {IStateProcessor::IsMoviePlaying, "IsMoviePlaying", true, nullptr},
        {IStateProcessor::IsAttachedMoviePlaying, "IsAttachedMoviePlaying", true, nullptr},
        {IStateProcessor::FrameHz, "FrameHz", true, nullptr},
        {IStateProcessor::AttachedFrameHz, "AttachedFrameHz", true, nullptr},
        {IStateProcessor::MultiTrackingSeries, "MultiTrackingSeries", true, nullptr},
        {IStateProcessor::MultiTrackingHash, "MultiTrackingHash", true, nullptr},
        {IStateProcessor::UserAvatarVersions, "UserAvatarVersions", false, nullptr},
        {IStateProcessor::UserAvatarURLs, "UserAvatarURLs", false, nullptr},
        {IStateProcessor::DrawingPoints, "DrawingPoints", true, nullptr},
        {IStateProcessor::IsMirrorModeEnabled, "IsMirrorModeEnabled", true, nullptr},
        {IStateProcessor::UserAudioBufferMeans, "UserAudioBufferMeans", false, nullptr},
        {IStateProcessor::RayCasterTransform, "RayCasterTransform", true, nullptr},
        {IStateProcessor::IsRayCasterSaved, "IsRayCasterSaved", true, nullptr},
        {IStateProcessor::DroneCameraTransform, "DroneCameraTransform", true, nullptr},
        {IStateProcessor::IsShowingMasks, "IsShowingMasks", true, nullptr},
        {IStateProcessor::SpinData, "SpinData", true, nullptr},
        {IStateProcessor::CutplaneAngleOffset, "CutplaneAngleOffset", false, nullptr},
        {IStateProcessor::HardwareType, "HardwareType", false, nullptr},
        {IStateProcessor::UseHighestTagOpacity, "UseHighestTagOpacity", true, nullptr},
        {IStateProcessor::MenuPanelVisibility, "MenuPanelVisibility", true, nullptr},
    };
    return s_items;
}

std::string StateProcessorRegister::NamesOf(const std::vector<Item>& items)
{
    std::string names;
    for (const Item& item : items)
        names += item.name;
    names += "11";
    return names;
}

std::string StateProcessorRegister::HashOf(const std::string& names)
{
    return sha256(names);
}

StateProcessorRegister::StateProcessorRegister()
{
    s_processorNames.clear();
    for (const Item& item : GetItems())
    {
        if (item.factory)
            m_processors[item.id] = item.factory();
    }
    s_processorNames = NamesOf(GetItems());
    s_processorHash = HashOf(s_processorNames);
    s_scratchWorldState.Initialise();
}

StateSync::WorldState& StateProcessorRegister::GetScratchWorldState()
{
    return s_scratchWorldState;
}

void StateProcessorRegister::ProcessState(StateSync::WorldState* state, TQ::FileHandle file, bool ignoreGlobalStates)
{
    ZVASSERT(state != nullptr, "No world state to apply a state record to");
    if (state == nullptr)
        return;

    uint32_t id = 0;
    TQSerialisation::ReadUInt(file, id);
    const auto it = m_processors.find(id);
    ZVASSERT(it != m_processors.end(), "Unknown state processor type");
    if (it == m_processors.end())
        return;

    IStateProcessor* processor = it->second.get();
    if (ignoreGlobalStates && processor->IsGlobalState())
    {
        processor->UpdateState(&s_scratchWorldState, file);
        return;
    }
    processor->UpdateState(state, file);
    state->m_hasChanged = true;
}

const std::string& StateProcessorRegister::GetProcessorHash()
{
    return s_processorHash;
}

const std::string& StateProcessorRegister::GetProcessorNames()
{
    return s_processorNames;
}

IStateProcessor* StateProcessorRegister::FindProcessor(uint32_t id)
{
    const auto found = m_processors.find(id);
    return found == m_processors.end() ? nullptr : found->second.get();
}

namespace
{
StateProcessorRegister s_stateProcessorRegister;
} // namespace
