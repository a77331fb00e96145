#include "zvapplication/DrawSceneMatrix.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

glm::mat4 DesktopSceneMatrix(const glm::vec3& d)
{
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    const glm::mat4 m(glm::vec4(0.0f, -1.0f, 0.0f, 0.0f), glm::vec4(-d.z, 0.0f, h, 0.0f),
                      glm::vec4(-h, -0.0f, -d.z, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const glm::mat4 r = glm::rotate(glm::mat4(1.0f), 1.570796f, glm::vec3(0.0f, 0.0f, 1.0f));
    return r * m;
}
