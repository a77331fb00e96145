#include "tqframework/tqscene/RenderProxy.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/MeshBuffers.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
void SetFloat(const TQ::Shader::UniformInfo& info, float value)
{
    if (info.location != -1)
        glUniform1f(info.location, value);
}

void SetInt(const TQ::Shader::UniformInfo& info, int value)
{
    if (info.location != -1)
        glUniform1i(info.location, value);
}

void SetVec3(const TQ::Shader::UniformInfo& info, const glm::vec3& value)
{
    if (info.location != -1)
        glUniform3fv(info.location, 1, glm::value_ptr(value));
}

void SetVec2(const TQ::Shader::UniformInfo& info, const glm::vec2& value)
{
    if (info.location != -1)
        glUniform2fv(info.location, 1, glm::value_ptr(value));
}

void SetMat4(const TQ::Shader::UniformInfo& info, const glm::mat4& value)
{
    if (info.location != -1)
        glUniformMatrix4fv(info.location, 1, GL_FALSE, glm::value_ptr(value));
}
} // namespace

glm::vec4 RenderProxy::Linearise(const glm::vec4& srgb)
{
    return {std::pow(srgb.r, 2.2f), std::pow(srgb.g, 2.2f), std::pow(srgb.b, 2.2f), srgb.a};
}

void RenderProxy::SetMaterialInstance(TQ::MaterialInstancePtr instance)
{
    m_materialInstance = std::move(instance);
    if (!m_materialInstance || !m_materialInstance->GetShader())
        return;
    const TQ::Shader* shader = m_materialInstance->GetShader();
    m_sunDirection = shader->GetUniform("u_sunDirection");
    m_sunLuminance = shader->GetUniform("u_sunLuminance");
    m_skyLuminance = shader->GetUniform("u_skyLuminance");
}

glm::vec4 RenderProxy::SetColor(const glm::vec4& srgb)
{
    m_colors.assign(1, Linearise(srgb));
    return m_colors.front();
}

void RenderProxy::AddColor(const glm::vec4& srgb)
{
    m_colors.push_back(Linearise(srgb));
}

glm::vec4 RenderProxy::GetColor() const
{
    return m_colors.empty() ? glm::vec4(0.0f) : m_colors.front();
}

void RenderProxy::SetWorldMatrix(const glm::mat4& world)
{
    m_worldMatrices.assign(1, world);
}

void RenderProxy::SetWorldMatrixAt(const glm::mat4& world, size_t index)
{
    if (index < m_worldMatrices.size())
        m_worldMatrices[index] = world;
    else
        m_worldMatrices.push_back(world);
}

bool RenderProxy::HasWorldMatrix() const
{
    ZVASSERT(!m_worldMatrices.empty(), " Attempt to draw Render Proxy Failed. World Matrix not present");
    return !m_worldMatrices.empty();
}

void RenderProxy::Draw(const glm::mat4& viewProjection, const glm::vec3& eye)
{
    if (!HasWorldMatrix() || !m_mesh || !m_materialInstance)
        return;
    m_materialInstance->Apply();
    TQ::Shader* shader = m_materialInstance->GetShader();
    if (!shader)
        return;

    SetInt(shader->u_texture, 0);
    SetInt(shader->u_lightmap, 1);
    SetFloat(shader->u_rand, static_cast<float>(std::rand() % 65535) / 65535.0f);
    // The room's light, whatever the material list holds for these globals.
    SetVec3(m_sunDirection, glm::vec3(1.0f, 0.0f, 1.0f));
    SetVec3(m_sunLuminance, glm::vec3(0.8f));
    SetVec3(m_skyLuminance, glm::vec3(0.3f));
    SetFloat(shader->GetUniform("u_fullyLit"), m_fullyLit ? 1.0f : 0.0f);
    // The instance data lives on units of its own, clear of the material's textures.
    SetInt(shader->GetUniform("u_color_tbo"), MeshBuffers::kColorUnit);
    SetInt(shader->GetUniform("u_model_matrix_tbo"), MeshBuffers::kMatrixUnit);

    // Several world matrices mean the mesh's owner prepared the instance data.
    if (m_worldMatrices.size() == 1)
    {
        if (m_colors.empty())
            m_colors.emplace_back(1.0f);
        m_mesh->SetInstanceCount(1);
        m_mesh->SetInstanceMatrices(m_worldMatrices.data());
        m_mesh->SetInstanceColors(m_colors.data());
        m_mesh->UploadInstanceColors();
        m_mesh->UploadInstanceMatrices();
    }

    DrawSingle(shader, viewProjection, eye);
    m_mesh->Draw(shader);
    m_materialInstance->Unbind();
}

void RenderProxy::DrawWith(TQ::Shader* shader, const glm::mat4& viewProjection, const glm::vec3& eye)
{
    if (!shader || !HasWorldMatrix() || !m_mesh)
        return;
    DrawSingle(shader, viewProjection, eye);
    m_mesh->Draw(shader);
}

void RenderProxy::DrawSingle(TQ::Shader* shader, const glm::mat4& viewProjection, const glm::vec3& eye)
{
    if (!shader || !HasWorldMatrix())
        return;
    const glm::mat4& world = m_worldMatrices.front();
    const glm::mat4 worldViewProjection = viewProjection * world;
    SetMat4(shader->u_WVP, worldViewProjection);
    SetMat4(shader->u_IWVP, glm::inverse(worldViewProjection));
    SetMat4(shader->u_VP, viewProjection);
    SetMat4(shader->u_W, world);
    SetVec3(shader->u_eyePosition, eye);
    SetFloat(shader->u_time, m_time);
    if (shader->u_color.location != -1 && !m_colors.empty())
    {
        // A plain vec4 takes one value; an array takes at most its own length.
        const int32_t room = std::max<int32_t>(shader->u_color.count, 1);
        const GLsizei count = static_cast<GLsizei>(std::min<size_t>(m_colors.size(), static_cast<size_t>(room)));
        glUniform4fv(shader->u_color.location, count, glm::value_ptr(m_colors.front()));
    }
    SetFloat(shader->u_rimlight, m_rimLight);
    SetVec2(shader->u_uv0, m_uvOffset);
    SetVec2(shader->u_uvt, m_uvScale);
    SetFloat(shader->u_radius, m_radius);
}
