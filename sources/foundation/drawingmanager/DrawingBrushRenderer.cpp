#include "foundation/drawingmanager/DrawingBrushRenderer.h"

#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace
{
void SetUniform(const TQ::Shader& program, const char* name, const glm::vec3& v)
{
    if (const int at = program.GetUniform(name).location; at >= 0)
        glUniform3fv(at, 1, glm::value_ptr(v));
}

void SetUniform(const TQ::Shader& program, const char* name, const glm::vec4& v)
{
    if (const int at = program.GetUniform(name).location; at >= 0)
        glUniform4fv(at, 1, glm::value_ptr(v));
}

void SetUniform(const TQ::Shader& program, const char* name, int v)
{
    if (const int at = program.GetUniform(name).location; at >= 0)
        glUniform1i(at, v);
}

void SetMatrix(const TQ::Shader::UniformInfo& uniform, const glm::mat4& m)
{
    if (uniform.location >= 0)
        glUniformMatrix4fv(uniform.location, 1, GL_FALSE, glm::value_ptr(m));
}

void EnableAttribute(const TQ::Shader::UniformInfo& attribute, int size, GLenum type, const char* at)
{
    if (attribute.location < 0)
        return;
    glEnableVertexAttribArray(GLuint(attribute.location));
    glVertexAttribPointer(GLuint(attribute.location), size, type, GL_FALSE, sizeof(DrawingManager::BrushVertex), at);
}

void DisableAttribute(const TQ::Shader::UniformInfo& attribute)
{
    if (attribute.location >= 0)
        glDisableVertexAttribArray(GLuint(attribute.location));
}
} // namespace

DrawingBrushRenderer::DrawingBrushRenderer() = default;
DrawingBrushRenderer::~DrawingBrushRenderer() = default;

std::shared_ptr<TQ::Texture> DrawingBrushRenderer::GetPaletteTexture(int index)
{
    index = std::clamp(index, 0, DrawingManager::kPaletteSize - 1);
    std::shared_ptr<TQ::Texture>& texture = m_textures[size_t(index)];
    if (!texture)
    {
        const glm::ivec3 colour = DrawingManager::PaletteColor(index);
        const uint8_t pixel[4] = {uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b), 255};
        texture = TQ::Texture::Create();
        texture->Bind(0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        texture->SetSize(1, 1);
        texture->Unbind();
    }
    return texture;
}

void DrawingBrushRenderer::Draw(const TQ::Camera& camera, const std::vector<DrawingManager::Batch>& batches, int count)
{
    TQ::Shader* program = ShaderCache::GetInstance().GetProgram("FlatLitBrush.fs", "FlatLitBrush.vs", "FlatLitBrush.gs");
    if (!program || program->GetProgramID() == TQ::Shader::kNoProgram)
        return;
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    // The vertices come straight from memory.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDepthFunc(GL_LEQUAL);

    const glm::mat4 model(1.0f);
    const glm::mat4& view = camera.GetView();
    const glm::mat4& projection = camera.GetProjection();
    const size_t drawn = std::min(size_t(std::max(count, 0)), batches.size());
    for (size_t i = 0; i < drawn; ++i)
    {
        const DrawingManager::Batch& batch = batches[i];
        if (batch.indices.size() < 2 || batch.indices.size() > batch.vertices.size())
            continue;
        program->Use();
        SetMatrix(program->u_WV, view * model);
        SetMatrix(program->u_WVP, projection * view * model);
        SetMatrix(program->u_VP, projection * view);
        SetMatrix(program->u_P, projection);
        SetUniform(*program, "u_sunDirection", glm::vec3(1.0f, 0.0f, 1.0f));
        SetUniform(*program, "u_sunLuminance", glm::vec3(0.5f));
        SetUniform(*program, "u_skyLuminance", glm::vec3(0.8f));
        SetUniform(*program, "u_eyePosition", camera.GetTransform()[3]);
        SetUniform(*program, "u_brushMode", batch.brushType);
        SetUniform(*program, "u_smoothing", 8);
        SetUniform(*program, "u_lastPoint", int(batch.vertices.size()) - 4);

        const char* base = reinterpret_cast<const char*>(batch.vertices.data());
        EnableAttribute(program->a_pos, 3, GL_FLOAT, base + offsetof(DrawingManager::BrushVertex, position));
        EnableAttribute(program->a_weight, 1, GL_FLOAT, base + offsetof(DrawingManager::BrushVertex, size));
        EnableAttribute(program->a_normal, 3, GL_FLOAT, base + offsetof(DrawingManager::BrushVertex, orientation));
        EnableAttribute(program->a_color, 4, GL_UNSIGNED_BYTE, base + offsetof(DrawingManager::BrushVertex, color));
        glDrawElements(GL_LINE_STRIP_ADJACENCY, GLsizei(batch.indices.size()), GL_UNSIGNED_INT, batch.indices.data());
        DisableAttribute(program->a_pos);
        DisableAttribute(program->a_weight);
        DisableAttribute(program->a_normal);
        DisableAttribute(program->a_color);
        FrameStatistics::GetInstance().AddDrawCall();
        FrameStatistics::GetInstance().AddTriangles(int32_t(batch.indices.size() / 2));
    }
    glEnable(GL_CULL_FACE);
}
