#include "toolchain/components/meshcorrector/MeshCorrectorGeometry.h"

#include "foundation/meshmanager/SurfaceMesh.h"

#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

namespace MeshCorrectorGeometry
{
namespace
{
// The colour word; the packed normal (word 3) before it is a bit pattern too.
constexpr int kColorWord = 4;

struct Box
{
    glm::vec3 min{1.0e12f};
    glm::vec3 max{-1.0e24f};

    void Add(const glm::vec3& p)
    {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

// One half under construction.
struct Half
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    // Source vertex index to this half's index; only valid for vertices of this side.
    std::vector<uint32_t> oldToNew;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> cuts;
    Box box;
    uint32_t count = 0;
};

glm::vec3 PositionOf(const float* vertex)
{
    return glm::vec3(vertex[0], vertex[1], vertex[2]);
}

float SignedDistance(const glm::vec3& p, const SplitPlane& plane)
{
    const glm::vec3 d = p - plane.point;
    return d.x * plane.normal.x + d.y * plane.normal.y + d.z * plane.normal.z;
}

// A colour word follows the normal in the odd layouts (5 and 7 floats), as the stored
// records have it; a half made here carries the layout but not the source's flags.
bool HasColorWord(const SurfaceMesh& mesh)
{
    return mesh.HasColor() || mesh.GetFloatsPerVertex() % 2 == 1;
}

class Splitter
{
public:
    Splitter(const SurfaceMesh& source, const SplitPlane& plane)
        : m_source(source), m_plane(plane), m_floats(source.GetFloatsPerVertex()),
          m_firstInterpolated(HasColorWord(source) ? kColorWord + 1 : kColorWord)
    {
    }

    const float* Vertex(uint32_t index) const
    {
        return m_source.GetVertices().data() + static_cast<size_t>(index) * static_cast<size_t>(m_floats);
    }

    // The cut vertex on the edge from pair corner a to lone corner c, made once and
    // shared by both halves.
    void Cut(uint32_t a, uint32_t c, Half& pair, Half& lone, uint32_t& pairIndex, uint32_t& loneIndex)
    {
        const auto key = std::make_pair(std::min(a, c), std::max(a, c));
        const auto found = pair.cuts.find(key);
        if (found != pair.cuts.end())
        {
            pairIndex = found->second;
            loneIndex = lone.cuts.at(key);
            return;
        }
        const float* va = Vertex(a);
        const float* vc = Vertex(c);
        const glm::vec3 A = PositionOf(va);
        const glm::vec3 C = PositionOf(vc);
        const glm::vec3 n = m_plane.normal;
        const glm::vec3 toPlane = m_plane.point - A;
        const glm::vec3 along = C - A;
        const float t =
            (toPlane.x * n.x + toPlane.y * n.y + toPlane.z * n.z) / (along.x * n.x + along.y * n.y + along.z * n.z);
        std::vector<float> x(va, va + m_floats);
        const glm::vec3 p = A + t * along;
        x[0] = p.x;
        x[1] = p.y;
        x[2] = p.z;
        // The bit patterns stay as the pair corner has them (copied with the rest);
        // only the float attributes behind them are blended.
        for (int k = m_firstInterpolated; k < m_floats; ++k)
            x[k] = va[k] + (vc[k] - va[k]) * t;
        pairIndex = Append(pair, x, p);
        loneIndex = Append(lone, x, p);
        pair.cuts.emplace(key, pairIndex);
        lone.cuts.emplace(key, loneIndex);
    }

    // Cuts one straddling triangle, corners ordered so that c is alone on its side.
    void SplitTriangle(uint32_t a, uint32_t b, uint32_t c, Half& pair, Half& lone)
    {
        uint32_t acPair = 0, acLone = 0, bcPair = 0, bcLone = 0;
        Cut(a, c, pair, lone, acPair, acLone);
        pair.indices.insert(pair.indices.end(), {pair.oldToNew[a], pair.oldToNew[b], acPair});
        Cut(b, c, pair, lone, bcPair, bcLone);
        pair.indices.insert(pair.indices.end(), {acPair, pair.oldToNew[b], bcPair});
        lone.indices.insert(lone.indices.end(), {acLone, bcLone, lone.oldToNew[c]});
    }

private:
    static uint32_t Append(Half& half, const std::vector<float>& vertex, const glm::vec3& p)
    {
        half.vertices.insert(half.vertices.end(), vertex.begin(), vertex.end());
        // Unlike the source corners' boxes alone, the half's box holds its cut rim too,
        // so picking and mask regions do not clip the half.
        half.box.Add(p);
        return half.count++;
    }

    const SurfaceMesh& m_source;
    const SplitPlane& m_plane;
    const int m_floats;
    const int m_firstInterpolated;
};

void StoreHalf(SurfaceMesh& mesh, Half& half, int floatsPerVertex)
{
    mesh.SetBoundingBox(half.box.min, half.box.max);
    mesh.SetVertices(std::move(half.vertices), floatsPerVertex);
    if (half.count <= static_cast<uint32_t>(SurfaceMesh::kMaxShortIndexVertices))
        mesh.SetIndices16(std::vector<uint16_t>(half.indices.begin(), half.indices.end()));
    else
        mesh.SetIndices32(std::move(half.indices));
}

// Reads index i of the mesh's CPU array, whichever its width.
uint32_t IndexAt(const SurfaceMesh& mesh, bool shortIndices, size_t i)
{
    return shortIndices ? mesh.GetIndices16()[i] : mesh.GetIndices32()[i];
}

bool HoldsIndices(const SurfaceMesh& mesh, bool shortIndices)
{
    const size_t count = static_cast<size_t>(std::max(mesh.GetIndexCount(), 0));
    return shortIndices ? mesh.GetIndices16().size() >= count : mesh.GetIndices32().size() >= count;
}

bool HoldsVertices(const SurfaceMesh& mesh)
{
    return mesh.GetVertexCount() >= 0 && mesh.GetFloatsPerVertex() >= 4 &&
           mesh.GetVertices().size() >=
               static_cast<size_t>(mesh.GetVertexCount()) * static_cast<size_t>(mesh.GetFloatsPerVertex());
}

bool IndicesInside(const SurfaceMesh& mesh, bool shortIndices)
{
    const size_t count = static_cast<size_t>(std::max(mesh.GetIndexCount(), 0));
    const uint32_t vertexCount = static_cast<uint32_t>(mesh.GetVertexCount());
    for (size_t i = 0; i < count; ++i)
        if (IndexAt(mesh, shortIndices, i) >= vertexCount)
            return false;
    return true;
}
// The floats per vertex of the CPU array a merge reads: the mesh's own layout for a
// mesh that kept all of it (a new mesh), four after a positions-only read-back; 0
// when the array is too short for either.
size_t MergeStride(const SurfaceMesh& mesh)
{
    if (mesh.GetVertexCount() < 0 || mesh.GetFloatsPerVertex() < 4)
        return 0;
    const size_t count = static_cast<size_t>(mesh.GetVertexCount());
    const size_t full = static_cast<size_t>(mesh.GetFloatsPerVertex());
    const size_t held = mesh.GetVertices().size();
    if (held == count * full)
        return full;
    return held >= count * 4 ? 4 : 0;
}

// Position and packed normal of every vertex.
void AppendPositionWords(std::vector<float>& out, const SurfaceMesh& mesh, size_t stride)
{
    const float* vertices = mesh.GetVertices().data();
    for (size_t v = 0; v < static_cast<size_t>(mesh.GetVertexCount()); ++v)
        out.insert(out.end(), vertices + v * stride, vertices + v * stride + 4);
}

// The same with every position carried by the matrix and its normal turned with it;
// the box takes the carried positions.
void AppendMovedPositionWords(std::vector<float>& out, const SurfaceMesh& mesh, size_t stride,
                              const glm::mat4& move, Box& box)
{
    const glm::mat3 linear(move);
    const float* vertices = mesh.GetVertices().data();
    for (size_t v = 0; v < static_cast<size_t>(mesh.GetVertexCount()); ++v)
    {
        const float* vertex = vertices + v * stride;
        const glm::vec3 p(move * glm::vec4(vertex[0], vertex[1], vertex[2], 1.0f));
        box.Add(p);
        out.insert(out.end(), {p.x, p.y, p.z, SurfaceMesh::TurnPackedNormal(vertex[3], linear)});
    }
}
} // namespace

bool UsesCpuShortIndices(const SurfaceMesh& mesh)
{
    if (!mesh.GetIndices16().empty())
        return true;
    if (!mesh.GetIndices32().empty())
        return false;
    return mesh.GetIndexCount() == 0 || mesh.Uses16BitIndices();
}

bool OrderTriangleByLoneVertex(const std::array<bool, 3>& positive, std::array<uint32_t, 3>& corners)
{
    // The lone corner is the one whose side differs from both others.
    int lone = 2;
    if (positive[0] != positive[1] && positive[0] != positive[2])
        lone = 0;
    else if (positive[1] != positive[0] && positive[1] != positive[2])
        lone = 1;
    const bool lonePositive = positive[lone];
    // Rotating by lone + 1 moves the lone corner to the end and keeps the winding.
    std::rotate(corners.begin(), corners.begin() + (lone + 1) % 3, corners.end());
    return lonePositive;
}

bool SplitMesh(const SurfaceMesh& source, SurfaceMesh& positive, SurfaceMesh& negative, const SplitPlane& plane)
{
    const bool shortIndices = UsesCpuShortIndices(source);
    if (!HoldsVertices(source) || !HoldsIndices(source, shortIndices) || !IndicesInside(source, shortIndices))
        return false;
    const int f = source.GetFloatsPerVertex();
    const uint32_t vertexCount = static_cast<uint32_t>(source.GetVertexCount());
    Splitter splitter(source, plane);
    Half halves[2]; // 0 negative, 1 positive
    std::vector<bool> side(vertexCount);
    for (Half& half : halves)
        half.oldToNew.assign(vertexCount, 0u);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const float* vertex = splitter.Vertex(v);
        const glm::vec3 p = PositionOf(vertex);
        side[v] = SignedDistance(p, plane) > 0.0f;
        Half& half = halves[side[v] ? 1 : 0];
        half.oldToNew[v] = half.count++;
        half.box.Add(p);
        half.vertices.insert(half.vertices.end(), vertex, vertex + f);
    }
    const size_t triangles = static_cast<size_t>(source.GetIndexCount()) / 3;
    for (size_t t = 0; t < triangles; ++t)
    {
        std::array<uint32_t, 3> corners{IndexAt(source, shortIndices, 3 * t), IndexAt(source, shortIndices, 3 * t + 1),
                                        IndexAt(source, shortIndices, 3 * t + 2)};
        const std::array<bool, 3> sides{side[corners[0]], side[corners[1]], side[corners[2]]};
        if (sides[0] == sides[1] && sides[1] == sides[2])
        {
            Half& half = halves[sides[0] ? 1 : 0];
            for (const uint32_t corner : corners)
                half.indices.push_back(half.oldToNew[corner]);
            continue;
        }
        const bool lonePositive = OrderTriangleByLoneVertex(sides, corners);
        splitter.SplitTriangle(corners[0], corners[1], corners[2], halves[lonePositive ? 0 : 1],
                               halves[lonePositive ? 1 : 0]);
    }
    StoreHalf(positive, halves[1], f);
    StoreHalf(negative, halves[0], f);
    return true;
}

bool MergeMeshes(SurfaceMesh& result, const SurfaceMesh& first, const SurfaceMesh& second,
                 const glm::mat4& secondToFirst)
{
    const bool firstShort = UsesCpuShortIndices(first);
    const bool secondShort = UsesCpuShortIndices(second);
    const size_t firstStride = MergeStride(first);
    const size_t secondStride = MergeStride(second);
    if (firstStride == 0 || secondStride == 0 || !HoldsIndices(first, firstShort) ||
        !HoldsIndices(second, secondShort) || !IndicesInside(first, firstShort) || !IndicesInside(second, secondShort))
        return false;
    const uint64_t v1 = static_cast<uint64_t>(first.GetVertexCount());
    const uint64_t v2 = static_cast<uint64_t>(second.GetVertexCount());
    const uint64_t i1 = static_cast<uint64_t>(first.GetIndexCount());
    const uint64_t i2 = static_cast<uint64_t>(second.GetIndexCount());
    constexpr uint64_t kMaxCount = 0x7fffffffu;
    if (v1 + v2 > kMaxCount || i1 + i2 > kMaxCount)
        return false;
    const bool resultShort =
        firstShort && secondShort && v1 + v2 <= static_cast<uint64_t>(SurfaceMesh::kMaxShortIndexVertices);
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(i1 + i2));
    for (size_t i = 0; i < i1; ++i)
        indices.push_back(IndexAt(first, firstShort, i));
    for (size_t i = 0; i < i2; ++i)
        indices.push_back(IndexAt(second, secondShort, i) + static_cast<uint32_t>(v1));
    if (resultShort)
        result.SetIndices16(std::vector<uint16_t>(indices.begin(), indices.end()));
    else
        result.SetIndices32(std::move(indices));
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>((v1 + v2) * 4));
    Box box;
    const auto addBox = [&box](const SurfaceMesh& input) {
        const auto inputBox = input.GetBoundingBox();
        box.Add(inputBox.first);
        box.Add(inputBox.second);
    };
    AppendPositionWords(vertices, first, firstStride);
    addBox(first);
    if (secondToFirst == glm::mat4(1.0f))
    {
        AppendPositionWords(vertices, second, secondStride);
        addBox(second);
    }
    else
        AppendMovedPositionWords(vertices, second, secondStride, secondToFirst, box);
    result.SetVertices(std::move(vertices), 4);
    result.SetBoundingBox(box.min, box.max);
    result.BuildCollider(false);
    return true;
}
} // namespace MeshCorrectorGeometry
