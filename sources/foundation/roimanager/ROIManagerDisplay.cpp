#include "foundation/roimanager/ROIManager.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "statesync/GlobalState.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// The frame's drawing of the region box, and the shared session: a changed box is
// announced to the peers, or, while this instance follows a session or plays a
// narration, the box, its lock, the mask display and the peers' strokes are taken
// from the shared state.

namespace
{
const glm::ivec4 kBoxColour(10, 160, 10, 255);
const glm::ivec4 kHandleColour(158, 43, 17, 255);
const glm::ivec4 kHighlightColour(25, 235, 15, 255);
const glm::ivec4 kLockedLeaderColour(10, 160, 10, 100);
const glm::ivec4 kUnlockedLeaderColour(158, 43, 17, 100);
constexpr float kHandleSize = 0.005f;
constexpr float kHighlightedHandleSize = 0.0075f;

// The world state's slot of the peers' mask strokes, and one stroke's bytes there.
constexpr int kMaskStrokeSlot = 17;
constexpr size_t kMaskStrokeBytes = 84;

bool IsZero(const ROIManager::aabbf& box)
{
    return box.first == glm::vec3(0.0f) && box.second == glm::vec3(0.0f);
}

glm::vec3 BoxInUnitCube(const glm::vec3& point, const ROIManager::aabbf& volume)
{
    return (point - volume.first) / (volume.second - volume.first);
}

// The list of strokes in the slot's bytes: an int32 count and that many records.
// False for a list whose count the bytes do not hold.
bool ReadMaskStrokes(const std::string& bytes, std::vector<StateSync::MaskStroke>& strokes)
{
    int32_t count = 0;
    if (bytes.size() < sizeof(count))
        return false;
    std::memcpy(&count, bytes.data(), sizeof(count));
    if (count < 0 || uint64_t(count) * kMaskStrokeBytes > bytes.size() - sizeof(count))
        return false;
    strokes.resize(size_t(count));
    const char* record = bytes.data() + sizeof(count);
    for (StateSync::MaskStroke& stroke : strokes)
    {
        std::memcpy(stroke.values, record, sizeof(stroke.values));
        std::memcpy(&stroke.flags, record + 16, sizeof(stroke.flags));
        std::memcpy(stroke.transform, record + 20, sizeof(stroke.transform));
        record += kMaskStrokeBytes;
    }
    return true;
}

// The three mask display switches a shared IsShowingMasks value stands for:
// masked voxels, unmasked voxels, the mask layer.
glm::bvec3 MaskDisplay(int32_t m)
{
    switch (m)
    {
    case 0: return {false, true, false};
    case 1: return {true, true, true};
    case 2: return {true, false, true};
    case 3: return {true, false, false};
    default:
        if (m < 0)
            return {false, true, false};
        return {(m & 8) != 0, (m & 16) != 0, (m & 32) != 0};
    }
}
} // namespace

void ROIManager::Update(GeometryRenderer* gr, IRoiProject* project)
{
    m_taskManager->RunMainThreadJobs();

    const bool capturing = m_core && m_core->IsKeyFrameCapturing();
    if (m_showRoi && !capturing && m_drawBoundingBox && gr)
        DrawBox(*gr, project);
    else
    {
        m_corners.clear();
        m_edges.clear();
        m_highlightedCorner[0] = m_highlightedCorner[1] = -1;
        m_highlightedEdge[0] = m_highlightedEdge[1] = -1;
    }

    if (m_performRoi)
        AnnounceBox(project);
    else if (StateSync::WorldState* state = m_core ? m_core->GetWorldState() : nullptr)
    {
        if (m_core->IsSessionConnected() || m_core->IsNarrationPlaying())
            FollowSharedState(project, *state);
    }

    if (m_showRoi && project)
    {
        project->SetOctreeRoi(m_min, m_max);
        if (std::shared_ptr<IRoiRenderer> renderer = project->GetRenderer())
        {
            const aabbf volume = project->GetVolumeBox();
            renderer->SetOverlapMaskBox(BoxInUnitCube(m_min, volume), BoxInUnitCube(m_max, volume), false);
        }
    }
}

void ROIManager::DrawBox(GeometryRenderer& gr, IRoiProject* project)
{
    gr.AddWireBox(nullptr, m_min, m_max, glm::mat4(1.0f), -1.0f, 0.002f, kBoxColour);
    m_corners = BoxCorners(m_min, m_max);
    m_edges = BoxEdges(m_corners);
    if (!m_locked || m_enableResizingForMaskOctree)
    {
        const auto handle = [&gr](const glm::vec3& position, bool highlighted) {
            gr.AddVertex(position, highlighted ? kHighlightedHandleSize : kHandleSize,
                         highlighted ? kHighlightColour : kHandleColour);
        };
        for (int i = 0; i < int(m_corners.size()); ++i)
            handle(m_corners[size_t(i)], i == m_highlightedCorner[0] || i == m_highlightedCorner[1]);
        for (int i = 0; i < int(m_edges.size()); ++i)
            handle((m_edges[size_t(i)].first + m_edges[size_t(i)].second) * 0.5f,
                   i == m_highlightedEdge[0] || i == m_highlightedEdge[1]);
    }
    gr.CommitSpheres();
    if (ConfigManager::GetBoolVariable("roiShowDimensions"))
        DrawDimensionBillboard(m_core ? m_core->GetLabelTextureFactory() : nullptr, &gr, project);
}

void ROIManager::DrawDimensionBillboard(ILabelTextureFactory* labels, GeometryRenderer* gr, IRoiProject* project)
{
    if (!gr || !project)
        return;
    TextEngine& engine = TextEngine::GetInstance();
    const int32_t style = engine.GetFontStyleIndex("ScaleBar");
    const std::string unit = project->GetUnit();
    const aabbf volume = project->GetVolumeBox();
    const IRoiProject* current = CurrentProject();
    const glm::vec3 voxelSize = current ? current->GetVoxelSize() : project->GetVoxelSize();
    const int imagingAxis = ImagingAxis();
    const bool sliceLabel = m_is2DSegmentationMode && imagingAxis >= 0;
    const glm::ivec4 leader = m_locked ? kLockedLeaderColour : kUnlockedLeaderColour;
    const glm::ivec4 white(255, 255, 255, 255);
    for (int i = 0; i < 3; ++i)
    {
        glm::vec3 anchor = m_min;
        anchor[i] = (m_min[i] + m_max[i]) / 2.0f;
        const glm::vec3 position = anchor + 0.05f * (m_min - m_max);
        char text[128];
        if (sliceLabel && i == imagingAxis)
            std::snprintf(text, sizeof(text), "Slice %.2f", double((m_min[i] - volume.first[i]) / voxelSize[i] + 1.0f));
        else
            std::snprintf(text, sizeof(text), "%.2f %s", double(m_dimensions[i]), unit.c_str());
        const glm::ivec2 measured = engine.MeasureString(text, white, style);
        const glm::ivec2 labelSize(measured.x + 16, measured.y);
        glm::ivec2 textureSize = labelSize;
        const std::shared_ptr<TQ::Texture> texture =
            labels ? labels->GetLabelTexture(text, glm::vec4(white), glm::vec4(0.0f, 0.0f, 0.0f, 255.0f), style,
                                             textureSize, false)
                   : nullptr;
        if (texture)
        {
            gr->AddVertex(position, 0.0012f, glm::ivec4(0, 0, 0, 255));
            gr->SetTexture(texture, labelSize, labelSize / 2);
            gr->CommitBillboards();
        }
        gr->AddVertex(position, 0.0008f, leader);
        gr->AddVertex(anchor, 0.0008f, leader);
        gr->CommitLines();
    }
}

void ROIManager::AnnounceBox(IRoiProject* project)
{
    if (m_core)
        m_core->UpdateROI({m_min, m_max}, false, false);
    if (project)
    {
        const int variant = project->GetActiveShaderVariant();
        if (m_core && variant >= 0)
            m_core->UpdateShaderVariant(project->IsAttachedProject(), variant);
        project->MarkMeshesInsideRoi(m_min, m_max);
    }
    m_performRoi = false;
    UpdateKeyFrame();
}

void ROIManager::UpdateKeyFrame()
{
    if (m_core)
        m_core->RefreshWorldStateKeyFrame();
}

void ROIManager::FollowSharedState(IRoiProject* project, StateSync::WorldState& state)
{
    const char* global = state.GetGlobalBytes();
    if (!global)
        return;
    float roi[6];
    uint8_t locked = 0;
    int32_t maskDisplay = 0;
    std::memcpy(roi, global + offsetof(StateSync::GlobalState, roi), sizeof(roi));
    std::memcpy(&locked, global + offsetof(StateSync::GlobalState, roiLocked), sizeof(locked));
    std::memcpy(&maskDisplay, global + offsetof(StateSync::GlobalState, maskDisplayFlags), sizeof(maskDisplay));
    const aabbf shared{glm::vec3(roi[0], roi[1], roi[2]), glm::vec3(roi[3], roi[4], roi[5])};
    const bool sharedLocked = locked != 0;
    const std::shared_ptr<IRoiRenderer> renderer = project ? project->GetRenderer() : nullptr;

    if (renderer)
    {
        const glm::bvec3 display = MaskDisplay(maskDisplay);
        renderer->SetShowMaskedVoxels(display.x);
        renderer->SetShowUnmaskedVoxels(display.y);
        renderer->SetShowMaskLayer(display.z);
    }

    const std::string strokeBytes = state.m_dynamicState.GetSlotBytes(kMaskStrokeSlot);
    if (!strokeBytes.empty())
    {
        std::vector<StateSync::MaskStroke> strokes;
        if (!ReadMaskStrokes(strokeBytes, strokes))
            LogMessage(LogError, "The shared mask strokes (%llu bytes) are not a list of strokes; they are dropped.",
                       static_cast<unsigned long long>(strokeBytes.size()));
        if (renderer)
            for (const StateSync::MaskStroke& stroke : strokes)
                renderer->PushMaskStroke(std::make_shared<const StateSync::MaskStroke>(stroke));
        const bool wasEmpty = strokeBytes.size() == sizeof(int32_t) && strokes.empty();
        if (!wasEmpty)
            state.m_dynamicState.SetEntry(kMaskStrokeSlot, std::vector<StateSync::MaskStroke>());
    }

    if (shared.first == m_min && shared.second == m_max)
        m_locked = sharedLocked;
    else
    {
        bool show = !IsZero(shared);
        if (m_locked && !sharedLocked)
        {
            SelectRoiByID(0);
            if (renderer)
                renderer->ClearMaskStrokes();
            show = false;
        }
        SetRoiBB(shared.first, shared.second, show);
        if (project)
            project->MarkMeshesInsideRoi(m_min, m_max);
    }

    m_isRoiDrawn = !IsZero(shared);
    m_is2DSegmentationMode = false;
    if (IRoiProject* current = CurrentProject())
        if (std::shared_ptr<IRoiRenderer> currentRenderer = current->GetRenderer())
            currentRenderer->SetMaskPreviewMode(m_isRoiDrawn);

    if (m_selectedRoiId != 0 && IsZero(shared))
        SelectRoiByID(0);
    m_showRoi = m_min != m_max;
}
