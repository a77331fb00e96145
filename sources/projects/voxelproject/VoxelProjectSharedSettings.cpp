// What a voxel project takes over from the shared session: cut planes, render,
// variant, slider values, channel colours, palette, transfer function and the
// shared movie.

#include "projects/voxelproject/VoxelProject.h"

#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "foundation/voxels/renderschemes/TransferFunction.h"
#include "projects/IProjectHost.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"

#include <json/json.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The dynamic slots of the shared render settings: plain, then attached.
constexpr int kUniformsSlot[2] = {2, 3};
constexpr int kPaletteHashSlot[2] = {21, 24};
constexpr int kPaletteRasterSlot[2] = {22, 23};
constexpr int kTransferColorsSlot = 18;
constexpr int kTransferOpacitySlot = 19;

template <typename T>
T ReadGlobal(const StateSync::WorldState& state, size_t offset)
{
    T value{};
    std::memcpy(&value, state.GetGlobalBytes() + offset, sizeof(T));
    return value;
}

std::string CompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}
} // namespace

void VoxelProject::FollowSharedState()
{
    StateSync::WorldState* shared = m_host ? m_host->GetWorldState() : nullptr;
    if (!shared || !shared->m_hasChanged)
        return;
    // A value a peer sent that cannot be read is left out; the rest still applies.
    try
    {
        ReceiveSharedProjectSettings();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The shared project settings could not be applied: %s", error.what());
    }
}

void VoxelProject::ReceiveSharedProjectSettings()
{
    StateSync::WorldState* shared = m_host ? m_host->GetWorldState() : nullptr;
    if (!shared || !m_opened)
        return;
    using GS = StateSync::GlobalState;
    const bool attached = GetIsAttached();
    const int which = attached ? 1 : 0;

    std::vector<glm::vec4> planes(kCutPlaneSlots);
    std::memcpy(planes.data(), shared->GetGlobalBytes() + offsetof(GS, cutplanes), sizeof(GS::cutplanes));
    ReceiveSharedCutPlanes(planes);

    if (m_renderSchemes && m_renderSchemes->GetRenderCount() > 0)
    {
        const int render =
            ReadGlobal<int32_t>(*shared, attached ? offsetof(GS, attachedShaderRenderID) : offsetof(GS, shaderRenderID));
        // A render or variant from the other users changes what the menu offers.
        bool renderChanged = false;
        if (render != -1 && render != m_renderSchemes->GetCurrentRenderID())
        {
            m_renderSchemes->ActivateRender(render, false);
            renderChanged = true;
        }

        RenderSchemes::Render& current = m_renderSchemes->GetCurrentRender();
        const int variant =
            ReadGlobal<int32_t>(*shared, attached ? offsetof(GS, attachedShaderVariant) : offsetof(GS, shaderVariant));
        if (variant != -1 && variant != current.GetActiveVariant())
        {
            renderChanged = true;
            current.SetActiveVariant(variant);
            // The render refused the variant: the peers fall back to the first render.
            if (current.GetActiveVariant() != variant && m_host->GetSharing())
                m_host->GetSharing()->UpdateShaderRenderID(attached, 0);
            const std::shared_ptr<ROIManager> regions = GetROIManager();
            current.EnableOption("ROI", regions && regions->GetIsRoiDrawn(), true);
        }

        std::string uniforms;
        shared->m_dynamicState.GetEntry(kUniformsSlot[which], uniforms);
        if (!m_adjustingUniforms && !uniforms.empty() && uniforms != CompactJson(current.Serialize()))
        {
            Json::Value sliders;
            Json::CharReaderBuilder reader;
            std::string errors;
            std::istringstream text(uniforms);
            if (Json::parseFromStream(reader, text, &sliders, &errors))
            {
                current.Deserialize(sliders);
                if (m_host->IsKeyFrameCapturing() && ConfigManager::GetBoolVariable("useHighDataQuality"))
                {
                    if (RenderSchemes::Render::Parameter* performance = current.FindFloatParameter("Performance"))
                        performance->value = performance->min;
                }
            }
            else
            {
                LogMessage(LogWarning, "Shared slider values that are not JSON are ignored: %s", errors.c_str());
            }
        }
        if (renderChanged)
            m_host->RebuildVolumeActionMenu();
    }

    const glm::ivec4 colors =
        ReadGlobal<glm::ivec4>(*shared, attached ? offsetof(GS, attachedColorMatrix) : offsetof(GS, colorMatrix));
    ReceiveSharedColorIds(colors);

    if (m_renderSchemes)
    {
        std::string paletteName;
        shared->m_dynamicState.GetEntry(kPaletteHashSlot[which], paletteName);
        const int palette =
            ReadGlobal<int32_t>(*shared, attached ? offsetof(GS, attachedColorPalette) : offsetof(GS, colorPalette));
        if (palette != -1 && palette != m_renderSchemes->GetCurrentPaletteIDint())
            m_renderSchemes->SetCurrentPalette(palette);
        if (!paletteName.empty() && paletteName != m_renderSchemes->GetCurrentPaletteID())
        {
            if (m_renderSchemes->HasPalette(paletteName))
            {
                m_renderSchemes->SetCurrentPalette(paletteName);
            }
            else
            {
                Raster raster;
                shared->m_dynamicState.GetEntry(kPaletteRasterSlot[which], raster);
                if (raster.Valid())
                    m_renderSchemes->AddPalette(paletteName, raster);
            }
        }
        else if (paletteName.empty() && palette == -1 && m_renderSchemes->GetCurrentPaletteIDint() != 1)
        {
            m_renderSchemes->SetCurrentPalette(0);
        }

        std::vector<TransferFunction::ColorPoint> colorPoints;
        std::vector<TransferFunction::AlphaPoint> alphaPoints;
        shared->m_dynamicState.GetEntry(kTransferColorsSlot, colorPoints);
        shared->m_dynamicState.GetEntry(kTransferOpacitySlot, alphaPoints);
        m_renderSchemes->GetTransferFunction()->SetPoints(colorPoints, alphaPoints);
    }
}

void VoxelProject::FollowSharedMovie()
{
    StateSync::WorldState* shared = m_host ? m_host->GetWorldState() : nullptr;
    if (!shared || !(m_host->IsMultiplayerConnected() || m_host->IsNarrationPlaying()))
        return;
    using GS = StateSync::GlobalState;
    const bool attached = GetIsAttached();
    const bool playing =
        ReadGlobal<uint8_t>(*shared, attached ? offsetof(GS, isAttachedMoviePlaying) : offsetof(GS, isMoviePlaying)) !=
        0;
    const uint8_t rate = ReadGlobal<uint8_t>(*shared, attached ? offsetof(GS, attachedFrameHz) : offsetof(GS, frameHz));
    const uint32_t frame =
        ReadGlobal<uint32_t>(*shared, attached ? offsetof(GS, attachedTimepointID) : offsetof(GS, timepointID));
    // A time point beyond what an int holds is no frame of any project.
    m_playback.ApplySharedMovie(playing, rate, frame > INT32_MAX ? -1 : static_cast<int>(frame));
}
