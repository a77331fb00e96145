#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace TQ
{
// Framebuffer width and height, then window width and height.
struct ScreenBufferSizes
{
    int32_t framebufferWidth = 0;
    int32_t framebufferHeight = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
};

namespace VR
{
// One eye's image size, pose and the absolute half-angle tangents of its field of view.
struct EyeView
{
    int32_t width = 0;
    int32_t height = 0;
    glm::mat4 orientation{1.0f};
    glm::vec3 position{0.0f};
    float tanLeft = 0.0f;
    float tanRight = 0.0f;
    float tanUp = 0.0f;
    float tanDown = 0.0f;
};

enum ControllerHardware : int32_t
{
    Vive = 0,
    Oculus = 1,
    WindowsMR = 2,
    Reverb = 3,
    Other = 4,
    None = 5,
};

// Runtime poses arrive y-up; the world is z-up: world = (x, -z, y).
inline glm::mat4 RuntimeToWorld()
{
    return glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 0, 1));
}
} // namespace VR
} // namespace TQ
