#include "keyframes/CameraMarker.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/KeyFrameHost.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>

namespace KeyFrames
{
namespace
{
// The cube [-1, 1]^3, x fastest, then y, then z.
constexpr std::array<glm::vec3, 8> kCubeCorners = {
    glm::vec3(-1, -1, -1), glm::vec3(1, -1, -1), glm::vec3(-1, 1, -1), glm::vec3(1, 1, -1),
    glm::vec3(-1, -1, 1),  glm::vec3(1, -1, 1),  glm::vec3(-1, 1, 1),  glm::vec3(1, 1, 1)};

glm::vec3 Unproject(const glm::mat4& projection, const glm::mat4& placement, const glm::vec3& corner)
{
    const glm::vec4 h = projection * glm::vec4(corner, 1.0f);
    return glm::vec3(placement * glm::vec4(glm::vec3(h) / h.w, 1.0f));
}
} // namespace

glm::vec3 LookDirection(const glm::quat& q)
{
    return glm::vec3(2.0f * (-q.y * q.w - q.z * q.x), 2.0f * (q.w * q.x - q.y * q.z),
                     2.0f * (q.x * q.x + q.y * q.y) - 1.0f);
}

void DrawCameraMarker(IKeyFrameHost& host, const glm::vec3& position, const glm::quat& rotation, int r, int g, int b,
                      const std::string& label)
{
    GeometryRenderer* renderer = host.GetGeometryRenderer();
    if (!host.HasProject() || !renderer)
        return;
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    const glm::mat4 projection = host.GetProjectProjection();

    std::array<glm::vec3, 8> c{};
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = Unproject(projection, placement, kCubeCorners[i]);
    // A shallow frustum: 0.15 % of its full depth.
    for (size_t i = 4; i < 8; ++i)
        c[i] = 0.9985f * c[i - 4] + 0.0015f * c[i];

    const glm::ivec4 nearColour(r, g, b, 75);
    const glm::ivec4 farColour(r, g, b, 0);
    constexpr float kSize = 0.001f;
    for (size_t i : {0, 1, 3, 2, 0})
        renderer->AddVertex(c[i], kSize, nearColour);
    renderer->CommitLines();
    for (const auto& [n, f] : {std::pair{0, 4}, std::pair{1, 5}, std::pair{3, 7}, std::pair{2, 6}})
    {
        renderer->AddVertex(c[static_cast<size_t>(n)], kSize, nearColour);
        renderer->AddVertex(c[static_cast<size_t>(f)], kSize, farColour);
        renderer->CommitLines();
    }

    if (label.empty())
        return;
    const std::shared_ptr<TQ::Texture> texture = host.GetLabelTexture(label, 40, 32);
    // Without a picture of the number the label would be a blank card.
    if (!texture)
        return;
    const glm::vec3 anchor = Unproject(projection, placement, glm::vec3(0.825f, -0.75f, -1.0f));
    renderer->AddVertex(anchor, 0.0012f, glm::ivec4(0, 0, 0, 255));
    renderer->SetTexture(texture, glm::ivec2(40, 32), glm::ivec2(20, 16));
    renderer->CommitBillboards();
}
} // namespace KeyFrames
