// The registration points of the transformation tool: placing, dragging, drawing and
// the fit that aligns the first points with the second points.
#include "toolchain/components/transformationtool/TransformationTool.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/LabelTextureFactory.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DrawAxisCross.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "usergeometrysync/UserGeometrySync.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// The tip is on a point within this world distance.
constexpr float kPointReach = 0.015f;
constexpr float kPointSphereSize = 0.0035f;
constexpr float kPointCrossHalfLength = 0.01f;
constexpr float kPointCrossWidth = 0.001f;
constexpr float kLabelSize = 0.0012f;
const glm::ivec2 kLabelTextureSize(15, 13);
const glm::ivec2 kLabelAnchor(7, 6);
const glm::ivec3 kFirstColour(255, 0, 0);
const glm::ivec3 kSecondColour(0, 0, 255);
const glm::ivec4 kAttachedBoxColour(127, 0, 0, 255);
constexpr int kCurrentBoxAlpha = 255;
constexpr int kOtherBoxAlpha = 25;
constexpr float kBoxDash = 0.1f;
constexpr float kBoxWidth = 0.005f;
// The trigger word of a trigger both pressed and touched.
constexpr int32_t kTriggerHeld = 2;

bool IsPlaced(const glm::vec3& p)
{
    return p != glm::vec3(0.0f);
}

bool AllFinite(const glm::vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

int32_t PointSetTriggerWord(const TQ::VR::IControllerPtr& controller)
{
    if (!controller)
        return 0;
    const std::vector<int32_t>& words = controller->GetButtonStates();
    return size_t(TQ::VR::IController::Trigger) < words.size() ? words[size_t(TQ::VR::IController::Trigger)] : 0;
}
} // namespace

void TransformationTool::ClearPointSet()
{
    s_pointSet.assign(1, PointPair());
    s_awaitingSecondPoint = false;
}

bool TransformationTool::HasPointSpread()
{
    if (s_pointSet.empty())
        return false;
    return FitPointSetTransform(std::vector<PointPair>(s_pointSet.begin(), s_pointSet.end() - 1)).has_value();
}

void TransformationTool::ResetToolState()
{
    ClearPointSet();
    m_pointSetMode = NoPointSet;
    ShowSurfacesOnlyOffer(true);
}

void TransformationTool::PlacePoint(const TQ::VR::IControllerPtr& controller)
{
    const Core* core = GetTool()->GetCore();
    if (!core || !controller || s_pointSet.size() >= kMaxPointEntries)
        return;
    BaseProject* project = nullptr;
    if (m_pointSetMode == Surfaces)
        project = core->GetCurrentProject();
    else if (m_pointSetMode == Projects)
        project = s_awaitingSecondPoint ? core->GetProject() : static_cast<BaseProject*>(core->GetAttachedProject());
    const ITransformation* frame = project ? project->GetTransformation() : nullptr;
    if (!frame)
        return;
    const glm::vec3 p = frame->TransformPointToLocal(GetControllerTip(controller));
    if (!AllFinite(p))
        return;
    if (s_awaitingSecondPoint)
    {
        s_pointSet.back().second = p;
        s_pointSet.emplace_back();
    }
    else
    {
        s_pointSet.back().first = p;
    }
    s_awaitingSecondPoint = !s_awaitingSecondPoint;
}

void TransformationTool::DrawPoint(glm::vec3& point, int number, const ITransformation& frame,
                                   GeometryRenderer& renderer, const glm::vec3& labelOffset,
                                   const glm::ivec3& colour, bool& hovered)
{
    if (!IsPlaced(point))
        return;
    const Core* core = GetTool()->GetCore();
    UserGeometrySync* sync = core->GetUserGeometrySync();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const glm::vec3 tip = GetControllerTip(controller);
    const glm::vec3 world = frame.TransformPointToWorld(point);

    char text[32];
    std::snprintf(text, sizeof(text), " %d ", number);
    std::shared_ptr<TQ::Texture> label;
    if (LabelTextureFactory* factory = core->GetLabelTextureFactory())
    {
        glm::ivec2 size = kLabelTextureSize;
        label = factory->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 255.0f),
                                         TextEngine::GetInstance().GetFontStyleIndex("ScaleBar"), size, true);
    }
    renderer.AddVertex(point + labelOffset, kLabelSize, glm::ivec4(0, 0, 0, 255));
    renderer.SetTexture(label, kLabelTextureSize, kLabelAnchor);
    renderer.CommitBillboards();

    if (hovered || !(glm::distance(tip, world) < kPointReach))
    {
        renderer.AddOpaqueVertex(point, kPointSphereSize, colour);
        if (sync)
            sync->ShareSpheres(renderer);
        renderer.CommitSpheres();
        return;
    }
    if (GeometryRenderer* room = core->GetGeometryRenderer())
        DrawAxisCross(*room, sync, world, kPointCrossHalfLength, kPointCrossWidth, glm::ivec4(colour, 255));
    hovered = true;
    if (PointSetTriggerWord(controller) > kTriggerHeld)
    {
        const glm::vec3 moved = frame.TransformPointToLocal(tip);
        if (AllFinite(moved) && IsPlaced(moved))
            point = moved;
    }
}

void TransformationTool::DrawPointSet()
{
    const Core* core = GetTool()->GetCore();
    if (!core || !GetTool()->GetController())
        return;
    BaseProject* firstProject = nullptr;
    BaseProject* secondProject = nullptr;
    if (m_pointSetMode == Surfaces)
    {
        firstProject = core->GetCurrentProject();
        secondProject = firstProject;
    }
    else if (m_pointSetMode == Projects)
    {
        firstProject = core->GetAttachedProject();
        secondProject = BaseProject::ToVoxelProject(core->GetProject());
    }
    const ITransformation* t1 = firstProject ? firstProject->GetTransformation() : nullptr;
    const ITransformation* t2 = secondProject ? secondProject->GetTransformation() : nullptr;
    GeometryRenderer* g1 = firstProject ? firstProject->GetGrFront() : nullptr;
    GeometryRenderer* g2 = secondProject ? secondProject->GetGrFront() : nullptr;
    if (!t1 || !t2 || !g1 || !g2)
        return;

    if (m_pointSetMode == Projects)
    {
        UserGeometrySync* sync = core->GetUserGeometrySync();
        const TransformationBox box1 = t1->GetBoundingBox();
        g1->AddWireBox(sync, box1.min, box1.max, glm::mat4(1.0f), t1->ToLocalDistance(kBoxDash), kBoxWidth,
                       kAttachedBoxColour);
        const int alpha = secondProject->GetIsCurrent() ? kCurrentBoxAlpha : kOtherBoxAlpha;
        const TransformationBox box2 = t2->GetBoundingBox();
        g2->AddWireBox(sync, box2.min, box2.max, glm::mat4(1.0f), t2->ToLocalDistance(kBoxDash), kBoxWidth,
                       glm::ivec4(0, 0, 127, alpha));
    }

    // 0.015 up in the world, in each project's own units.
    const glm::vec3 o1(t1->GetCorrectedInverseTransform() * glm::vec4(0.0f, 0.0f, kPointReach, 0.0f));
    const glm::vec3 o2(t2->GetCorrectedInverseTransform() * glm::vec4(0.0f, 0.0f, kPointReach, 0.0f));
    bool hovered = false;
    for (size_t i = 0; i < s_pointSet.size(); ++i)
    {
        DrawPoint(s_pointSet[i].first, int(i + 1), *t1, *g1, o1, kFirstColour, hovered);
        DrawPoint(s_pointSet[i].second, int(i + 1), *t2, *g2, o2, kSecondColour, hovered);
    }
    m_pointHovered = hovered;
}

std::optional<glm::mat4> TransformationTool::ComputeRegistration(const glm::mat4& meshSetTransform, bool surfaces)
{
    if (s_pointSet.empty())
        return std::nullopt;
    std::vector<PointPair> pairs(s_pointSet.begin(), s_pointSet.end() - 1);
    if (surfaces)
    {
        // The first points move from the project's frame into the mesh set's own.
        const glm::mat4 toSet = glm::inverse(meshSetTransform);
        for (PointPair& pair : pairs)
            pair.first = glm::vec3(toSet * glm::vec4(pair.first, 1.0f));
    }
    else
    {
        const Core* core = GetTool()->GetCore();
        const BaseProject* attached = core ? core->GetAttachedProject() : nullptr;
        const BaseProject* current = core ? core->GetProject() : nullptr;
        const ITransformation* ta = attached ? attached->GetTransformation() : nullptr;
        const ITransformation* tc = current ? current->GetTransformation() : nullptr;
        if (!ta || !tc)
            return std::nullopt;
        for (PointPair& pair : pairs)
        {
            pair.first = ta->TransformPointToWorld(pair.first);
            pair.second = tc->TransformPointToWorld(pair.second);
        }
    }
    const std::optional<glm::mat4> fit = FitPointSetTransform(pairs);
    if (fit)
        s_pointSet.pop_back();
    return fit;
}
