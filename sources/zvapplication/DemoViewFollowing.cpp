#include "zvapplication/DemoViewFollowing.h"

#include "tqframework/camera/VRWorldTransform.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHalfTurn = 3.1415927f;
}

bool FollowSharedSceneMatrix(const glm::mat4& shared, glm::mat4& last, bool demoMode, TQ::VRWorldTransform& world)
{
    const bool follow = demoMode && shared != glm::mat4(1.0f) && shared != last;
    last = shared;
    if (!follow)
        return false;

    const glm::vec4 a = shared * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    const glm::vec4 b = world.GetSceneMatrix() * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
    const glm::vec2 ah(a.x, a.y);
    const glm::vec2 bh(b.x, b.y);
    // A view straight up or down has no heading to turn to: the room keeps its turn.
    if (glm::length(ah) > 0.0f && glm::length(bh) > 0.0f)
    {
        const glm::vec2 an = glm::normalize(ah);
        const glm::vec2 bn = glm::normalize(bh);
        float angle = std::asin(std::clamp(an.y * bn.x - an.x * bn.y, -1.0f, 1.0f));
        if (an.x * bn.x + an.y * bn.y < 0.0f)
            angle = kHalfTurn - angle;
        world.SetRotation(angle);
    }
    const glm::vec3 target(shared[3]);
    world.SetPosition(target - world.GetHeadPosition() + world.GetPosition());
    world.StopTransitions();
    return true;
}
