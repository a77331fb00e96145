#include "foundation/meshmanager/SurfaceMesh.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace
{
// Invocations per work group of the paint program.
constexpr uint64_t kPaintGroupSize = 64;
// The bindings the paint program declares.
constexpr GLuint kCounterBinding = 2;
constexpr GLuint kVertexBinding = 3;

// The fourth normal byte of a vertex: its material number, negative while hidden.
int8_t MarkOf(const float* vertex)
{
    int8_t normal[4];
    std::memcpy(normal, &vertex[3], sizeof(normal));
    return normal[3];
}

void SetUnsigned(TQ::Shader& program, const char* name, GLuint value)
{
    const int32_t location = program.GetUniform(name).location;
    if (location != -1)
        glUniform1ui(location, value);
}
} // namespace

uint32_t SurfaceMesh::PaintGroupsPerAxis(int32_t vertexCount)
{
    if (vertexCount <= 0)
        return 0;
    const uint64_t groups = (static_cast<uint64_t>(vertexCount) + kPaintGroupSize - 1) / kPaintGroupSize;
    // The smallest g with g^3 >= groups, exactly: a float cube root of 15,625 may
    // land just above 25 and round up to 26.
    uint64_t g = static_cast<uint64_t>(std::cbrt(static_cast<double>(groups)));
    while (g > 0 && (g - 1) * (g - 1) * (g - 1) >= groups)
        --g;
    while (g * g * g < groups)
        ++g;
    return static_cast<uint32_t>(g);
}

void SurfaceMesh::PaintVertices(TQ::Shader* computeProgram, const glm::vec4& stroke, unsigned counterBuffer, bool reset)
{
    m_paintPending = false;
    if (reset && m_paintedVertexCount == 0)
        return;
    if (!computeProgram || computeProgram->GetProgramID() == TQ::Shader::kNoProgram || m_buffers.vertexBuffer == 0 ||
        counterBuffer == 0)
        return;

    GLuint painted = static_cast<GLuint>(m_paintedVertexCount);
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, counterBuffer);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, kCounterBinding, counterBuffer);
    glBufferData(GL_ATOMIC_COUNTER_BUFFER, sizeof(painted), &painted, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kVertexBinding, m_buffers.vertexBuffer);

    computeProgram->Use();
    SetUnsigned(*computeProgram, "u_vertexCount", static_cast<GLuint>(m_buffers.vertexCount));
    SetUnsigned(*computeProgram, "u_stride", static_cast<GLuint>(m_buffers.stride / 4));
    SetUnsigned(*computeProgram, "u_hide", stroke.w > 0.0f && !reset ? 1u : 0u);
    const int32_t strokeLocation = computeProgram->GetUniform("u_stroke").location;
    if (strokeLocation != -1)
        glUniform4f(strokeLocation, stroke.x, stroke.y, stroke.z, stroke.w);
    SetUnsigned(*computeProgram, "u_reset", reset ? 1u : 0u);

    const GLuint groups = PaintGroupsPerAxis(m_buffers.vertexCount);
    glDispatchCompute(groups, groups, groups);
    // The marks feed the next draw and read-back as well as the counter.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_ATOMIC_COUNTER_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT |
                    GL_BUFFER_UPDATE_BARRIER_BIT);

    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kVertexBinding, 0);
    glGetBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof(painted), &painted);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, kCounterBinding, 0);
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
    m_paintedVertexCount = static_cast<int32_t>(painted);
}

bool SurfaceMesh::RemovePaintedVertices()
{
    const size_t stride = static_cast<size_t>(m_floatsPerVertex);
    const size_t oldCount = static_cast<size_t>(std::max(m_vertexCount, 0));
    // The index array of the GPU's width when the mesh was uploaded.
    const int gpuIndexSize = m_buffers.GetIndexSize();
    int indexSize = CpuIndexSize();
    if (gpuIndexSize == 2 && m_indices16.size() >= static_cast<size_t>(m_indexCount))
        indexSize = 2;
    else if (gpuIndexSize == 4 && m_indices32.size() >= static_cast<size_t>(m_indexCount))
        indexSize = 4;
    if (m_vertices.size() < oldCount * stride || (m_indexCount > 0 && indexSize == 0))
    {
        LogMessage(LogError, "Painted vertices of %s not removed: its geometry is not in memory", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    size_t newCount = 0;
    for (size_t v = 0; v < oldCount; ++v)
        if (MarkOf(&m_vertices[v * stride]) >= 0)
            ++newCount;
    constexpr float kLargest = std::numeric_limits<float>::max();
    glm::vec3 boxMin(kLargest);
    glm::vec3 boxMax(-kLargest);

    std::vector<float> kept(newCount * stride);
    std::unordered_map<uint32_t, uint32_t> renumbered(8);
    size_t next = 0;
    for (size_t v = 0; v < oldCount; ++v)
    {
        const float* vertex = &m_vertices[v * stride];
        if (MarkOf(vertex) < 0)
            continue;
        std::copy(vertex, vertex + stride, kept.begin() + static_cast<std::ptrdiff_t>(next * stride));
        renumbered.emplace(static_cast<uint32_t>(v), static_cast<uint32_t>(next));
        const glm::vec3 position(vertex[0], vertex[1], vertex[2]);
        boxMin = glm::min(boxMin, position);
        boxMax = glm::max(boxMax, position);
        ++next;
    }
    const int32_t maskedCount = static_cast<int32_t>(oldCount - newCount);
    ZVASSERT(maskedCount == m_paintedVertexCount, "Raw buffer size is wrong. %d, %d", maskedCount,
             m_paintedVertexCount);

    std::vector<uint32_t> triangles;
    triangles.reserve(static_cast<size_t>(m_indexCount));
    const auto indexAt = [this, indexSize](size_t i) -> uint32_t {
        return indexSize == 2 ? m_indices16[i] : m_indices32[i];
    };
    for (size_t t = 0; t + 2 < static_cast<size_t>(m_indexCount); t += 3)
    {
        const auto a = renumbered.find(indexAt(t));
        const auto b = renumbered.find(indexAt(t + 1));
        const auto c = renumbered.find(indexAt(t + 2));
        if (a == renumbered.end() || b == renumbered.end() || c == renumbered.end())
            continue;
        triangles.insert(triangles.end(), {a->second, b->second, c->second});
    }

    m_indexCount = static_cast<int32_t>(triangles.size());
    m_vertices = std::move(kept);
    m_indices16 = {};
    m_indices32 = {};
    if (newCount <= static_cast<size_t>(kMaxShortIndexVertices))
        m_indices16.assign(triangles.begin(), triangles.end());
    else
        m_indices32 = std::move(triangles);
    m_paintedVertexCount = 0;
    m_vertexCount = static_cast<int32_t>(newCount);
    SetBoundingBox(boxMin, boxMax);
    return true;
}
