#include "menustates/densevoxelactionmenustate/TabletPlacement.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
const glm::vec3 kOffset(-0.05f, -0.4f, -0.75f);
constexpr float kTurn = 3.14159265f;
// 200 and 72 degrees.
constexpr float kYaw = 3.4906588f;
constexpr float kTilt = 1.2566371f;
} // namespace

glm::mat4 PlaceTabletInFrontOf(const glm::mat4& view)
{
    glm::mat4 placement = glm::translate(glm::inverse(view), kOffset);
    placement = glm::rotate(placement, kTurn, glm::vec3(0.0f, 0.0f, 1.0f));
    placement = glm::rotate(placement, kYaw, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::rotate(placement, kTilt, glm::vec3(1.0f, 0.0f, 0.0f));
}
