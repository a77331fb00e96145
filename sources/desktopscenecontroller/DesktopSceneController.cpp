#include "desktopscenecontroller/DesktopSceneController.h"

#include "core/Core.h"
#include "core/CoreProjectHost.h"
#include "foundation/meshset/MeshSet.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr int kLeftShift = TQ::BasicEvents::KeyLeftShift;
constexpr int kSpace = TQ::BasicEvents::KeySpace;
constexpr float kZoomInFactor = 1.02f;
constexpr float kZoomOutFactor = 0.98f;
constexpr float kOffsetStep = 0.02f;
constexpr float kInitialOffset = 0.6f;
constexpr float kStalkLength = 0.15f;
const glm::ivec4 kStalkColour(38, 77, 94, 255);
const glm::ivec4 kKnobColour(76, 157, 189, 255);

// The heading of a direction in the horizontal plane; none for a vertical one.
std::optional<float> Heading(const glm::vec3& direction)
{
    if (direction.x == 0.0f && direction.y == 0.0f)
        return std::nullopt;
    return std::atan2(direction.y, direction.x);
}
} // namespace

DesktopSceneController::DesktopSceneController(TQ::Camera* camera) : m_camera(camera) {}

void DesktopSceneController::Register(TQ::EventManager& events)
{
    events.AddReceiver<TQ::BasicEvents::OnKeyEvent>(this, TQ::EventManager::kDefaultMask);
    events.AddReceiver<TQ::BasicEvents::OnScrollEvent>(this, TQ::EventManager::kDefaultMask);
    events.AddReceiver<TQ::BasicEvents::OnMouseButtonEvent>(this, TQ::EventManager::kDefaultMask);
    events.AddReceiver<TQ::BasicEvents::OnMouseMoveEvent>(this, TQ::EventManager::kDefaultMask);
}

void DesktopSceneController::SetDisabled(bool disabled)
{
    m_disabled = disabled;
    if (disabled)
    {
        m_cutPlaneMode = false;
        m_placePending = false;
    }
}

void DesktopSceneController::EventReceiver_OnEvent(const TQ::BasicEvents::OnKeyEvent& event)
{
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    if (!project)
    {
        m_cutPlaneMode = false;
        m_placePending = false;
        return;
    }
    if (m_disabled || (event.action != TQ::BasicEvents::KeyPressed && event.action != TQ::BasicEvents::KeyReleased))
        return;
    if (event.key == kLeftShift)
    {
        const bool entering = event.action == TQ::BasicEvents::KeyPressed && !m_cutPlaneMode;
        m_cutPlaneMode = event.action == TQ::BasicEvents::KeyPressed;
        if (entering)
        {
            // The project's first plane takes its defaults now, so that the wheel
            // turns that come before the next frame move it from there.
            PrepareCutPlane(*project);
            m_placePending = true;
        }
    }
    else if (event.key == kSpace && event.action == TQ::BasicEvents::KeyPressed && m_cutPlaneMode)
    {
        // The same anchor point, seen from the other side.
        m_normal = -m_normal;
        m_offset = -m_offset;
        m_placePending = true;
    }
}

void DesktopSceneController::EventReceiver_OnEvent(const TQ::BasicEvents::OnScrollEvent& event)
{
    if (m_disabled || (m_menusOpen && !m_rotating))
        return;
    m_wheel += event.offset;
    if (std::fabs(m_wheel) < 1.0f)
        return;
    m_wheel = 0.0f;
    if (m_cutPlaneMode)
    {
        m_offset = std::clamp(m_offset + (event.offset > 0.0f ? kOffsetStep : -kOffsetStep), -1.0f, 1.0f);
        m_placePending = true;
        return;
    }
    m_zoomPending = true;
    m_zoomIn = event.offset > 0.0f;
}

void DesktopSceneController::EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseButtonEvent& event)
{
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    if (m_disabled || !project)
    {
        m_rotating = false;
        return;
    }
    if (event.button != TQ::BasicEvents::MouseMiddle)
        return;
    if (event.action == TQ::BasicEvents::ButtonPressed)
    {
        m_rotating = true;
        if (!m_camera)
            return;
        const std::optional<float> before = Heading(m_camera->GetDirection());
        // Look at the project's origin, so that the drag turns it about itself.
        m_camera->SetTargetLocked(true);
        if (const ITransformation* transformation = project->GetTransformation())
            m_camera->LookAt(glm::vec3(transformation->GetCorrectedTransform() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)));
        const std::optional<float> after = Heading(m_camera->GetDirection());
        const float turn = before && after ? *after - *before : 0.0f;
        // The room turns with the camera, so the view does not jump.
        if (TQ::VRWorldTransform* world = m_core->GetVRWorldTransform())
            world->SetRotation(world->GetRotation() + turn);
    }
    else if (event.action == TQ::BasicEvents::ButtonReleased)
    {
        m_rotating = false;
        m_dragStarted = false;
        if (m_camera)
            m_camera->SetTargetLocked(false);
    }
}

void DesktopSceneController::EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseMoveEvent& event)
{
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    if (!m_rotating || m_disabled || !project || event.width <= 0 || event.height <= 0)
        return;
    const float w = static_cast<float>(event.width);
    const float h = static_cast<float>(event.height);
    float nx = 2.0f * event.x / w - 1.0f;
    float ny = 2.0f * (h - event.y) / h - 1.0f;
    // The trackball is the circle of the window's shorter side.
    if (w < h)
        ny *= h / w;
    else
        nx *= w / h;
    nx = std::clamp(nx, -1.0f, 1.0f);
    ny = std::clamp(ny, -1.0f, 1.0f);

    const float r = nx * nx + ny * ny;
    float z = 0.0f;
    if (r > 1.0f)
    {
        const float length = std::sqrt(r);
        nx /= length;
        ny /= length;
    }
    else
        z = -std::sqrt(1.0f - r);
    const glm::vec4 current(nx, ny, z, 1.0f);

    if (!m_dragStarted)
        m_dragStarted = true;
    else if (ITransformation* transformation = project->GetTransformation())
    {
        const glm::mat4 rotation = ComputeDragRotation(m_previous, current, transformation->GetCorrectedTransform());
        if (m_cutPlaneMode)
        {
            m_normal = glm::vec3(rotation * glm::vec4(m_normal, 1.0f));
            m_placePending = true;
        }
        else
        {
            transformation->UpdateRotation(rotation);
            project->SetIsTransformationDirty(true);
        }
    }
    m_previous = current;
}

glm::mat4 DesktopSceneController::ComputeDragRotation(const glm::vec4& previous, const glm::vec4& current,
                                                      const glm::mat4& model) const
{
    const glm::mat4 projection = m_camera ? m_camera->GetProjection() : glm::mat4(1.0f);
    const glm::mat4 view = m_camera ? m_camera->GetView() : glm::mat4(1.0f);
    const glm::mat4 unproject = glm::inverse(projection);
    glm::vec4 p = unproject * previous;
    glm::vec4 c = unproject * current;
    p /= p.w;
    c /= c.w;

    // Directions only: the translation of the inverse does not apply.
    const glm::mat3 toLocal(glm::inverse(view * model));
    const glm::vec3 from = glm::normalize(toLocal * glm::vec3(p));
    const glm::vec3 to = glm::normalize(toLocal * glm::vec3(c));
    if (from == to)
        return glm::mat4(1.0f);
    const glm::vec3 axis = glm::cross(to, from);
    if (glm::length(axis) == 0.0f)
        return glm::mat4(1.0f);
    const float angle = std::acos(std::min(1.0f, glm::dot(from, to)));
    return glm::rotate(glm::mat4(1.0f), angle, glm::normalize(axis));
}

float DesktopSceneController::ComputeCutPlaneRadius() const
{
    const VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation)
        return 0.0f;
    glm::vec3 corner = transformation->GetBoundingBox().max;
    // A project of surfaces alone has a placement box without extent: its meshes
    // size the plane, by their box's longer corner.
    if (corner == glm::vec3(0.0f))
        if (const std::shared_ptr<MeshSet> meshes = project->GetMeshSetPtr())
        {
            // No mesh loaded yet: the box is inside out, and the radius stays 0. The
            // longer corner's extent counts, whichever side of the origin it lies on.
            const MeshSet::Box bounds = meshes->GetBounds();
            if (glm::all(glm::lessThanEqual(bounds.first, bounds.second)))
                corner = glm::abs(glm::length(bounds.first) > glm::length(bounds.second) ? bounds.first
                                                                                          : bounds.second);
        }
    return std::max(corner.x, std::max(corner.y, corner.z)) * 1.733f;
}

void DesktopSceneController::PlaceCutPlane()
{
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    if (!transformation)
        return;
    const glm::mat4 rotation = transformation->GetRotation();
    PrepareCutPlane(*project);

    const float distance = m_offset * m_radius;
    const glm::mat4 model = transformation->GetCorrectedTransform();
    const glm::vec3 anchor = glm::vec3(model * glm::vec4(-distance * m_normal, 1.0f));
    const glm::vec3 stalkEnd = anchor - kStalkLength * glm::vec3(rotation * glm::vec4(m_normal, 1.0f));

    if (GeometryRenderer* renderer = m_core->GetGeometryRenderer())
    {
        renderer->AddVertex(anchor, 0.001f, kStalkColour);
        renderer->AddVertex(stalkEnd, 0.05f, kStalkColour);
        renderer->CommitCylinders();
        renderer->AddVertex(stalkEnd, 0.05f, kKnobColour);
        renderer->CommitSpheres();
    }
    project->SetCutPlaneObject(glm::vec4(m_normal, distance), true);

    // The session sees the plane as it sees the VR cut-plane tool's.
    CoreProjectHost* projects = m_core->GetProjectHost();
    if (IProjectSharing* sharing = projects ? projects->GetSharing() : nullptr)
    {
        const auto planes = project->GetOctree().GetCutPlaneList();
        sharing->UpdateCutplanes(project->GetIsAttached(), std::vector<glm::vec4>(planes.begin(), planes.end()));
    }
}

void DesktopSceneController::PrepareCutPlane(VoxelProject& project)
{
    if (!project.HasOnScreenCutPlaneConfig())
    {
        m_radius = ComputeCutPlaneRadius();
        m_normal = glm::vec3(-1.0f, 0.0f, 0.0f);
        m_offset = kInitialOffset;
        m_radiusKnown = true;
        project.SetHasOnScreenCutPlaneConfig(true);
    }
    else if (!m_radiusKnown)
    {
        // A project that came with its configuration: the radius as a first
        // placement would have found it.
        m_radius = ComputeCutPlaneRadius();
        m_radiusKnown = true;
    }
}

void DesktopSceneController::Update()
{
    VoxelProject* project = m_core ? m_core->GetCurrentProject() : nullptr;
    if (!project)
    {
        m_placePending = false;
        return;
    }
    // What the key, the wheel or a drag did to the plane since the last frame is
    // placed even when the key was let go meanwhile, as on a slow frame.
    if (m_cutPlaneMode || m_placePending)
        PlaceCutPlane();
    m_placePending = false;
    if (m_zoomPending)
    {
        m_zoomPending = false;
        if (ITransformation* transformation = project->GetTransformation())
        {
            transformation->SetScale(transformation->GetScale() * (m_zoomIn ? kZoomInFactor : kZoomOutFactor));
            project->SetIsTransformationDirty(true);
        }
    }
}
