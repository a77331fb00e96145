#include "toolchain/components/radialmenu/RadialMenuGeometry.h"

#include "sharedconstants/RadialDirections.h"
#include "toolchain/RadialMenuTexts.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace RadialMenuGeometry
{
int PickDirection(const glm::vec2& thumb, const std::vector<Score>& candidates)
{
    if (!(glm::length(thumb) >= kCenterRadius))
        return RadialDirection::kCenter;
    int best = RadialDirection::kCenter;
    float bestScore = 0.0f;
    bool any = false;
    for (const auto& [direction, score] : candidates)
        if (!any || score >= bestScore)
        {
            best = direction;
            bestScore = score;
            any = true;
        }
    return best;
}

int FourDirectionFromTouchpad(const glm::vec2& thumb)
{
    using namespace RadialDirection;
    return PickDirection(thumb, {{kUp, thumb.y}, {kDown, -thumb.y}, {kRight, thumb.x}, {kLeft, -thumb.x}});
}

int SixDirectionFromTouchpad(const glm::vec2& thumb)
{
    using namespace RadialDirection;
    const float x = thumb.x;
    const float y = thumb.y;
    return PickDirection(thumb, {{kUpLeft, y - 0.55f * x},
                                 {kDownLeft, -0.55f * x - y},
                                 {kUpRight, 0.55f * x + y},
                                 {kDownRight, 0.55f * x - y},
                                 {kRight, x},
                                 {kLeft, -x}});
}

bool FacingOrientation(const glm::vec3& centre, const glm::vec3& head, glm::mat4& orientation)
{
    const glm::vec2 horizontal(head.x - centre.x, head.y - centre.y);
    const float length = glm::length(horizontal);
    // Straight above or below, the menu has no side to face: it keeps its orientation.
    if (!std::isfinite(length) || length <= 1e-6f)
        return false;
    const glm::vec2 d = horizontal / length;
    orientation = glm::mat4(glm::vec4(-d.y, d.x, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, 1.0f, 0.0f),
                            glm::vec4(d.x, d.y, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return true;
}

glm::mat4 TouchpadMenuTransform(const glm::mat4& controllerWorld, const glm::vec3& tipWorld)
{
    glm::mat4 w = controllerWorld;
    for (int column = 0; column < 3; ++column)
        w[column] *= 0.5f;
    glm::mat4 r = glm::rotate(w, -1.0471976f, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 lifted = glm::vec3(r[3]) + 0.2f * glm::vec3(r[1]) + 0.14f * glm::vec3(r[2]) + tipWorld;
    r[3] = glm::vec4(lifted, 1.0f);
    return r;
}

glm::vec3 SpherePosition(const glm::vec3& centre, const glm::mat4& orientation, int direction)
{
    const glm::vec2 v = RadialDirectionToVector2(direction);
    return centre + glm::vec3(orientation[3]) +
           kSphereSpacing * (v.x * glm::vec3(orientation[0]) + v.y * glm::vec3(orientation[1]));
}
} // namespace RadialMenuGeometry
