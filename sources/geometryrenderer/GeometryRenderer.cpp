#include "geometryrenderer/GeometryRenderer.h"

#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cstddef>

namespace
{
uint8_t LowByte(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

GeometryVertex MakeVertex(const glm::vec3& position, float size, const glm::ivec4& rgba)
{
    GeometryVertex v;
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.size = size;
    v.r = LowByte(rgba.r);
    v.g = LowByte(rgba.g);
    v.b = LowByte(rgba.b);
    v.a = LowByte(rgba.a);
    return v;
}

// Binds the program unless it is already current, then the common matrices.
void UseProgram(TQ::Shader* program, const glm::mat4& wvp, const glm::mat4& wv, const glm::mat4& p)
{
    if (TQ::Shader::s_currentProgram != program->GetProgramID())
        program->Use();
    if (program->u_WVP.location >= 0)
        glUniformMatrix4fv(program->u_WVP.location, 1, GL_FALSE, glm::value_ptr(wvp));
    if (program->u_WV.location >= 0)
        glUniformMatrix4fv(program->u_WV.location, 1, GL_FALSE, glm::value_ptr(wv));
    if (program->u_P.location >= 0)
        glUniformMatrix4fv(program->u_P.location, 1, GL_FALSE, glm::value_ptr(p));
}

int Location(const TQ::Shader* program, const char* name)
{
    return program->GetUniform(name).location;
}

void SetVec3(const TQ::Shader* program, const char* name, const glm::vec3& v)
{
    const int at = Location(program, name);
    if (at >= 0)
        glUniform3fv(at, 1, glm::value_ptr(v));
}

void SetMat4(const TQ::Shader* program, const char* name, const glm::mat4& m)
{
    const int at = Location(program, name);
    if (at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
}

void SetInt(const TQ::Shader* program, const char* name, int v)
{
    const int at = Location(program, name);
    if (at >= 0)
        glUniform1i(at, v);
}

void SetFloat(const TQ::Shader* program, const char* name, float v)
{
    const int at = Location(program, name);
    if (at >= 0)
        glUniform1f(at, v);
}

void EnableVertexAttributes(const TQ::Shader* program, const std::vector<GeometryVertex>& vertices)
{
    const char* base = reinterpret_cast<const char*>(vertices.data());
    const GLsizei stride = sizeof(GeometryVertex);
    if (program->a_pos.location >= 0)
    {
        glEnableVertexAttribArray(program->a_pos.location);
        glVertexAttribPointer(program->a_pos.location, 3, GL_FLOAT, GL_FALSE, stride, base);
    }
    if (program->a_weight.location >= 0)
    {
        glEnableVertexAttribArray(program->a_weight.location);
        glVertexAttribPointer(program->a_weight.location, 1, GL_FLOAT, GL_FALSE, stride, base + 12);
    }
    if (program->a_color.location >= 0)
    {
        glEnableVertexAttribArray(program->a_color.location);
        glVertexAttribPointer(program->a_color.location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, base + 16);
    }
}

void DisableAttributes(const TQ::Shader* program)
{
    for (const TQ::Shader::UniformInfo* a : {&program->a_pos, &program->a_weight, &program->a_color,
                                            &program->a_tangent, &program->a_binormal, &program->a_normal})
        if (a->location >= 0)
            glDisableVertexAttribArray(a->location);
}

int32_t IgnoreDepth(const TexturedItem&)
{
    return 0;
}

int32_t IgnoreDepth(const AlphaTexturedItem& item)
{
    return item.ignoreDepth;
}

void DrawIndices(GLenum mode, const uint32_t* first, size_t count, int32_t primitives)
{
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, first);
    FrameStatistics::GetInstance().AddDrawCall();
    FrameStatistics::GetInstance().AddTriangles(primitives);
}

void ClampTextureToEdge()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}
} // namespace

GeometryRenderer::GeometryRenderer(int clipPlaneCapacity)
    : m_clipPlanes(static_cast<size_t>(std::max(clipPlaneCapacity, 0)), glm::vec4(0.0f))
{
}

GeometryRenderer::~GeometryRenderer() = default;

void GeometryRenderer::Init()
{
    ShaderCache& cache = ShaderCache::GetInstance();
    m_pointProgram = cache.GetProgram("GlowGeometryPoint.fs", "GlowGeometry.vs", "GlowGeometryPoint.gs");
    m_lineProgram = cache.GetProgram("GlowGeometryLine.fs", "GlowGeometry.vs", "GlowGeometryLine.gs");
    m_cylinderProgram = cache.GetProgram("GlowGeometryCylinder.fs", "GlowGeometry.vs", "GlowGeometryCylinder.gs");
    m_billboardProgram =
        cache.GetProgram("GlowGeometryBillboard.fs", "GlowGeometry.vs", "GlowGeometryBillboard.gs");
    m_sphereProgram = cache.GetProgram("SWCSphere.fs", "SWCVertexCommon.vs", "SWCSphere.gs");
    m_swcCylinderProgram = cache.GetProgram("SWCCylinder.fs", "SWCVertexCommon.vs", "SWCCylinder.gs");
    m_planeProgram = cache.GetProgram("GlowGeometryBillboard.fs", "GlowGeometry.vs", "GeometryPlane.gs");
    m_alphaPlaneProgram = cache.GetProgram("GlowGeometryBillboardAlpha.fs", "GlowGeometry.vs", "GeometryPlane.gs");
    m_boxProgram = cache.GetProgram("Box.fs", "BoxVertexCommon.vs", "Box.gs");
}

void GeometryRenderer::AddVertex(const glm::vec3& position, float size, const glm::ivec4& rgba)
{
    m_vertices.push_back(MakeVertex(position, size, rgba));
}

void GeometryRenderer::AddOpaqueVertex(const glm::vec3& position, float size, const glm::ivec3& rgb)
{
    m_vertices.push_back(MakeVertex(position, size, glm::ivec4(rgb, 255)));
}

void GeometryRenderer::AppendRun(std::vector<uint32_t>& single)
{
    const int32_t n = static_cast<int32_t>(m_vertices.size());
    for (int32_t i = m_committedVertexCount; i < n; ++i)
        single.push_back(static_cast<uint32_t>(i));
    m_committedVertexCount = n;
}

void GeometryRenderer::AppendPairs(std::vector<uint32_t>& pairs)
{
    const int32_t n = static_cast<int32_t>(m_vertices.size());
    for (int32_t i = m_committedVertexCount + 1; i < n; ++i)
    {
        pairs.push_back(static_cast<uint32_t>(i - 1));
        pairs.push_back(static_cast<uint32_t>(i));
    }
    m_committedVertexCount = n;
}

void GeometryRenderer::AppendStripWithPoints(std::vector<uint32_t>& points, std::vector<uint32_t>& pairs)
{
    const int32_t n = static_cast<int32_t>(m_vertices.size());
    if (m_committedVertexCount < n)
    {
        points.push_back(static_cast<uint32_t>(m_committedVertexCount));
        for (int32_t i = m_committedVertexCount + 1; i < n; ++i)
        {
            pairs.push_back(static_cast<uint32_t>(i - 1));
            pairs.push_back(static_cast<uint32_t>(i));
            points.push_back(static_cast<uint32_t>(i));
        }
    }
    m_committedVertexCount = n;
}

void GeometryRenderer::CommitPoints() { AppendRun(m_pointIndices); }
void GeometryRenderer::CommitSpheres() { AppendRun(m_sphereIndices); }
void GeometryRenderer::CommitLines() { AppendPairs(m_lineIndices); }
void GeometryRenderer::CommitCylinders() { AppendPairs(m_cylinderIndices); }
void GeometryRenderer::CommitSWCCylinders() { AppendPairs(m_swcCylinderIndices); }
void GeometryRenderer::CommitLinesWithPoints() { AppendStripWithPoints(m_pointIndices, m_lineIndices); }
void GeometryRenderer::CommitSWCSegments() { AppendStripWithPoints(m_sphereIndices, m_swcCylinderIndices); }

void GeometryRenderer::SetTexture(const std::shared_ptr<TQ::Texture>& texture, const glm::ivec2& a,
                                  const glm::ivec2& b)
{
    m_currentTexture = texture;
    m_textureTransform[0] = a.x;
    m_textureTransform[1] = a.y;
    m_textureTransform[2] = b.x;
    m_textureTransform[3] = b.y;
}

TexturedItem GeometryRenderer::MakeItem(int32_t vertex) const
{
    TexturedItem item;
    item.textureTransform = glm::vec4(static_cast<float>(m_textureTransform[0]),
                                      static_cast<float>(m_textureTransform[1]),
                                      static_cast<float>(m_textureTransform[2]),
                                      static_cast<float>(m_textureTransform[3]));
    item.texture = m_currentTexture;
    item.vertex = vertex;
    return item;
}

void GeometryRenderer::CommitBillboards()
{
    const int32_t n = static_cast<int32_t>(m_vertices.size());
    for (int32_t i = m_committedVertexCount; i < n; ++i)
        m_billboards.push_back(MakeItem(i));
    m_committedVertexCount = n;
}

void GeometryRenderer::CommitPlanes()
{
    const int32_t n = static_cast<int32_t>(m_vertices.size());
    for (int32_t i = m_committedVertexCount; i < n; ++i)
        m_planes.push_back(MakeItem(i));
    m_committedVertexCount = n;
}

void GeometryRenderer::CommitAlphaPlanes(bool ignoreDepth)
{
    const int32_t n = static_cast<int32_t>(m_vertices.size());
    for (int32_t i = m_committedVertexCount; i < n; ++i)
    {
        const TexturedItem item = MakeItem(i);
        m_alphaPlanes.push_back({ignoreDepth ? 1 : 0, item.textureTransform, item.texture, item.vertex});
    }
    m_committedVertexCount = n;
}

void GeometryRenderer::AddBox(const glm::mat4& placement, const glm::ivec3& rgb)
{
    AddBoxWithAlpha(placement, glm::ivec4(rgb, 255));
}

void GeometryRenderer::AddBoxWithAlpha(const glm::mat4& placement, const glm::ivec4& rgba)
{
    GeometryBox box;
    std::copy(glm::value_ptr(placement), glm::value_ptr(placement) + 16, box.placement);
    box.r = LowByte(rgba.r);
    box.g = LowByte(rgba.g);
    box.b = LowByte(rgba.b);
    box.a = LowByte(rgba.a);
    m_boxes.push_back(box);
}

void GeometryRenderer::CommitBoxes()
{
    const int32_t n = static_cast<int32_t>(m_boxes.size());
    for (int32_t i = m_committedBoxCount; i < n; ++i)
        m_boxIndices.push_back(static_cast<uint32_t>(i));
    m_committedBoxCount = n;
}

void GeometryRenderer::SetClipPlanes(const std::vector<glm::vec4>& planes, int count)
{
    // A count beyond the capacity or the list would make the shaders and the copy
    // read past the planes that exist.
    int limit = static_cast<int>(m_clipPlanes.size());
    if (!planes.empty())
        limit = std::min(limit, static_cast<int>(planes.size()));
    count = std::clamp(count, 0, limit);
    m_clipPlaneCount = count;
    if (!planes.empty())
        std::copy(planes.begin(), planes.begin() + count, m_clipPlanes.begin());
}

void GeometryRenderer::MarkPersistent()
{
    m_persistentSphereCount = static_cast<int32_t>(m_sphereIndices.size());
    m_persistentSWCCylinderCount = static_cast<int32_t>(m_swcCylinderIndices.size());
}

void GeometryRenderer::Clear(bool keepPersistent)
{
    m_pointIndices.clear();
    m_lineIndices.clear();
    m_cylinderIndices.clear();
    m_billboards.clear();
    m_planes.clear();
    m_alphaPlanes.clear();
    m_boxIndices.clear();
    m_boxes.clear();
    m_committedBoxCount = 0;
    if (keepPersistent)
    {
        const int32_t kept = m_persistentSphereCount + m_persistentSWCCylinderCount;
        m_committedVertexCount = kept;
        m_vertices.resize(static_cast<size_t>(kept));
        m_swcCylinderIndices.resize(std::min(m_swcCylinderIndices.size(), size_t(m_persistentSWCCylinderCount)));
        m_sphereIndices.resize(std::min(m_sphereIndices.size(), size_t(m_persistentSphereCount)));
    }
    else
    {
        m_vertices.clear();
        m_sphereIndices.clear();
        m_swcCylinderIndices.clear();
        m_committedVertexCount = 0;
    }
}

GeometryRenderer::QueueMark GeometryRenderer::GetQueueMark() const
{
    QueueMark mark;
    mark.vertices = m_vertices.size();
    mark.boxes = m_boxes.size();
    mark.points = m_pointIndices.size();
    mark.lines = m_lineIndices.size();
    mark.cylinders = m_cylinderIndices.size();
    mark.spheres = m_sphereIndices.size();
    mark.swcCylinders = m_swcCylinderIndices.size();
    mark.boxIndices = m_boxIndices.size();
    mark.billboards = m_billboards.size();
    mark.planes = m_planes.size();
    mark.alphaPlanes = m_alphaPlanes.size();
    mark.committedVertices = m_committedVertexCount;
    mark.committedBoxes = m_committedBoxCount;
    return mark;
}

void GeometryRenderer::RewindTo(const QueueMark& mark)
{
    // Only ever shortens: after a Clear the lists are already shorter than the mark.
    const auto shorten = [](auto& list, size_t size) { list.resize(std::min(list.size(), size)); };
    shorten(m_vertices, mark.vertices);
    shorten(m_boxes, mark.boxes);
    shorten(m_pointIndices, mark.points);
    shorten(m_lineIndices, mark.lines);
    shorten(m_cylinderIndices, mark.cylinders);
    shorten(m_sphereIndices, mark.spheres);
    shorten(m_swcCylinderIndices, mark.swcCylinders);
    shorten(m_boxIndices, mark.boxIndices);
    shorten(m_billboards, mark.billboards);
    shorten(m_planes, mark.planes);
    shorten(m_alphaPlanes, mark.alphaPlanes);
    m_committedVertexCount = std::min(m_committedVertexCount, mark.committedVertices);
    m_committedBoxCount = std::min(m_committedBoxCount, mark.committedBoxes);
    m_persistentSphereCount = std::min(m_persistentSphereCount, static_cast<int32_t>(m_sphereIndices.size()));
    m_persistentSWCCylinderCount =
        std::min(m_persistentSWCCylinderCount, static_cast<int32_t>(m_swcCylinderIndices.size()));
}

void GeometryRenderer::DrawInRoom(const TQ::Camera* camera)
{
    Draw(camera, glm::mat4(1.0f));
}

void GeometryRenderer::Draw(const TQ::Camera* camera, const glm::mat4& model)
{
    if (camera == nullptr || m_pointProgram == nullptr)
        return;
    const glm::mat4 v = camera->GetView();
    const glm::mat4 p = camera->GetProjection();
    const glm::mat4 wv = v * model;
    const glm::mat4 wvp = p * wv;
    const glm::mat4 iwv = glm::inverse(wv);

    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    const auto shadedUniforms = [&](const TQ::Shader* program) {
        SetMat4(program, "u_IWV", iwv);
        SetVec3(program, "u_sunDirection", glm::vec3(1.0f, 0.0f, 1.0f));
        SetVec3(program, "u_sunLuminance", glm::vec3(0.7f));
        SetVec3(program, "u_skyLuminance", glm::vec3(0.3f));
        SetVec3(program, "u_sunDirectionWV", glm::vec3(v * glm::vec4(1.0f, 0.0f, 1.0f, 0.0f)));
        SetVec3(program, "u_skyDirectionWV", glm::vec3(v * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));
        // Shaded spheres and skeleton cylinders are sized in room units: their callers already
        // multiply in the placement's scale, so only the view's scale applies.
        SetFloat(program, "u_sizeScale", glm::length(glm::vec3(v[0])));
        SetFloat(program, "u_swcAlpha", m_swcAlpha);
        SetInt(program, "u_planeCount", m_clipPlaneCount);
        const int at = Location(program, "u_planeList[0]");
        if (at >= 0 && !m_clipPlanes.empty())
            glUniform4fv(at, static_cast<GLsizei>(m_clipPlanes.size()), glm::value_ptr(m_clipPlanes[0]));
    };
    const auto indexPass = [&](TQ::Shader* program, GLenum mode, const std::vector<uint32_t>& indices,
                               size_t minimum, int32_t primitives, bool shaded) {
        if (indices.size() < minimum)
            return;
        UseProgram(program, wvp, wv, p);
        if (shaded)
            shadedUniforms(program);
        EnableVertexAttributes(program, m_vertices);
        DrawIndices(mode, indices.data(), indices.size(), primitives);
        DisableAttributes(program);
    };

    indexPass(m_sphereProgram, GL_POINTS, m_sphereIndices, 1, static_cast<int32_t>(m_sphereIndices.size()), true);
    glDisable(GL_CULL_FACE);
    indexPass(m_swcCylinderProgram, GL_LINES, m_swcCylinderIndices, 2,
              static_cast<int32_t>(m_swcCylinderIndices.size() / 2), true);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    indexPass(m_lineProgram, GL_LINES, m_lineIndices, 2, static_cast<int32_t>(m_lineIndices.size() / 2), false);
    indexPass(m_pointProgram, GL_POINTS, m_pointIndices, 1, static_cast<int32_t>(m_pointIndices.size()), false);
    indexPass(m_cylinderProgram, GL_LINES, m_cylinderIndices, 2,
              static_cast<int32_t>(m_cylinderIndices.size() / 2), false);

    if (!m_billboards.empty())
    {
        TQ::Shader* program = m_billboardProgram;
        UseProgram(program, wvp, wv, p);
        SetInt(program, "u_texture", 0);
        EnableVertexAttributes(program, m_vertices);
        for (const TexturedItem& item : m_billboards)
        {
            if (program->u_textureTransform.location >= 0)
                glUniform4fv(program->u_textureTransform.location, 1, glm::value_ptr(item.textureTransform));
            if (item.texture)
            {
                item.texture->Bind(0);
                ClampTextureToEdge();
            }
            const uint32_t index = static_cast<uint32_t>(item.vertex);
            DrawIndices(GL_POINTS, &index, 1, 2);
        }
        DisableAttributes(program);
    }

    // Planes come in triples; an incomplete trailing triple is not drawn.
    const auto planePass = [&](TQ::Shader* program, const auto& items, bool alpha) {
        if (items.size() < 3)
            return;
        UseProgram(program, wvp, wv, p);
        SetInt(program, "u_texture", 0);
        EnableVertexAttributes(program, m_vertices);
        for (size_t i = 0; i + 3 <= items.size(); i += 3)
        {
            const auto& first = items[i];
            if (program->u_textureTransform.location >= 0)
                glUniform4fv(program->u_textureTransform.location, 1, glm::value_ptr(first.textureTransform));
            if (alpha)
                SetInt(program, "u_ignoreDepth", IgnoreDepth(first));
            if (first.texture)
            {
                first.texture->Bind(0);
                ClampTextureToEdge();
            }
            const uint32_t indices[3] = {static_cast<uint32_t>(items[i].vertex),
                                         static_cast<uint32_t>(items[i + 1].vertex),
                                         static_cast<uint32_t>(items[i + 2].vertex)};
            DrawIndices(GL_TRIANGLES, indices, 3, 2);
        }
        DisableAttributes(program);
    };
    planePass(m_planeProgram, m_planes, false);
    planePass(m_alphaPlaneProgram, m_alphaPlanes, true);

    if (!m_boxIndices.empty())
    {
        TQ::Shader* program = m_boxProgram;
        if (TQ::Shader::s_currentProgram != program->GetProgramID())
            program->Use();
        SetMat4(program, "u_W", model);
        SetMat4(program, "u_WV", wv);
        SetMat4(program, "u_P", p);
        SetMat4(program, "u_IWV", iwv);
        SetVec3(program, "u_sunDirection", glm::vec3(0.70710677f, 0.0f, 0.70710677f));
        SetVec3(program, "u_sunLuminance", glm::vec3(0.7f));
        SetVec3(program, "u_skyLuminance", glm::vec3(0.7f));
        const char* base = reinterpret_cast<const char*>(m_boxes.data());
        const GLsizei stride = sizeof(GeometryBox);
        const TQ::Shader::UniformInfo* columns[4] = {&program->a_tangent, &program->a_binormal, &program->a_normal,
                                                     &program->a_pos};
        for (int c = 0; c < 4; ++c)
            if (columns[c]->location >= 0)
            {
                glEnableVertexAttribArray(columns[c]->location);
                glVertexAttribPointer(columns[c]->location, 4, GL_FLOAT, GL_FALSE, stride, base + 16 * c);
            }
        if (program->a_color.location >= 0)
        {
            glEnableVertexAttribArray(program->a_color.location);
            glVertexAttribPointer(program->a_color.location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, base + 64);
        }
        DrawIndices(GL_POINTS, m_boxIndices.data(), m_boxIndices.size(),
                    static_cast<int32_t>(2 * m_boxIndices.size()));
        DisableAttributes(program);
    }
    glEnable(GL_CULL_FACE);
}
