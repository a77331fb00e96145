#include "zvapplication/ParticipantHeads.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "statesync/GlobalState.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>

namespace
{
// Nearer than this a participant is not drawn, nearer than kFaceDistance without
// features (the viewer is inside the head).
constexpr float kHeadDistance = 0.5f;
constexpr float kFaceDistance = 0.3f;
// Beyond this slot mirror mode has no seat.
constexpr int kLastMirrorSlot = 10;
constexpr float kAmplitudeScale = 1.0f / 8192.0f;

bool IsNarrationPlayingOrPaused(int state)
{
    return state == 2 || state == 3;
}

// The shared state is packed: its matrices are copied out, never referenced.
glm::mat4 Matrix(const void* values)
{
    glm::mat4 matrix;
    std::memcpy(glm::value_ptr(matrix), values, sizeof(matrix));
    return matrix;
}

glm::vec3 At(const glm::mat4& head, float x, float y, float z)
{
    return glm::vec3(head * glm::vec4(x, y, z, 1.0f));
}

// Mirror mode: the head at the origin, turned mostly to face the table, then seated.
glm::mat4 MirrorSeat(const glm::mat4& head, int slot, int ownSlot, const ParticipantHeads::IHost& host)
{
    const glm::quat facing = glm::quat_cast(glm::mat3(head));
    const glm::quat table = glm::angleAxis(1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f));
    glm::mat4 seated = glm::mat4_cast(glm::slerp(facing, table, 0.9f));
    seated[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return host.ComputeSeatTransform(seated, slot, ownSlot);
}

void DrawIcon(GeometryRenderer& renderer, const glm::mat4& head, const glm::vec3 (&corners)[3],
              const TQ::TexturePtr& texture)
{
    for (const glm::vec3& corner : corners)
        renderer.AddVertex(At(head, corner.x, corner.y, corner.z), 0.0f, glm::ivec4(0));
    renderer.SetTexture(texture, glm::ivec2(256, 256), glm::ivec2(0, 0));
    renderer.CommitAlphaPlanes(false);
}
} // namespace

namespace ParticipantHeads
{
bool ShouldVisit(const View& view)
{
    return view.clientState == 2 || view.clientState == 4 || IsNarrationPlayingOrPaused(view.narrationState);
}

void Draw(GeometryRenderer& renderer, IHost& host, const View& view, const StateSync::GlobalState& state)
{
    if (!ShouldVisit(view))
        return;
    const bool playback = IsNarrationPlayingOrPaused(view.narrationState);
    for (int i = 0; i < int(StateSync::kUserSlots); ++i)
    {
        const bool occupiedPeer = i != view.ownId && (view.slots & (1u << i)) != 0;
        if (!((playback && i == 0) || occupiedPeer))
            continue;
        if (view.mirrorMode && i > kLastMirrorSlot)
            break;

        glm::mat4 head = Matrix(state.headTransforms[i]);
        const glm::vec3 position(head[3]);
        const glm::vec3 forward(head[2]);
        const float distance = glm::length(position - view.viewer);
        const bool features =
            (glm::dot(view.viewer - position, forward) < 0.0f && distance > kFaceDistance) || view.mirrorMode;
        if (!(distance >= kHeadDistance || view.mirrorMode))
            continue;

        const uint32_t argb = state.userColors[i];
        const glm::ivec3 colour(int((argb >> 16) & 0xFFu), int((argb >> 8) & 0xFFu), int(argb & 0xFFu));
        const float mouth = host.GetUserAmplitude(i) * kAmplitudeScale;
        if (view.mirrorMode)
            head = MirrorSeat(head, i, view.ownId, host);
        const int expression = state.inactiveUsers[i] != 0 ? 5 : int(state.userEmotions[i]);

        if (host.HasUserAvatar(i))
        {
            host.DrawAvatar(i, head, mouth, expression);
            if (expression == 4)
                renderer.DrawAvatarFaceNeutral(colour, head);
        }
        else
            renderer.DrawAvatarFace(colour, head, mouth, features, expression);

        if ((state.menusOpen & (1u << i)) != 0)
        {
            for (const float x : {-0.1f, 0.0f, 0.1f})
                renderer.AddVertex(At(head, x, 0.2f, 0.0f), 0.015f, glm::ivec4(colour, 127));
            renderer.CommitSpheres();
        }
        if ((state.mutedUsers & (1u << i)) != 0)
        {
            const glm::vec3 corners[3] = {{-0.05f, 0.25f, -0.02f}, {0.05f, 0.25f, -0.02f}, {-0.05f, 0.15f, -0.02f}};
            DrawIcon(renderer, head, corners, host.GetTexture("micOffRed.pvr"));
        }
        if (i != 0 && i == int(state.narrationMenuState >> 8))
        {
            const glm::vec3 corners[3] = {{-0.1f, 0.225f, -0.02f}, {-0.05f, 0.225f, -0.02f}, {-0.1f, 0.175f, -0.02f}};
            DrawIcon(renderer, head, corners, host.GetTexture("starGold.pvr"));
        }
    }
}
} // namespace ParticipantHeads
