#include "tqframework/tqscene/RenderQueue.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/Clock.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cstdio>

namespace
{
double NowSeconds()
{
    return static_cast<double>(TQ::GetTimeMilliseconds()) * 0.001;
}

// The 12 triangles of the cube with corners at ±1, two per face; the sky is drawn
// without culling, so the winding does not matter.
std::array<float, 36 * 3> CubeTriangles()
{
    std::array<float, 36 * 3> vertices{};
    size_t next = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& corner : corners)
            {
                float position[3];
                position[axis] = side;
                position[u] = corner[0];
                position[v] = corner[1];
                for (float coordinate : position)
                    vertices[next++] = coordinate;
            }
        }
    return vertices;
}
} // namespace

RenderQueue::RenderQueue() : m_lastTimeUpdate(NowSeconds())
{
}

RenderQueue::~RenderQueue()
{
    if (m_skyboxVertexBuffer != 0 && TQ::GLEntryPointsLoaded())
        glDeleteBuffers(1, &m_skyboxVertexBuffer);
}

void RenderQueue::UpdateTime()
{
    const double now = NowSeconds();
    m_time += static_cast<float>(now - m_lastTimeUpdate);
    m_lastTimeUpdate = now;
}

void RenderQueue::Add(SceneNode* node)
{
    if (node)
        AddNode(node);
}

void RenderQueue::AddNode(SceneNode* node)
{
    const glm::mat4 world = node->GetWorldMatrix();
    const size_t locals = node->GetLocalMatrices().size();
    for (const RenderProxy& proxy : node->GetProxies())
    {
        m_queued.push_back(proxy);
        RenderProxy& copy = m_queued.back();
        copy.SetWorldMatrix(world);
        // One world entry per instance; the instance data itself is the owner's.
        if (locals > 1)
            for (size_t i = 0; i < locals; ++i)
                copy.SetWorldMatrixAt(world, i);
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        SceneNode* child = node->GetChild(i);
        if (child->IsVisible())
            AddNode(child);
    }
}

void RenderQueue::FlushQueued(const TQ::Camera& camera, TQ::Shader* shader)
{
    const glm::mat4 viewProjection = camera.GetProjection() * camera.GetView();
    const glm::vec3 eye = glm::vec3(camera.GetTransform() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (RenderProxy& proxy : m_queued)
    {
        proxy.SetTime(m_time);
        if (shader)
            proxy.DrawWith(shader, viewProjection, eye);
        else
            proxy.Draw(viewProjection, eye);
    }
}

void RenderQueue::Flush(const TQ::Camera& camera)
{
    FlushQueued(camera, nullptr);
    m_queued.clear();
}

void RenderQueue::FlushWith(const TQ::Camera& camera, TQ::Shader* shader, bool clear)
{
    if (shader)
        FlushQueued(camera, shader);
    if (clear)
        m_queued.clear();
}

void RenderQueue::LoadSkybox(bool createGeometry, int32_t number)
{
    if (createGeometry)
    {
        m_skyboxProgram = ShaderCache::GetInstance().GetProgram("skybox.fs", "skybox.vs", "");
        if (m_skyboxVertexBuffer == 0)
            glGenBuffers(1, &m_skyboxVertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_skyboxVertexBuffer);
        const std::array<float, 36 * 3> cube = CubeTriangles();
        glBufferData(GL_ARRAY_BUFFER, sizeof(cube), cube.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    m_skyboxNumber = number;
    if (number < 0)
        return;
    char file[32];
    std::snprintf(file, sizeof(file), "skybox_%d.pvr", number);
    // Skybox pictures are optional: without one the background stays as cleared.
    if (!TextureManager::GetInstance().HasTexture(file))
    {
        LogMessage(LogInfo, "Skybox %s is not installed", file);
        m_skyboxTexture.reset();
        return;
    }
    m_skyboxTexture = TextureManager::GetInstance().GetTexture(file, true);
    if (m_skyboxTexture && !m_skyboxTexture->IsCube())
    {
        LogMessage(LogError, "Skybox %s is not a cube map", file);
        m_skyboxTexture.reset();
    }
}

void RenderQueue::DrawSkybox(const TQ::Camera& camera, int32_t number)
{
    if (number != m_skyboxNumber)
        LoadSkybox(false, number);

    if (m_skyboxNumber == kGreenScreen)
    {
        const uint32_t argb = static_cast<uint32_t>(ConfigManager::GetIntVariable("greenScreenColorARGB"));
        const float red = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
        const float green = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
        const float blue = static_cast<float>(argb & 0xFF) / 255.0f;
        // The key colour must reach the framebuffer exactly as configured.
        glDisable(GL_FRAMEBUFFER_SRGB);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_FRAMEBUFFER_SRGB);
        return;
    }
    if (m_skyboxNumber < 0 || !m_skyboxTexture || !m_skyboxProgram || m_skyboxVertexBuffer == 0)
        return;

    glBindBuffer(GL_ARRAY_BUFFER, m_skyboxVertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);

    // The sky follows the viewer, but not quite: a fortieth of the translation.
    glm::mat4 view = camera.GetView();
    view[3] = glm::vec4(glm::vec3(view[3]) * 0.025f, view[3].w);
    const glm::mat4 viewProjection = camera.GetProjection() * view;

    // The cube is seen from inside: with back faces culled, half of the sky would be
    // missing.
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    m_skyboxProgram->Use();
    m_skyboxTexture->Bind(0);
    const TQ::Shader::UniformInfo vp = m_skyboxProgram->GetUniform("u_VP");
    if (vp.location != -1)
        glUniformMatrix4fv(vp.location, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const TQ::Shader::UniformInfo brightness = m_skyboxProgram->GetUniform("u_brightness");
    if (brightness.location != -1)
        glUniform1f(brightness.location, ConfigManager::GetFloatVariable("skyboxBrightness"));
    glDrawArrays(GL_TRIANGLES, 0, 36);
    glDepthMask(GL_TRUE);
    if (culling)
        glEnable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
