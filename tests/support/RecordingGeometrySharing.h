#pragma once

#include "geometryrenderer/GeometryRenderer.h"
#include "toolchain/ToolchainServices.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// The tools' geometry sharing as a test sees it: every call in order, as its kind
// ("points", "lines", "spheres", "cylinders") and the number of the renderer's
// vertices that were still pending, that is, not yet committed.
class RecordingGeometrySharing : public IToolchainGeometrySharing
{
public:
    void SharePoints(const GeometryRenderer& renderer) override { Note("points", renderer); }
    void ShareLines(const GeometryRenderer& renderer) override { Note("lines", renderer); }
    void ShareSpheres(const GeometryRenderer& renderer) override { Note("spheres", renderer); }
    void ShareCylinders(const GeometryRenderer& renderer) override { Note("cylinders", renderer); }

    // The pending counts of the calls of one kind.
    std::vector<size_t> Pending(const std::string& kind) const
    {
        std::vector<size_t> pending;
        for (const auto& [k, n] : calls)
            if (k == kind)
                pending.push_back(n);
        return pending;
    }

    std::vector<std::pair<std::string, size_t>> calls;
    // The positions of the pending vertices of every call, in order.
    std::vector<glm::vec3> positions;

private:
    void Note(const char* kind, const GeometryRenderer& renderer)
    {
        const std::vector<GeometryVertex>& vertices = renderer.GetVertices();
        const size_t committed = size_t(renderer.GetCommittedVertexCount());
        calls.emplace_back(kind, vertices.size() - committed);
        for (size_t i = committed; i < vertices.size(); ++i)
            positions.emplace_back(vertices[i].x, vertices[i].y, vertices[i].z);
    }
};
} // namespace ZvTest
