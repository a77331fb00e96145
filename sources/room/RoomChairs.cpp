#include "room/RoomManager.h"

#include "configsettings/ConfigManager.h"
#include "room/IRoomHost.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/MeshBuffers.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace
{
void SetFloat(TQ::Shader* shader, const char* name, float value)
{
    const TQ::Shader::UniformInfo info = shader->GetUniform(name);
    if (info.location != -1)
        glUniform1f(info.location, value);
}

void SetInt(TQ::Shader* shader, const char* name, int value)
{
    const TQ::Shader::UniformInfo info = shader->GetUniform(name);
    if (info.location != -1)
        glUniform1i(info.location, value);
}

void SetVec4(TQ::Shader* shader, const char* name, const glm::vec4& value)
{
    const TQ::Shader::UniformInfo info = shader->GetUniform(name);
    if (info.location != -1)
        glUniform4fv(info.location, 1, glm::value_ptr(value));
}

struct ChairDraw
{
    RenderQueue* queue;
    const TQ::Camera* camera;
    TQ::Shader* highlightProgram;
    glm::vec4 highlightColour;
    bool highlight;
};

void DrawChildren(SceneNode* node, const std::vector<glm::mat4>& instances, const ChairDraw& draw)
{
    for (int c = 0; c < node->GetChildCount(); ++c)
    {
        SceneNode* child = node->GetChild(c);
        const std::vector<glm::mat4>& locals = child->GetLocalMatrices();
        const glm::mat4 local = locals.empty() ? glm::mat4(1.0f) : locals.front();
        std::vector<glm::mat4> matrices;
        matrices.reserve(instances.size());
        for (const glm::mat4& instance : instances)
            matrices.push_back(instance * local);
        if (child->GetProxies().empty())
        {
            DrawChildren(child, matrices, draw);
            continue;
        }
        RenderProxy& proxy = child->GetProxies().front();
        TQ::Mesh* mesh = proxy.GetMesh().get();
        if (!mesh || matrices.empty())
            continue;
        // One colour per instance, whatever the proxy holds: the mesh reads as many
        // as it draws.
        std::vector<glm::vec4> colours = proxy.GetColors();
        colours.resize(matrices.size(), glm::vec4(1.0f));
        mesh->SetInstanceCount(static_cast<int32_t>(matrices.size()));
        mesh->SetInstanceColors(colours.data());
        mesh->UploadInstanceColors();
        mesh->SetInstanceMatrices(matrices.data());
        mesh->UploadInstanceMatrices();
        draw.queue->Add(child);
        if (!draw.highlight)
        {
            draw.queue->Flush(*draw.camera);
            continue;
        }
        TQ::Shader* program = draw.highlightProgram;
        program->Use();
        SetFloat(program, "u_instanced", 2.0f);
        SetInt(program, "u_model_matrix_tbo", MeshBuffers::kMatrixUnit);
        SetVec4(program, "u_highlightColor", draw.highlightColour);
        SetFloat(program, "u_mode", 1.0f);
        draw.queue->FlushWith(*draw.camera, program, false);
        SetFloat(program, "u_mode", 0.0f);
        draw.queue->FlushWith(*draw.camera, program, true);
    }
}
} // namespace

void RoomManager::DrawInstancedNodes(SceneNode* node, RenderQueue* queue, const std::vector<glm::mat4>& instances,
                                     bool highlight)
{
    const TQ::Camera* camera = m_host ? m_host->GetRoomCamera() : nullptr;
    if (!node || !queue || !camera || (highlight && !m_highlightProgram))
        return;
    ChairDraw draw{queue, camera, m_highlightProgram, glm::vec4(1.0f), highlight};
    GLint depthFunction = GL_LESS;
    if (highlight)
    {
        draw.highlightColour =
            m_host->GetGuiColour(ConfigManager::GetBoolVariable("useColorBlindMode") ? "Accent" : "GreenTeleport");
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_ALWAYS);
    }
    DrawChildren(node, instances, draw);
    if (highlight)
    {
        glDepthFunc(static_cast<GLenum>(depthFunction));
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }
}

void RoomManager::RenderNodes(RenderQueue* queue)
{
    if (!m_chair)
        return;
    if (m_highlightOn)
        DrawInstancedNodes(m_chair, queue, m_highlightedChairs, true);
    DrawInstancedNodes(m_chair, queue, m_chair->GetLocalMatrices(), false);
}
