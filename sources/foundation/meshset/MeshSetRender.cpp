#include "foundation/meshset/MeshSet.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/Frustum.h"
#include "foundation/meshset/IMeshSetHost.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstring>

namespace
{
// Sets a uniform the program has; an int uniform takes the value as an int.
void SetFloat(TQ::Shader* program, const char* name, float value)
{
    const TQ::Shader::UniformInfo uniform = program->GetUniform(name);
    if (uniform.location == -1)
        return;
    if (uniform.type == TQ::Shader::TQ_INT)
        glUniform1i(uniform.location, static_cast<int>(value));
    else
        glUniform1f(uniform.location, value);
}

void SetInt(TQ::Shader* program, const char* name, int value)
{
    const TQ::Shader::UniformInfo uniform = program->GetUniform(name);
    if (uniform.location != -1)
        glUniform1i(uniform.location, value);
}

void SetVec3(TQ::Shader* program, const char* name, const glm::vec3& value)
{
    const TQ::Shader::UniformInfo uniform = program->GetUniform(name);
    if (uniform.location != -1)
        glUniform3fv(uniform.location, 1, glm::value_ptr(value));
}

void SetVec4(TQ::Shader* program, const char* name, const glm::vec4& value)
{
    const TQ::Shader::UniformInfo uniform = program->GetUniform(name);
    if (uniform.location != -1)
        glUniform4fv(uniform.location, 1, glm::value_ptr(value));
}

void SetVec4Array(TQ::Shader* program, const char* name, const std::vector<glm::vec4>& values)
{
    const TQ::Shader::UniformInfo uniform = program->GetUniform(name);
    if (uniform.location != -1 && !values.empty())
        glUniform4fv(uniform.location, static_cast<GLsizei>(values.size()), glm::value_ptr(values[0]));
}

void SetMat4(TQ::Shader* program, const char* name, const glm::mat4& value)
{
    const TQ::Shader::UniformInfo uniform = program->GetUniform(name);
    if (uniform.location != -1)
        glUniformMatrix4fv(uniform.location, 1, GL_FALSE, glm::value_ptr(value));
}

bool Usable(const TQ::Shader* program)
{
    return program && program->GetProgramID() != TQ::Shader::kNoProgram;
}

bool MeetsFrustum(const Frustum& frustum, const SurfaceMesh& mesh)
{
    const auto [min, max] = mesh.GetWorldBoundingBox();
    return frustum.IntersectsBox(min, max);
}
} // namespace

MeshSet::MeshSet(IMeshSetHost* host, bool attached, bool withGraphics)
    : m_host(host),
      m_planeDirections(size_t(kCutPlaneSlots), glm::vec4(0.0f)),
      m_planePoints(size_t(kCutPlaneSlots), glm::vec4(0.0f)),
      m_attached(attached)
{
    if (!withGraphics)
        return;
    ShaderCache& cache = ShaderCache::GetInstance();
    m_meshProgram = cache.GetProgram("SurfaceMesh.fs", "SurfaceMesh.vs", "");
    m_highlightProgram = cache.GetProgram("HighlightedSurface.fs", "HighlightedSurface.vs", "");
    m_editMeshProgram = cache.GetComputeProgram("EditMesh.cs");
    glCreateBuffers(1, &m_paintCounterBuffer);
    if (!Usable(m_meshProgram))
        return;
    m_meshProgram->Use();
    SetInt(m_meshProgram, "u_texture", SurfaceMesh::kMaterialUnit);
    SetVec3(m_meshProgram, "u_sunDirection", glm::vec3(0.707107f, 0.0f, 0.707107f));
    SetVec3(m_meshProgram, "u_sunLuminance", glm::vec3(0.7f));
    SetVec3(m_meshProgram, "u_skyLuminance", glm::vec3(0.3f));
    SetFloat(m_meshProgram, "u_rimlight", 0.0f);
}

MeshSet::~MeshSet()
{
    if (m_paintCounterBuffer != 0)
        glDeleteBuffers(1, &m_paintCounterBuffer);
}

void MeshSet::ResetMeshPaint(const std::shared_ptr<SurfaceMesh>& mesh)
{
    if (mesh && m_editMeshProgram)
        mesh->PaintVertices(m_editMeshProgram, m_paintStroke, m_paintCounterBuffer, true);
}

void MeshSet::DrawHighlighted(const TQ::Camera* camera)
{
    if (!camera)
        return;
    m_viewProjection = camera->GetProjection() * camera->GetView();
    if (!Usable(m_highlightProgram))
        return;
    const Frustum frustum(m_viewProjection);
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    m_highlightProgram->Use();
    SetFloat(m_highlightProgram, "u_instanced", 0.0f);
    std::shared_ptr<MeshManager> store = m_host ? m_host->GetMeshManager() : nullptr;
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
    {
        if (!mesh->IsSelected() || !MeetsFrustum(frustum, *mesh))
            continue;
        SetMat4(m_highlightProgram, "u_WVP", m_viewProjection * GetMeshWorldTransform(mesh));
        SetVec4(m_highlightProgram, "u_highlightColor", glm::vec4(1.0f, 0.6f, 0.02f, 1.0f));
        SetFloat(m_highlightProgram, "u_mode", 1.0f);
        mesh->Draw(m_highlightProgram);
        if ((store ? store->GetMeshOpacity(mesh) : mesh->GetOpacity()) > 0.0f)
        {
            glDepthRange(1.0, 1.0);
            SetFloat(m_highlightProgram, "u_mode", 0.0f);
            mesh->Draw(m_highlightProgram);
            glDepthRange(0.0, 1.0);
        }
    }
    glDepthFunc(static_cast<GLenum>(depthFunction));
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void MeshSet::Render(const TQ::Camera* camera)
{
    m_lastDrawCount = 0;
    if (!camera || !Usable(m_meshProgram))
        return;
    // The eye's matrix, also where the highlight pass did not run before.
    m_viewProjection = camera->GetProjection() * camera->GetView();
    const glm::vec3 eye = camera->GetPosition();
    glDisable(GL_BLEND);
    if (ConfigManager::GetBoolVariable("renderMeshBackFaces"))
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    m_meshProgram->Use();
    const glm::mat4 setTransform = GetWorldTransform();
    SetMat4(m_meshProgram, "u_meshSetTransform", setTransform);

    float cutOffset = ConfigManager::GetFloatVariable("surfaceCutOffset");
    if (m_host && m_host->GetWorldState() && (m_host->IsSessionConnected() || m_host->GetNarrationState() == 2))
        std::memcpy(&cutOffset,
                    m_host->GetWorldState()->GetGlobalBytes() + offsetof(StateSync::GlobalState, meshCutDistance),
                    sizeof(cutOffset));
    SetFloat(m_meshProgram, "u_cutOffset", (m_host ? m_host->GetProjectScale() : 1.0f) * cutOffset);
    SetVec4Array(m_meshProgram, "u_planeDirections[0]", m_planeDirections);
    SetVec4Array(m_meshProgram, "u_planePoints[0]", m_planePoints);
    SetInt(m_meshProgram, "u_planeCount", m_planeCount);
    SetVec3(m_meshProgram, "u_eyePosition", eye);

    const bool byLabel = ConfigManager::GetBoolVariable("colorMeshesByLabel");
    const float luminanceOff = ConfigManager::GetBoolVariable("meshTexLuminanceOn") ? 0.0f : 1.0f;
    const float specularOff = ConfigManager::GetBoolVariable("shinySurfaces") ? 0.0f : 1.0f;
    const Frustum frustum(m_viewProjection);
    const glm::mat4 inverseCentring = glm::inverse(m_centring);
    // A request to show every mesh reaches the meshes out of view too, or they would stay hidden.
    if (m_resetVisibility && !m_reviewMode)
        for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
            mesh->SetVisible(true);
    const size_t count = m_meshes.size();
    for (size_t i = 0; i < count; ++i)
    {
        const std::shared_ptr<SurfaceMesh>& mesh = m_meshes[i];
        if (!MeetsFrustum(frustum, *mesh))
            continue;
        const glm::mat4 world = GetMeshWorldTransform(mesh);
        if (m_reviewMode)
        {
            if (!IsInReview(*mesh))
                continue;
            const glm::vec3 colour = byLabel ? glm::vec3(0.0f, 0.0f, 0.7f) : LabelColour(mesh->GetName());
            SetVec4(m_meshProgram, "u_color", glm::vec4(colour, byLabel ? 1.0f : mesh->GetOpacity()));
        }
        else
        {
            if (!mesh->IsVisible())
                continue;
            SetVec4(m_meshProgram, "u_color", glm::vec4(mesh->GetColor(), mesh->GetOpacity()));
        }
        SetMat4(m_meshProgram, "u_WVP", m_viewProjection * world);
        SetMat4(m_meshProgram, "u_W", world);
        // The clipping frame: the mesh's own coordinates after its own transform.
        SetMat4(m_meshProgram, "u_meshLocal", inverseCentring * mesh->GetTransform() * m_centring);
        SetFloat(m_meshProgram, "u_hasColor", mesh->HasColors() ? 1.0f : 0.0f);
        SetFloat(m_meshProgram, "u_hasTexture", mesh->HasTexCoords() ? 1.0f : 0.0f);
        SetFloat(m_meshProgram, "u_texLuminanceOff", luminanceOff);
        SetFloat(m_meshProgram, "u_specularOff", specularOff);
        if (mesh->GetOpacity() != 1.0f)
        {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        mesh->Draw(m_meshProgram);
        ++m_lastDrawCount;
    }
    m_resetVisibility = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
