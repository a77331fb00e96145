#include "projects/voxelproject/DataSliceRenderer.h"

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace
{
// Texture units of the slice picture and of the render's palette.
constexpr int kPictureUnit = 0;
constexpr int kColormapUnit = 5;

// Map modes of the fragment stage.
constexpr int kPlainMap = 0;
constexpr int kColourMap = 1;
constexpr int kDepthMap = 2;

uint8_t ColourByte(int component)
{
    return static_cast<uint8_t>(component & 0xFF);
}

int Location(const TQ::Shader& shader, const char* name)
{
    return shader.GetUniform(name).location;
}

void SetInt(const TQ::Shader& shader, const char* name, int value)
{
    if (const int at = Location(shader, name); at != -1)
        glUniform1i(at, value);
}

void SetFloat(const TQ::Shader& shader, const char* name, float value)
{
    if (const int at = Location(shader, name); at != -1)
        glUniform1f(at, value);
}

void SetVec4(const TQ::Shader& shader, const char* name, const glm::vec4& value)
{
    if (const int at = Location(shader, name); at != -1)
        glUniform4fv(at, 1, glm::value_ptr(value));
}

void SetMat4(const TQ::Shader& shader, const char* name, const glm::mat4& value)
{
    if (const int at = Location(shader, name); at != -1)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(value));
}

void SetMatrix(const TQ::Shader::UniformInfo& uniform, const glm::mat4& value)
{
    if (uniform.location != -1)
        glUniformMatrix4fv(uniform.location, 1, GL_FALSE, glm::value_ptr(value));
}

void EnableAttribute(const TQ::Shader::UniformInfo& attribute, GLint components, GLenum type, const char* at)
{
    if (attribute.location == -1)
        return;
    const auto location = static_cast<GLuint>(attribute.location);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, type, GL_FALSE,
                          static_cast<GLsizei>(sizeof(DataSliceRenderer::SliceVertex)), at);
}

// The fourth channel's brightness: the float slider of that name, or the one that
// feeds that uniform (the scheme file names it "Brightness  Ch. 4").
const RenderSchemes::Render::Parameter* FourthChannelBrightness(RenderSchemes::Render& render)
{
    static const char* const kName = "u_intensity_alpha";
    if (const RenderSchemes::Render::Parameter* named = render.FindFloatParameter(kName))
        return named;
    for (const RenderSchemes::Render::Parameter& parameter : render.GetFloatVect())
        if (parameter.uniform == kName)
            return &parameter;
    return nullptr;
}

void DisableAttribute(const TQ::Shader::UniformInfo& attribute)
{
    if (attribute.location != -1)
        glDisableVertexAttribArray(static_cast<GLuint>(attribute.location));
}
} // namespace

void DataSliceRenderer::Init()
{
    m_shader = ShaderCache::GetInstance().GetProgram("Slice.fs", "GlowGeometry.vs", "GeometryPlane.gs");
}

void DataSliceRenderer::AddSlice(const glm::vec3& position, float value, const glm::ivec4& colour)
{
    SliceVertex vertex;
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
    vertex.size = value;
    vertex.r = ColourByte(colour.r);
    vertex.g = ColourByte(colour.g);
    vertex.b = ColourByte(colour.b);
    vertex.a = ColourByte(colour.a);
    m_vertices.push_back(vertex);
}

void DataSliceRenderer::SetSource(const std::shared_ptr<TQ::Texture>& texture)
{
    m_source = texture;
}

void DataSliceRenderer::CommitSlices()
{
    const int count = static_cast<int>(m_vertices.size());
    // Whole planes only: corners left over by a producer that committed early have
    // no plane, and must not pair up with the next producer's corners.
    const int whole = m_committedCount + (count - m_committedCount) / 3 * 3;
    for (int i = m_committedCount; i < whole; ++i)
        m_batches.push_back({i, m_source});
    m_committedCount = count;
}

void DataSliceRenderer::Reset()
{
    m_vertices.clear();
    m_batches.clear();
    m_committedCount = 0;
}

void DataSliceRenderer::OnNonUIRender(const TQ::Camera* camera, VoxelProject* project)
{
    Draw(camera, glm::mat4(1.0f), project);
}

void DataSliceRenderer::SetRenderUniforms(VoxelProject* project)
{
    const TQ::Shader& shader = *m_shader;
    SetInt(shader, "u_texture", kPictureUnit);
    SetInt(shader, "u_colormap", kColormapUnit);
    SetInt(shader, "u_mapMode", kPlainMap);
    SetInt(shader, "u_gradMode", 0);
    SetInt(shader, "u_rgbaMode", 0);
    SetMat4(shader, "u_colorMatrix", glm::mat4(1.0f));

    RenderSchemes* schemes = project ? project->GetRenderSchemes() : nullptr;
    if (!schemes || schemes->GetRenderCount() == 0)
        return;
    RenderSchemes::Render& render = schemes->GetRender(schemes->GetCurrentRenderID());
    if (render.IsOptionEnabled("COLORMAP"))
    {
        SetInt(shader, "u_mapMode", kColourMap);
        // The palette goes on its unit here: the volume, which binds it too, is
        // drawn after the slices.
        schemes->ApplyCurrentPalette();
        glActiveTexture(GL_TEXTURE0);
    }
    else if (render.IsOptionEnabled("ZMAP"))
        SetInt(shader, "u_mapMode", kDepthMap);
    else
        SetMat4(shader, "u_colorMatrix", project->GetOctree().GetColorMatrix());
    if (render.IsOptionEnabled("GRAD"))
        SetInt(shader, "u_gradMode", 1);
    if (render.IsOptionEnabled("COLORRGB"))
    {
        SetInt(shader, "u_rgbaMode", 1);
        // A missing slider leaves its channels as they are.
        const RenderSchemes::Render::Vec3Parameter* rgb = render.FindVec3Parameter("Brightness");
        const RenderSchemes::Render::Parameter* alpha = FourthChannelBrightness(render);
        SetVec4(shader, "u_intensity_rgba",
                glm::vec4(rgb ? rgb->GetValue() : glm::vec3(1.0f), alpha ? alpha->GetValue() : 1.0f));
    }
    if (const RenderSchemes::Render::Parameter* brightness = render.FindFloatParameter("Brightness"))
        SetFloat(shader, "u_intensity", brightness->GetValue());
}

void DataSliceRenderer::Draw(const TQ::Camera* camera, const glm::mat4& model, VoxelProject* project)
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    // The corners and their indices come from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);

    if (m_batches.size() >= 3 && camera && m_shader && m_shader->GetProgramID() != TQ::Shader::kNoProgram)
    {
        TQ::Shader& shader = *m_shader;
        shader.Use();
        const glm::mat4 worldView = camera->GetView() * model;
        SetMatrix(shader.u_WV, worldView);
        SetMatrix(shader.u_P, camera->GetProjection());
        // The plane's geometry stage takes the whole transform at once.
        SetMatrix(shader.u_WVP, camera->GetProjection() * worldView);
        if (shader.u_texture.location != -1)
            SetRenderUniforms(project);

        const char* base = reinterpret_cast<const char*>(m_vertices.data());
        EnableAttribute(shader.a_pos, 3, GL_FLOAT, base);
        EnableAttribute(shader.a_weight, 1, GL_FLOAT, base + offsetof(SliceVertex, size));
        EnableAttribute(shader.a_color, 4, GL_UNSIGNED_BYTE, base + offsetof(SliceVertex, r));
        const size_t vertexCount = m_vertices.size();
        // Whole planes only: a last group of fewer than three corners has no plane.
        for (size_t k = 0; k + 2 < m_batches.size(); k += 3)
        {
            const std::shared_ptr<TQ::Texture>& source = m_batches[k].source;
            if (!source || source->GetName() == TQ::Texture::kNoName)
                continue;
            const uint32_t corners[3] = {static_cast<uint32_t>(m_batches[k].vertex),
                                         static_cast<uint32_t>(m_batches[k + 1].vertex),
                                         static_cast<uint32_t>(m_batches[k + 2].vertex)};
            if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
                continue;
            source->Bind(kPictureUnit);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, corners);
            FrameStatistics::GetInstance().AddDrawCall();
            FrameStatistics::GetInstance().AddTriangles(2);
        }
        DisableAttribute(shader.a_pos);
        DisableAttribute(shader.a_weight);
        DisableAttribute(shader.a_color);
    }
    glEnable(GL_CULL_FACE);
}
