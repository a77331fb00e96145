#include "tqframework/tqscene/FlipMenuSphere.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"

#include <epoxy/gl.h>

FlipMenuSphere::FlipMenuSphere(TQ::IMaterialFactory* materialFactory, const TQ::Camera* camera) : m_camera(camera)
{
    ModelLoader loader;
    loader.SetMaterialFactory(materialFactory);
    m_model.reset(loader.Load(kModelFile, true));
    m_model->UploadMeshes(true);
    if (SceneNode* sphere = SphereNode())
    {
        // Two local matrices make the queue leave the instance data to this renderer.
        sphere->GetLocalMatrices().push_back(sphere->GetLocalMatrices().front());
        sphere->SetDirty();
        if (!sphere->GetProxies().empty())
            sphere->GetProxies().front().ClearColors();
    }
    else
        LogMessage(LogError, "%s has no node \"%s\"", kModelFile, kSphereNode);
    // Frames start without instances: the root's own transform is not a sphere.
    m_model->GetLocalMatrices().clear();
}

FlipMenuSphere::~FlipMenuSphere() = default;

SceneNode* FlipMenuSphere::SphereNode() const
{
    return m_model->FindChild(kSphereNode);
}

size_t FlipMenuSphere::GetInstanceCount() const
{
    return m_model->GetLocalMatrices().size();
}

void FlipMenuSphere::AddInstance(const glm::mat4& transform, const glm::vec4& srgb)
{
    SceneNode* sphere = SphereNode();
    if (!sphere || sphere->GetProxies().empty())
        return;
    m_model->SetDirty();
    m_model->GetLocalMatrices().push_back(transform);
    sphere->GetProxies().front().AddColor(srgb);
}

void FlipMenuSphere::Draw(RenderQueue& queue)
{
    const std::vector<glm::mat4>& instances = m_model->GetLocalMatrices();
    if (!m_model->IsVisible() || instances.empty() || !m_camera)
        return;
    SceneNode* sphere = SphereNode();
    if (!sphere || sphere->GetProxies().empty() || !sphere->GetProxies().front().GetMesh())
        return;
    const int32_t count = static_cast<int32_t>(instances.size());
    const RenderProxy proxy = sphere->GetProxies().front();
    TQ::Mesh& mesh = *proxy.GetMesh();

    m_instanceColors = proxy.GetColors();
    // One colour per instance, whatever the proxy held before the first one.
    m_instanceColors.resize(instances.size(), glm::vec4(1.0f));
    mesh.SetInstanceCount(count);
    mesh.SetInstanceColors(m_instanceColors.data());
    mesh.UploadInstanceColors();

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const glm::mat4& sphereLocal = sphere->GetLocalMatrices().front();
    m_instanceMatrices.resize(instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
        m_instanceMatrices[i] = instances[i] * sphereLocal;
    mesh.SetInstanceMatrices(m_instanceMatrices.data());
    mesh.UploadInstanceMatrices();

    queue.Add(sphere);
    queue.Flush(*m_camera);
    glDisable(GL_BLEND);
}

void FlipMenuSphere::Clear()
{
    m_model->GetLocalMatrices().clear();
    if (SceneNode* sphere = SphereNode())
        if (!sphere->GetProxies().empty())
            sphere->GetProxies().front().ClearColors();
}
