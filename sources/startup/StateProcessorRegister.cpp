#include "startup/StateProcessorRegister.h"

#include "misc/SHA256.h"
#include "startup/StateProcessorFactory.h"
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
        {IStateProcessor::ProjectTransformation, "ProjectTransformation", true, &MakeStateProcessor<IStateProcessor::ProjectTransformation>},
        {IStateProcessor::AttachedProjectTransformation, "AttachedProjectTransformation", true, &MakeStateProcessor<IStateProcessor::AttachedProjectTransformation>},
        {IStateProcessor::OpenedProject, "OpenedProject", true, &MakeStateProcessor<IStateProcessor::OpenedProject>},
        {IStateProcessor::AttachedProject, "AttachedProject", true, &MakeStateProcessor<IStateProcessor::AttachedProject>},
        {IStateProcessor::Cutplanes, "Cutplanes", true, &MakeStateProcessor<IStateProcessor::Cutplanes>},
        {IStateProcessor::HeadTransform, "HeadTransform", false, &MakeStateProcessor<IStateProcessor::HeadTransform>},
        {IStateProcessor::HandleTransforms, "HandleTransforms", false, &MakeStateProcessor<IStateProcessor::HandleTransforms>},
        {IStateProcessor::ToolNames, "ToolNames", false, &MakeStateProcessor<IStateProcessor::ToolNames>},
        {IStateProcessor::UserGeometry, "UserGeometry", false, &MakeStateProcessor<IStateProcessor::UserGeometry>},
        {IStateProcessor::UserAudioBuffer, "UserAudioBuffer", false, &MakeStateProcessor<IStateProcessor::UserAudioBuffer>},
        {IStateProcessor::CountingPointUniqueID, "CountingPointUniqueID", true, &MakeStateProcessor<IStateProcessor::CountingPointUniqueID>},
        {IStateProcessor::ROI, "ROI", true, &MakeStateProcessor<IStateProcessor::ROI>},
        {IStateProcessor::ShaderVariant, "ShaderVariant", true, &MakeStateProcessor<IStateProcessor::ShaderVariant>},
        {IStateProcessor::ShaderUniforms, "ShaderUniforms", true, &MakeStateProcessor<IStateProcessor::ShaderUniforms>},
        {IStateProcessor::ShaderRenderID, "ShaderRenderID", true, &MakeStateProcessor<IStateProcessor::ShaderRenderID>},
        {IStateProcessor::ColorMatrix, "ColorMatrix", true, &MakeStateProcessor<IStateProcessor::ColorMatrix>},
        {IStateProcessor::ColorPalette, "ColorPalette", true, &MakeStateProcessor<IStateProcessor::ColorPalette>},
        {IStateProcessor::PaletteHash, "PaletteHash", true, &MakeStateProcessor<IStateProcessor::PaletteHash>},
        {IStateProcessor::AttachedShaderVariant, "AttachedShaderVariant", true, &MakeStateProcessor<IStateProcessor::AttachedShaderVariant>},
        {IStateProcessor::AttachedShaderUniforms, "AttachedShaderUniforms", true, &MakeStateProcessor<IStateProcessor::AttachedShaderUniforms>},
        {IStateProcessor::AttachedShaderRenderID, "AttachedShaderRenderID", true, &MakeStateProcessor<IStateProcessor::AttachedShaderRenderID>},
        {IStateProcessor::AttachedColorMatrix, "AttachedColorMatrix", true, &MakeStateProcessor<IStateProcessor::AttachedColorMatrix>},
        {IStateProcessor::AttachedColorPalette, "AttachedColorPalette", true, &MakeStateProcessor<IStateProcessor::AttachedColorPalette>},
        {IStateProcessor::AttachedPaletteHash, "AttachedPaletteHash", true, &MakeStateProcessor<IStateProcessor::AttachedPaletteHash>},
        {IStateProcessor::PaletteRaster, "PaletteRaster", true, &MakeStateProcessor<IStateProcessor::PaletteRaster>},
        {IStateProcessor::AttachedPaletteRaster, "AttachedPaletteRaster", true, &MakeStateProcessor<IStateProcessor::AttachedPaletteRaster>},
        {IStateProcessor::CountingPoints, "CountingPoints", true, &MakeStateProcessor<IStateProcessor::CountingPoints>},
        {IStateProcessor::CountingPointColorMap, "CountingPointColorMap", true, &MakeStateProcessor<IStateProcessor::CountingPointColorMap>},
        {IStateProcessor::ArrowDecorations, "ArrowDecorations", true, &MakeStateProcessor<IStateProcessor::ArrowDecorations>},
        {IStateProcessor::BoxDecorations, "BoxDecorations", true, &MakeStateProcessor<IStateProcessor::BoxDecorations>},
        {IStateProcessor::UserNames, "UserNames", false, &MakeStateProcessor<IStateProcessor::UserNames>},
        {IStateProcessor::UserAffiliations, "UserAffiliations", false, &MakeStateProcessor<IStateProcessor::UserAffiliations>},
        {IStateProcessor::UserColors, "UserColors", false, &MakeStateProcessor<IStateProcessor::UserColors>},
        {IStateProcessor::MeshTransformation, "MeshTransformation", true, &MakeStateProcessor<IStateProcessor::MeshTransformation>},
        {IStateProcessor::AttachedMeshTransformation, "AttachedMeshTransformation", true, &MakeStateProcessor<IStateProcessor::AttachedMeshTransformation>},
        {IStateProcessor::WhiteboardStrokes, "WhiteboardStrokes", true, &MakeStateProcessor<IStateProcessor::WhiteboardStrokes>},
        {IStateProcessor::ShouldClearWhiteboard, "ShouldClearWhiteboard", true, &MakeStateProcessor<IStateProcessor::ShouldClearWhiteboard>},
        {IStateProcessor::AreMenusOpen, "AreMenusOpen", false, &MakeStateProcessor<IStateProcessor::AreMenusOpen>},
        {IStateProcessor::SupplementalImage, "SupplementalImage", true, &MakeStateProcessor<IStateProcessor::SupplementalImage>},
        {IStateProcessor::AngleMeasurements, "AngleMeasurements", true, &MakeStateProcessor<IStateProcessor::AngleMeasurements>},
        {IStateProcessor::LengthMeasurements, "LengthMeasurements", true, &MakeStateProcessor<IStateProcessor::LengthMeasurements>},
        {IStateProcessor::Labels, "Labels", true, &MakeStateProcessor<IStateProcessor::Labels>},
        {IStateProcessor::SelectedMesh, "SelectedMesh", true, &MakeStateProcessor<IStateProcessor::SelectedMesh>},
        {IStateProcessor::SurfaceTagOpacities, "SurfaceTagOpacities", true, &MakeStateProcessor<IStateProcessor::SurfaceTagOpacities>},
        {IStateProcessor::SurfaceGlobalOpacity, "SurfaceGlobalOpacity", true, &MakeStateProcessor<IStateProcessor::SurfaceGlobalOpacity>},
        {IStateProcessor::TransferFunctionColors, "TransferFunctionColors", true, &MakeStateProcessor<IStateProcessor::TransferFunctionColors>},
        {IStateProcessor::TransferFunctionOpacity, "TransferFunctionOpacity", true, &MakeStateProcessor<IStateProcessor::TransferFunctionOpacity>},
        {IStateProcessor::UserEmotions, "UserEmotions", false, &MakeStateProcessor<IStateProcessor::UserEmotions>},
        {IStateProcessor::ConfettiBuffer, "ConfettiBuffer", false, &MakeStateProcessor<IStateProcessor::ConfettiBuffer>},
        {IStateProcessor::IsRoomOn, "IsRoomOn", true, &MakeStateProcessor<IStateProcessor::IsRoomOn>},
        {IStateProcessor::FurnitureSettingID, "FurnitureSettingID", true, &MakeStateProcessor<IStateProcessor::FurnitureSettingID>},
        {IStateProcessor::ChairCount, "ChairCount", true, &MakeStateProcessor<IStateProcessor::ChairCount>},
        {IStateProcessor::SkyboxID, "SkyboxID", true, &MakeStateProcessor<IStateProcessor::SkyboxID>},
        {IStateProcessor::NarrationState, "NarrationState", true, &MakeStateProcessor<IStateProcessor::NarrationState>},
        {IStateProcessor::NarrationMenuState, "NarrationMenuState", true, &MakeStateProcessor<IStateProcessor::NarrationMenuState>},
        {IStateProcessor::NarrationMenuTransform, "NarrationMenuTransform", true, &MakeStateProcessor<IStateProcessor::NarrationMenuTransform>},
        {IStateProcessor::InactiveUsers, "InactiveUsers", false, &MakeStateProcessor<IStateProcessor::InactiveUsers>},
        {IStateProcessor::MutedUsers, "MutedUsers", false, &MakeStateProcessor<IStateProcessor::MutedUsers>},
        {IStateProcessor::PartyMode, "PartyMode", false, &MakeStateProcessor<IStateProcessor::PartyMode>},
        {IStateProcessor::RoiLocked, "RoiLocked", true, &MakeStateProcessor<IStateProcessor::RoiLocked>},
        {IStateProcessor::RoomBrightness, "RoomBrightness", true, &MakeStateProcessor<IStateProcessor::RoomBrightness>},
        {IStateProcessor::UseAutoBrightness, "UseAutoBrightness", true, &MakeStateProcessor<IStateProcessor::UseAutoBrightness>},
        {IStateProcessor::MaskStrokes, "MaskStrokes", true, &MakeStateProcessor<IStateProcessor::MaskStrokes>},
        {IStateProcessor::IndependentMeshTransforms, "IndependentMeshTransforms", true, &MakeStateProcessor<IStateProcessor::IndependentMeshTransforms>},
        {IStateProcessor::NarrationViewerPosition, "NarrationViewerPosition", true, &MakeStateProcessor<IStateProcessor::NarrationViewerPosition>},
        {IStateProcessor::NarrationViewerLookDirection, "NarrationViewerLookDirection", true, &MakeStateProcessor<IStateProcessor::NarrationViewerLookDirection>},
        {IStateProcessor::MVDTransformation, "MVDTransformation", true, &MakeStateProcessor<IStateProcessor::MVDTransformation>},
        {IStateProcessor::MVDAxisIndex, "MVDAxisIndex", true, &MakeStateProcessor<IStateProcessor::MVDAxisIndex>},
        {IStateProcessor::MVDSource, "MVDSource", true, &MakeStateProcessor<IStateProcessor::MVDSource>},
        {IStateProcessor::AreLeftRadialMenusOpen, "AreLeftRadialMenusOpen", false, &MakeStateProcessor<IStateProcessor::AreLeftRadialMenusOpen>},
        {IStateProcessor::AreRightRadialMenusOpen, "AreRightRadialMenusOpen", false, &MakeStateProcessor<IStateProcessor::AreRightRadialMenusOpen>},
        {IStateProcessor::RightRadialMenuSelection, "RightRadialMenuSelection", false, &MakeStateProcessor<IStateProcessor::RightRadialMenuSelection>},
        {IStateProcessor::LeftRadialMenuSelection, "LeftRadialMenuSelection", false, &MakeStateProcessor<IStateProcessor::LeftRadialMenuSelection>},
        {IStateProcessor::OverlapMasks, "OverlapMasks", true, &MakeStateProcessor<IStateProcessor::OverlapMasks>},
        {IStateProcessor::CutMeshes, "CutMeshes", true, &MakeStateProcessor<IStateProcessor::CutMeshes>},
        {IStateProcessor::MeshCutDistance, "MeshCutDistance", true, &MakeStateProcessor<IStateProcessor::MeshCutDistance>},
        {IStateProcessor::TimepointID, "TimepointID", true, &MakeStateProcessor<IStateProcessor::TimepointID>},
        {IStateProcessor::AttachedTimepointID, "AttachedTimepointID", true, &MakeStateProcessor<IStateProcessor::AttachedTimepointID>},
        {IStateProcessor::IsMoviePlaying, "IsMoviePlaying", true, &MakeStateProcessor<IStateProcessor::IsMoviePlaying>},
        {IStateProcessor::IsAttachedMoviePlaying, "IsAttachedMoviePlaying", true, &MakeStateProcessor<IStateProcessor::IsAttachedMoviePlaying>},
        {IStateProcessor::FrameHz, "FrameHz", true, &MakeStateProcessor<IStateProcessor::FrameHz>},
        {IStateProcessor::AttachedFrameHz, "AttachedFrameHz", true, &MakeStateProcessor<IStateProcessor::AttachedFrameHz>},
        {IStateProcessor::MultiTrackingSeries, "MultiTrackingSeries", true, &MakeStateProcessor<IStateProcessor::MultiTrackingSeries>},
        {IStateProcessor::MultiTrackingHash, "MultiTrackingHash", true, &MakeStateProcessor<IStateProcessor::MultiTrackingHash>},
        {IStateProcessor::UserAvatarVersions, "UserAvatarVersions", false, &MakeStateProcessor<IStateProcessor::UserAvatarVersions>},
        {IStateProcessor::UserAvatarURLs, "UserAvatarURLs", false, &MakeStateProcessor<IStateProcessor::UserAvatarURLs>},
        {IStateProcessor::DrawingPoints, "DrawingPoints", true, &MakeStateProcessor<IStateProcessor::DrawingPoints>},
        {IStateProcessor::IsMirrorModeEnabled, "IsMirrorModeEnabled", true, &MakeStateProcessor<IStateProcessor::IsMirrorModeEnabled>},
        {IStateProcessor::UserAudioBufferMeans, "UserAudioBufferMeans", false, &MakeStateProcessor<IStateProcessor::UserAudioBufferMeans>},
        {IStateProcessor::RayCasterTransform, "RayCasterTransform", true, &MakeStateProcessor<IStateProcessor::RayCasterTransform>},
        {IStateProcessor::IsRayCasterSaved, "IsRayCasterSaved", true, &MakeStateProcessor<IStateProcessor::IsRayCasterSaved>},
        {IStateProcessor::DroneCameraTransform, "DroneCameraTransform", true, &MakeStateProcessor<IStateProcessor::DroneCameraTransform>},
        {IStateProcessor::IsShowingMasks, "IsShowingMasks", true, &MakeStateProcessor<IStateProcessor::IsShowingMasks>},
        {IStateProcessor::SpinData, "SpinData", true, &MakeStateProcessor<IStateProcessor::SpinData>},
        {IStateProcessor::CutplaneAngleOffset, "CutplaneAngleOffset", false, &MakeStateProcessor<IStateProcessor::CutplaneAngleOffset>},
        {IStateProcessor::HardwareType, "HardwareType", false, &MakeStateProcessor<IStateProcessor::HardwareType>},
        {IStateProcessor::UseHighestTagOpacity, "UseHighestTagOpacity", true, &MakeStateProcessor<IStateProcessor::UseHighestTagOpacity>},
        {IStateProcessor::MenuPanelVisibility, "MenuPanelVisibility", true, &MakeStateProcessor<IStateProcessor::MenuPanelVisibility>},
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
        if (!item.factory)
            continue;
        std::unique_ptr<IStateProcessor> processor = item.factory();
        if (processor)
            m_processors[item.id] = std::move(processor);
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
