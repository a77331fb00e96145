#include "startup/StateProcessorRegister.h"

#include "misc/SHA256.h"
#include "startup/StateProcessorFactory.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <mutex>
#include <set>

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
        {IStateProcessor::ProjectTransformation, "ProjectTransformation", true},
        {IStateProcessor::AttachedProjectTransformation, "AttachedProjectTransformation", true},
        {IStateProcessor::OpenedProject, "OpenedProject", true},
        {IStateProcessor::AttachedProject, "AttachedProject", true},
        {IStateProcessor::Cutplanes, "Cutplanes", true},
        {IStateProcessor::HeadTransform, "HeadTransform", false},
        {IStateProcessor::HandleTransforms, "HandleTransforms", false},
        {IStateProcessor::ToolNames, "ToolNames", false},
        {IStateProcessor::UserGeometry, "UserGeometry", false},
        {IStateProcessor::UserAudioBuffer, "UserAudioBuffer", false},
        {IStateProcessor::CountingPointUniqueID, "CountingPointUniqueID", true},
        {IStateProcessor::ROI, "ROI", true},
        {IStateProcessor::ShaderVariant, "ShaderVariant", true},
        {IStateProcessor::ShaderUniforms, "ShaderUniforms", true},
        {IStateProcessor::ShaderRenderID, "ShaderRenderID", true},
        {IStateProcessor::ColorMatrix, "ColorMatrix", true},
        {IStateProcessor::ColorPalette, "ColorPalette", true},
        {IStateProcessor::PaletteHash, "PaletteHash", true},
        {IStateProcessor::AttachedShaderVariant, "AttachedShaderVariant", true},
        {IStateProcessor::AttachedShaderUniforms, "AttachedShaderUniforms", true},
        {IStateProcessor::AttachedShaderRenderID, "AttachedShaderRenderID", true},
        {IStateProcessor::AttachedColorMatrix, "AttachedColorMatrix", true},
        {IStateProcessor::AttachedColorPalette, "AttachedColorPalette", true},
        {IStateProcessor::AttachedPaletteHash, "AttachedPaletteHash", true},
        {IStateProcessor::PaletteRaster, "PaletteRaster", true},
        {IStateProcessor::AttachedPaletteRaster, "AttachedPaletteRaster", true},
        {IStateProcessor::CountingPoints, "CountingPoints", true},
        {IStateProcessor::CountingPointColorMap, "CountingPointColorMap", true},
        {IStateProcessor::ArrowDecorations, "ArrowDecorations", true},
        {IStateProcessor::BoxDecorations, "BoxDecorations", true},
        {IStateProcessor::UserNames, "UserNames", false},
        {IStateProcessor::UserAffiliations, "UserAffiliations", false},
        {IStateProcessor::UserColors, "UserColors", false},
        {IStateProcessor::MeshTransformation, "MeshTransformation", true},
        {IStateProcessor::AttachedMeshTransformation, "AttachedMeshTransformation", true},
        {IStateProcessor::WhiteboardStrokes, "WhiteboardStrokes", true},
        {IStateProcessor::ShouldClearWhiteboard, "ShouldClearWhiteboard", true},
        {IStateProcessor::AreMenusOpen, "AreMenusOpen", false},
        {IStateProcessor::SupplementalImage, "SupplementalImage", true},
        {IStateProcessor::AngleMeasurements, "AngleMeasurements", true},
        {IStateProcessor::LengthMeasurements, "LengthMeasurements", true},
        {IStateProcessor::Labels, "Labels", true},
        {IStateProcessor::SelectedMesh, "SelectedMesh", true},
        {IStateProcessor::SurfaceTagOpacities, "SurfaceTagOpacities", true},
        {IStateProcessor::SurfaceGlobalOpacity, "SurfaceGlobalOpacity", true},
        {IStateProcessor::TransferFunctionColors, "TransferFunctionColors", true},
        {IStateProcessor::TransferFunctionOpacity, "TransferFunctionOpacity", true},
        {IStateProcessor::UserEmotions, "UserEmotions", false},
        {IStateProcessor::ConfettiBuffer, "ConfettiBuffer", false},
        {IStateProcessor::IsRoomOn, "IsRoomOn", true},
        {IStateProcessor::FurnitureSettingID, "FurnitureSettingID", true},
        {IStateProcessor::ChairCount, "ChairCount", true},
        {IStateProcessor::SkyboxID, "SkyboxID", true},
        {IStateProcessor::NarrationState, "NarrationState", true},
        {IStateProcessor::NarrationMenuState, "NarrationMenuState", true},
        {IStateProcessor::NarrationMenuTransform, "NarrationMenuTransform", true},
        {IStateProcessor::InactiveUsers, "InactiveUsers", false},
        {IStateProcessor::MutedUsers, "MutedUsers", false},
        {IStateProcessor::PartyMode, "PartyMode", false},
        {IStateProcessor::RoiLocked, "RoiLocked", true},
        {IStateProcessor::RoomBrightness, "RoomBrightness", true},
        {IStateProcessor::UseAutoBrightness, "UseAutoBrightness", true},
        {IStateProcessor::MaskStrokes, "MaskStrokes", true},
        {IStateProcessor::IndependentMeshTransforms, "IndependentMeshTransforms", true},
        {IStateProcessor::NarrationViewerPosition, "NarrationViewerPosition", true},
        {IStateProcessor::NarrationViewerLookDirection, "NarrationViewerLookDirection", true},
        {IStateProcessor::MVDTransformation, "MVDTransformation", true},
        {IStateProcessor::MVDAxisIndex, "MVDAxisIndex", true},
        {IStateProcessor::MVDSource, "MVDSource", true},
        {IStateProcessor::AreLeftRadialMenusOpen, "AreLeftRadialMenusOpen", false},
        {IStateProcessor::AreRightRadialMenusOpen, "AreRightRadialMenusOpen", false},
        {IStateProcessor::RightRadialMenuSelection, "RightRadialMenuSelection", false},
        {IStateProcessor::LeftRadialMenuSelection, "LeftRadialMenuSelection", false},
        {IStateProcessor::OverlapMasks, "OverlapMasks", true},
        {IStateProcessor::CutMeshes, "CutMeshes", true},
        {IStateProcessor::MeshCutDistance, "MeshCutDistance", true},
        {IStateProcessor::TimepointID, "TimepointID", true},
        {IStateProcessor::AttachedTimepointID, "AttachedTimepointID", true},
        {IStateProcessor::IsMoviePlaying, "IsMoviePlaying", true},
        {IStateProcessor::IsAttachedMoviePlaying, "IsAttachedMoviePlaying", true},
        {IStateProcessor::FrameHz, "FrameHz", true},
        {IStateProcessor::AttachedFrameHz, "AttachedFrameHz", true},
        {IStateProcessor::MultiTrackingSeries, "MultiTrackingSeries", true},
        {IStateProcessor::MultiTrackingHash, "MultiTrackingHash", true},
        {IStateProcessor::UserAvatarVersions, "UserAvatarVersions", false},
        {IStateProcessor::UserAvatarURLs, "UserAvatarURLs", false},
        {IStateProcessor::DrawingPoints, "DrawingPoints", true},
        {IStateProcessor::IsMirrorModeEnabled, "IsMirrorModeEnabled", true},
        {IStateProcessor::UserAudioBufferMeans, "UserAudioBufferMeans", false},
        {IStateProcessor::RayCasterTransform, "RayCasterTransform", true},
        {IStateProcessor::IsRayCasterSaved, "IsRayCasterSaved", true},
        {IStateProcessor::DroneCameraTransform, "DroneCameraTransform", true},
        {IStateProcessor::IsShowingMasks, "IsShowingMasks", true},
        {IStateProcessor::SpinData, "SpinData", true},
        {IStateProcessor::CutplaneAngleOffset, "CutplaneAngleOffset", false},
        {IStateProcessor::HardwareType, "HardwareType", false},
        {IStateProcessor::UseHighestTagOpacity, "UseHighestTagOpacity", true},
        {IStateProcessor::MenuPanelVisibility, "MenuPanelVisibility", true},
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
        m_processors[item.id] = CreateStateProcessor(item.id, item.isGlobal);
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
    Apply(it->second.get(), state, file, ignoreGlobalStates);
}

bool StateProcessorRegister::TryProcessState(StateSync::WorldState* state, TQ::FileHandle file,
                                             bool ignoreGlobalStates)
{
    ZVASSERT(state != nullptr, "No world state to apply a state record to");
    if (state == nullptr)
        return false;

    uint32_t id = 0;
    TQSerialisation::ReadUInt(file, id);
    IStateProcessor* processor = FindProcessor(id);
    if (!processor)
    {
        // A peer can send the same stray id in every datagram: the log hears of it once.
        static std::mutex s_mutex;
        static std::set<uint32_t> s_reported;
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_reported.insert(id).second)
            LogMessage(LogWarning, "Unknown state processor type %u", id);
        return false;
    }
    Apply(processor, state, file, ignoreGlobalStates);
    return true;
}

void StateProcessorRegister::Apply(IStateProcessor* processor, StateSync::WorldState* state, TQ::FileHandle file,
                                   bool ignoreGlobalStates)
{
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
