#include "geometryrenderer/GeometryRenderer.h"

#include "geometryrenderer/ILineSharer.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace
{
// Beyond this many dashes on one edge the dash is far too small to see, and the
// frame would stall drawing it.
constexpr int kMaxDashesPerEdge = 10000;

// Corner order of a box: the bottom face (z of corner0) around, then the top face.
enum Corner : size_t
{
    P000,
    P100,
    P110,
    P010,
    P001,
    P101,
    P111,
    P011,
};

constexpr std::array<std::pair<Corner, Corner>, 12> kDashedEdges = {{
    {P000, P100}, {P100, P110}, {P110, P010}, {P010, P000},
    {P001, P101}, {P101, P111}, {P111, P011}, {P011, P001},
    {P000, P001}, {P100, P101}, {P110, P111}, {P010, P011},
}};

// The bottom face and the top face as one strip joined by one vertical edge.
constexpr std::array<Corner, 10> kSolidStrip = {P000, P100, P110, P010, P000, P001, P101, P111, P011, P001};
constexpr std::array<std::pair<Corner, Corner>, 3> kSolidVerticals = {{{P100, P101}, {P110, P111}, {P010, P011}}};
} // namespace

void GeometryRenderer::CommitSharedLines(ILineSharer* sync)
{
    if (sync)
        sync->ShareLines(*this);
    CommitLines();
}

void GeometryRenderer::AddWireBox(ILineSharer* sync, const glm::vec3& corner0, const glm::vec3& corner1,
                                  const glm::mat4& transform, float dash, float thickness, const glm::ivec4& rgba)
{
    const glm::vec3& p = corner0;
    const glm::vec3& q = corner1;
    std::array<glm::vec3, 8> corners = {{
        {p.x, p.y, p.z},
        {q.x, p.y, p.z},
        {q.x, q.y, p.z},
        {p.x, q.y, p.z},
        {p.x, p.y, q.z},
        {q.x, p.y, q.z},
        {q.x, q.y, q.z},
        {p.x, q.y, q.z},
    }};
    if (transform != glm::mat4(1.0f))
        for (glm::vec3& corner : corners)
            corner = glm::vec3(transform * glm::vec4(corner, 1.0f));

    if (dash > 0.0f)
    {
        for (const auto& [from, to] : kDashedEdges)
            AddBoxEdge(sync, corners[from], corners[to], dash, thickness, rgba);
        return;
    }
    for (Corner corner : kSolidStrip)
        AddVertex(corners[corner], thickness, rgba);
    CommitSharedLines(sync);
    for (const auto& [from, to] : kSolidVerticals)
    {
        AddVertex(corners[from], thickness, rgba);
        AddVertex(corners[to], thickness, rgba);
        CommitSharedLines(sync);
    }
}

void GeometryRenderer::AddBoxEdge(ILineSharer* sync, const glm::vec3& from, const glm::vec3& to, float dash,
                                  float thickness, const glm::ivec4& rgba)
{
    ZVASSERT(dash > 0.0f && std::isfinite(dash), "AddBoxEdge needs a positive dash, not %g", double(dash));
    if (!(dash > 0.0f) || !std::isfinite(dash))
        return;
    const float length = glm::distance(from, to);
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    const glm::vec3 direction = (to - from) / length;
    float g = 0.0f;
    for (int dashes = 0; g < length; ++dashes)
    {
        if (dashes == kMaxDashesPerEdge)
        {
            LogMessage(2, "Box edge of length %g: dash %g stopped after %d dashes", double(length), double(dash),
                       kMaxDashesPerEdge);
            return;
        }
        AddVertex(from + g * direction, thickness, rgba);
        g = std::min(g + dash, length);
        AddVertex(from + g * direction, thickness, rgba);
        CommitSharedLines(sync);
        g += dash;
    }
}
