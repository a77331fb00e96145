// What the transformation tool shows of itself: the pointer ray and the three-axis
// gizmo at the controller tip, which the other users of a session see too.
#include "toolchain/components/transformationtool/TransformationTool.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "multiplayer/MultiplayerClient.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "tqframework/tqgui/GUILoader.h"

#include <glm/common.hpp>

#include <cstddef>
#include <cstring>

namespace
{
constexpr float kTransformRayLength = 0.5f;
constexpr float kTransformRayWidth = 0.002f;
constexpr float kGrabbingWidth = 0.002f;
constexpr float kIdleWidth = 0.001f;
constexpr float kGrabbingBrightness = 1.25f;
constexpr float kHalfSqrt2 = 0.70710677f;
// Each arrow: a shaft to 0.02 either side of the tip, a cone from there to 0.05.
constexpr float kShaftReach = 0.02f;
constexpr float kConeReach = 0.05f;
constexpr float kConeBase = 0.005f;
constexpr int kUserSlots = 32;
// Narration player states.
constexpr int kRecording = 1;
constexpr int kPlaying = 2;
constexpr int kPlayingPaused = 3;

// 0..1 channels as 0..255, truncated and kept inside the byte.
glm::ivec3 ToBytes(const glm::vec4& colour, float factor)
{
    return glm::clamp(glm::ivec3(glm::vec3(colour) * factor * 255.0f), glm::ivec3(0), glm::ivec3(255));
}

glm::ivec3 FromArgb(uint32_t argb)
{
    return glm::ivec3(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
}

glm::ivec3 AvatarColour()
{
    return FromArgb(uint32_t(ConfigManager::GetIntVariable("avatarColorARGB")));
}

int ClientState(const Core* core)
{
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    return client ? int(client->GetState()) : int(MultiplayerClient::Idle);
}
} // namespace

int TransformationTool::NarrationState() const
{
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    return playback ? playback->GetNarrationState() : 0;
}

void TransformationTool::DrawPointerRay(const TQ::VR::IControllerPtr& controller) const
{
    if (!m_pointerOn)
        return;
    const int state = ClientState(GetTool()->GetCore());
    const bool inSession = state == MultiplayerClient::Connected || state == MultiplayerClient::Recording ||
                           state == MultiplayerClient::Paused;
    const glm::ivec3 colour =
        inSession ? AvatarColour() : ToBytes(GUILoader::GetInstance().GetColorVariable("Accent"), 1.0f);
    DrawControllerRay(controller, kTransformRayLength, kTransformRayWidth, colour, true);
}

glm::ivec3 TransformationTool::GizmoColour(int userIndex, float factor) const
{
    const Core* core = GetTool()->GetCore();
    const int narration = NarrationState();
    const bool playing = narration == kPlaying || narration == kPlayingPaused;
    const bool recording = narration == kRecording;
    if (recording)
        return AvatarColour();
    const glm::ivec3 accent = ToBytes(GUILoader::GetInstance().GetColorVariable("AccentSolid"), factor);
    if (ClientState(core) != MultiplayerClient::Connected && !(playing && userIndex != -1))
        return accent;
    // The colour the session gives the user of that slot.
    const MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    const StateSync::WorldState* world = client ? client->GetWorldState() : (core ? core->GetWorldState() : nullptr);
    if (!world || !world->GetGlobalBytes() || userIndex < 0 || userIndex >= kUserSlots)
        return accent;
    uint32_t argb = 0;
    std::memcpy(&argb,
                world->GetGlobalBytes() + offsetof(StateSync::GlobalState, userColors) + size_t(userIndex) * sizeof(argb),
                sizeof(argb));
    return FromArgb(argb);
}

void TransformationTool::DrawOverlay(int userIndex)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!controller || !renderer || m_pointSetMode != NoPointSet || (userIndex == -1 && IsKeyFrameCapturing()))
        return;
    const glm::vec3 c = GetControllerTip(controller);
    const glm::mat3 r(GetControllerWorldOrientation(controller));
    const glm::vec3 axes[3] = {-(r[1] + r[2]) * kHalfSqrt2, r[0], (r[1] - r[2]) * kHalfSqrt2};
    const bool grabbing = m_grab.grabTarget != None;
    const float width = grabbing ? kGrabbingWidth : kIdleWidth;
    const glm::ivec3 colour = GizmoColour(userIndex, grabbing ? kGrabbingBrightness : 1.0f);
    for (const glm::vec3& a : axes)
    {
        renderer->AddOpaqueVertex(c - kShaftReach * a, width, colour);
        renderer->AddOpaqueVertex(c + kShaftReach * a, width, colour);
        renderer->CommitLines();
        for (const float side : {-1.0f, 1.0f})
        {
            renderer->AddOpaqueVertex(c + side * kConeReach * a, 0.0f, colour);
            renderer->AddOpaqueVertex(c + side * kShaftReach * a, kConeBase, colour);
            renderer->CommitCylinders();
        }
    }
}
