#include "toolchain/components/locomotion/TeleportComponent.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/locomotion/CoreTeleportRoom.h"
#include "toolchain/components/locomotion/Locomotion.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tutorial/Tutorial.h"
#include "vrselector/VRSelector.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr glm::vec3 kNoHapticTarget{-100.0f, -100.0f, -100.0f};
constexpr float kHapticStrength = 0.5f;
constexpr float kSeatedStrength = 1.0f;
constexpr int kCrossAlpha = 200;
constexpr float kCrossArm = 0.2f;
constexpr float kCrossHeight = 0.05f;
constexpr float kCrossSize = 0.05f;
constexpr float kOutlineSize = 0.005f;
constexpr float kOutlineLift = 0.01f;
constexpr float kGridSize = 0.003f;
constexpr float kGridSpacing = 0.4f;
constexpr float kGridMark = 0.015f;
// More marks than this along one side would be too fine to see; the grid is left out.
constexpr int kMaxGridMarks = 1000;
// Aiming above the horizon fades the ray toward this green, fully so within 20 degrees
// of straight up.
constexpr glm::ivec3 kUpwardColour{0, 50, 0};
constexpr float kFadePerDegree = 0.014285714f;

glm::ivec3 ColourVariable(const char* name)
{
    const glm::vec4 colour = GUILoader::GetInstance().GetColorVariable(name) * 255.0f;
    return glm::ivec3(int(colour.r), int(colour.g), int(colour.b));
}

ITeleportRoom* ServicesRoom(const Tool& tool)
{
    const std::shared_ptr<Toolchain> toolchain = tool.GetToolchain().lock();
    return toolchain ? toolchain->GetServices().room : nullptr;
}

RoomManager* CoreRoom(const Tool& tool)
{
    const Core* core = tool.GetCore();
    return core ? core->GetRoom() : nullptr;
}

bool Blocked(const Tool& tool)
{
    return ConfigManager::GetBoolVariable("demoMode") || Locomotion::IsMirrorModeOn(tool);
}
} // namespace

void TeleportComponent::Init(const pugi::xml_node&)
{
    m_pressed = false;
    m_valid = false;
    m_armed = false;
    m_onChair = false;
    m_holdTime = 0;
}

void TeleportComponent::Clear()
{
    m_holdTime = 0;
    m_pressed = false;
    m_valid = false;
    m_armed = false;
}

void TeleportComponent::TeleportPress()
{
    if (Blocked(*GetTool()))
        return;
    m_armed = false;
    if (m_pressed)
        return;
    m_pressed = true;
    m_valid = false;
    m_lastHapticTarget = kNoHapticTarget;
    m_holdTime = 0;
    SendTutorialEvent("TeleportPress");
}

void TeleportComponent::TeleportUnpress()
{
    if (Blocked(*GetTool()))
    {
        m_pressed = false;
        m_valid = false;
        m_onChair = false;
        return;
    }
    const int32_t held = m_holdTime;
    m_holdTime = 0;
    if (held > kHoldMilliseconds)
        m_armed = true;
    else
    {
        m_pressed = false;
        m_valid = false;
        m_armed = false;
    }
    SendTutorialEvent("TeleportUnpress");
}

void TeleportComponent::SendTutorialEvent(const char* name) const
{
    const Core* core = GetTool()->GetCore();
    Tutorial* tutorial = core ? core->GetTutorial() : nullptr;
    if (tutorial && tutorial->IsActive())
        tutorial->OnEvent(name);
}

void TeleportComponent::Update(float seconds)
{
    // Whole milliseconds, held at the largest count instead of wrapping.
    const double step = std::trunc(double(seconds) * 1000.0);
    const double sum = double(m_holdTime) + (std::isfinite(step) ? step : 0.0);
    m_holdTime = int32_t(std::clamp(sum, double(std::numeric_limits<int32_t>::min()),
                                    double(std::numeric_limits<int32_t>::max())));

    if (m_armed && m_holdTime > kHoldMilliseconds)
        Jump();
    if (m_pressed)
        Aim(seconds);
}

void TeleportComponent::Jump()
{
    const Tool& tool = *GetTool();
    TQ::VRWorldTransform* world = Locomotion::WorldTransform(tool);
    if (m_pressed && m_valid && world)
    {
        const glm::vec3 toTarget = m_target - world->GetHeadPosition();
        // A head lost by the tracking moves nothing; the jump waits for it.
        if (!Locomotion::IsFinite(toTarget))
            return;
        if (m_onChair)
        {
            CoreTeleportRoom coreRoom(CoreRoom(tool));
            ITeleportRoom* room = ServicesRoom(tool);
            if (!room)
                room = &coreRoom;
            room->SetSelectedChairTransform(m_chairTransform);
            const Core* core = tool.GetCore();
            if (core && core->GetProject() && Locomotion::IsMirrorModeOn(tool))
            {
                room->MoveTransformToFrontOfChair(core->GetProject()->GetTransformation());
                if (VoxelProject* attached = core->GetAttachedProject())
                    room->MoveTransformToFrontOfChair(attached->GetTransformation());
            }
            if (const TQ::VR::IControllerPtr& controller = tool.GetController())
                controller->SetVibration(kSeatedStrength, 0);
        }
        float dz = 0.0f;
        if (m_onChair)
            dz = toTarget.z + kSeatedEyeHeight;
        else if (Locomotion::SelectorState(tool) == VRSelector::Oculus)
            dz = m_target.z;
        world->StartTransition(world->GetPosition() + glm::vec3(toTarget.x, toTarget.y, dz));
    }
    m_pressed = false;
    m_valid = false;
    m_armed = false;
}

void TeleportComponent::Aim(float seconds)
{
    const Tool& tool = *GetTool();
    const TQ::VR::IControllerPtr& controller = tool.GetController();
    GeometryRenderer* renderer = Locomotion::Renderer(tool);
    // Without a controller or a tracked pose there is nothing to aim with this frame.
    if (!controller || !renderer || !Locomotion::HasFinitePose(*controller))
        return;
    const TQ::VRWorldTransform* world = Locomotion::WorldTransform(tool);
    const glm::vec3 pointing = Locomotion::PointingDirection(world, *controller);
    if (!Locomotion::IsFinite(pointing))
        return;

    m_pointer.Set(GetControllerTip(controller), pointing);
    m_pointer.Draw(*renderer, seconds);
    m_target = m_pointer.hit;

    CoreTeleportRoom coreRoom(CoreRoom(tool));
    ITeleportRoom* room = ServicesRoom(tool);
    if (!room)
        room = &coreRoom;

    bool onChair = false;
    if (room->GetTableMode())
    {
        for (const glm::mat4& chair : room->GetChairTransforms())
        {
            const glm::vec3 seat(chair[3]);
            if (glm::distance(seat, m_target) <= kChairSnapDistance)
            {
                onChair = true;
                m_target = seat;
                m_chairTransform = chair;
                room->SetHighlightedChair(chair);
                break;
            }
        }
    }
    // A snap of an earlier frame does not outlive the aim that made it.
    m_onChair = onChair;

    const glm::ivec3 accent = ColourVariable("Accent");
    const glm::vec3 min = room->GetMinWalkingArea();
    const glm::vec3 max = room->GetMaxWalkingArea();

    if (glm::distance(m_target, m_lastHapticTarget) > kHapticStep)
    {
        m_lastHapticTarget = m_target;
        controller->SetVibration(kHapticStrength, 0);
    }

    glm::ivec3 colour = ValidateAim(*room, onChair, accent);
    const float fromUp = Locomotion::DegreesFromUp(m_pointer.direction);
    if (fromUp < 90.0f)
    {
        const float f = std::min(1.0f - (fromUp - 20.0f) * kFadePerDegree, 1.0f);
        colour = glm::ivec3(int(float(colour.r) - float(colour.r) * f),
                            int(float(colour.g) + float(kUpwardColour.g - colour.g) * f),
                            int(float(colour.b) - float(colour.b) * f));
    }
    m_pointer.colour = colour;

    DrawTarget(*renderer, colour);
    DrawWalkingArea(*renderer, min, max, accent);
}

glm::ivec3 TeleportComponent::ValidateAim(ITeleportRoom& room, bool onChair, const glm::ivec3& accent)
{
    const glm::vec3 min = room.GetMinWalkingArea();
    const glm::vec3 max = room.GetMaxWalkingArea();
    const bool outside = m_target.x < min.x || m_target.y < min.y || m_target.x > max.x || m_target.y > max.y;
    // Without a room the area has no bounds, and only a ray that meets the floor aims.
    if (outside || (!onChair && !m_pointer.HitsFloor()))
    {
        m_valid = false;
        return kOutsideColour;
    }
    m_valid = true;
    if (!onChair)
        return accent;
    return ColourVariable(ConfigManager::GetBoolVariable("useColorBlindMode") ? "Accent" : "GreenTeleport");
}

void TeleportComponent::DrawTarget(GeometryRenderer& renderer, const glm::ivec3& colour) const
{
    const glm::ivec4 rgba(colour, kCrossAlpha);
    renderer.AddVertex(m_target + glm::vec3(kCrossArm, kCrossArm, kCrossHeight), kCrossSize, rgba);
    renderer.AddVertex(m_target + glm::vec3(-kCrossArm, -kCrossArm, kCrossHeight), kCrossSize, rgba);
    renderer.CommitCylinders();
    renderer.AddVertex(m_target + glm::vec3(kCrossArm, -kCrossArm, kCrossHeight), kCrossSize, rgba);
    renderer.AddVertex(m_target + glm::vec3(-kCrossArm, kCrossArm, kCrossHeight), kCrossSize, rgba);
    renderer.CommitCylinders();
}

void TeleportComponent::DrawWalkingArea(GeometryRenderer& renderer, const glm::vec3& min, const glm::vec3& max,
                                        const glm::ivec3& accent) const
{
    // An area without bounds has no outline.
    if (!Locomotion::IsFinite(min) || !Locomotion::IsFinite(max))
        return;
    const glm::ivec4 rgba(accent, 255);
    const float middle = (min.z + max.z) / 2.0f + kOutlineLift;
    renderer.AddVertex(glm::vec3(max.x, max.y, max.z + kOutlineLift), kOutlineSize, rgba);
    renderer.AddVertex(glm::vec3(max.x, min.y, middle), kOutlineSize, rgba);
    renderer.AddVertex(glm::vec3(min.x, min.y, min.z + kOutlineLift), kOutlineSize, rgba);
    renderer.AddVertex(glm::vec3(min.x, max.y, middle), kOutlineSize, rgba);
    renderer.AddVertex(glm::vec3(max.x, max.y, max.z + kOutlineLift), kOutlineSize, rgba);
    renderer.CommitLines();

    const float columns = (max.x - min.x) / kGridSpacing;
    const float rows = (max.y - min.y) / kGridSpacing;
    if (!(columns < float(kMaxGridMarks) && rows < float(kMaxGridMarks)))
        return;
    // Counted, so that the marks of an area far from the origin still end.
    for (int column = 0; column < kMaxGridMarks; ++column)
    {
        const float x = min.x + kGridSpacing / 2.0f + float(column) * kGridSpacing;
        if (!(x < max.x))
            break;
        for (int row = 0; row < kMaxGridMarks; ++row)
        {
            const float y = min.y + kGridSpacing / 2.0f + float(row) * kGridSpacing;
            if (!(y < max.y))
                break;
            renderer.AddVertex(glm::vec3(x + kGridMark, y, kOutlineLift), kGridSize, rgba);
            renderer.AddVertex(glm::vec3(x - kGridMark, y, kOutlineLift), kGridSize, rgba);
            renderer.CommitLines();
            renderer.AddVertex(glm::vec3(x, y + kGridMark, kOutlineLift), kGridSize, rgba);
            renderer.AddVertex(glm::vec3(x, y - kGridMark, kOutlineLift), kGridSize, rgba);
            renderer.CommitLines();
        }
    }
}
