#include "tqframework/tqscene/SceneNode.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqscene/Mesh.h"

#include <algorithm>

namespace
{
const glm::mat4 kIdentity(1.0f);
}

SceneNode::SceneNode(const std::string& name, SceneNode* root) : m_root(root), m_name(name)
{
}

SceneNode::SceneNode(const std::string& name, bool releaseCpuData)
    : m_root(this), m_releaseCpuData(releaseCpuData), m_name(name)
{
}

SceneNode::~SceneNode()
{
    for (SceneNode* child : m_children)
    {
        child->m_parent = nullptr;
        delete child;
    }
    m_children.clear();
    // A node deleted on its own leaves no dangling entry in its parent.
    if (m_parent)
    {
        auto& siblings = m_parent->m_children;
        const auto found = std::find(siblings.begin(), siblings.end(), this);
        if (found != siblings.end())
            siblings.erase(found);
    }
}

bool SceneNode::IsAncestorOf(const SceneNode* node) const
{
    for (const SceneNode* walk = node; walk; walk = walk->m_parent)
        if (walk == this)
            return true;
    return false;
}

void SceneNode::AddChild(SceneNode* child)
{
    if (!child)
        return;
    ZVASSERT(!child->IsAncestorOf(this), "A scene node cannot become a child of itself or of its subtree");
    if (child->IsAncestorOf(this))
        return;
    if (child->m_parent)
    {
        auto& siblings = child->m_parent->m_children;
        const auto found = std::find(siblings.begin(), siblings.end(), child);
        if (found != siblings.end())
            siblings.erase(found);
    }
    m_children.push_back(child);
    child->m_parent = this;
    child->SetRootOfSubtree(m_root);
}

void SceneNode::SetRootOfSubtree(SceneNode* root)
{
    m_root = root;
    for (SceneNode* child : m_children)
        child->SetRootOfSubtree(root);
}

SceneNode* SceneNode::GetChild(int index) const
{
    ZVASSERT(index >= 0, "Negative child index %d", index);
    if (index < 0 || static_cast<size_t>(index) >= m_children.size())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

SceneNode* SceneNode::FindChild(const std::string& name)
{
    if (m_name == name)
        return this;
    for (SceneNode* child : m_children)
        if (SceneNode* found = child->FindChild(name))
            return found;
    return nullptr;
}

const glm::mat4& SceneNode::GetWorldMatrix()
{
    if (!m_dirty)
        return m_worldMatrices.front();
    // An instanced root may have had all its local matrices taken away for the frame.
    const glm::mat4& local = m_localMatrices.empty() ? kIdentity : m_localMatrices.front();
    if (!m_parent)
        return local;
    m_worldMatrices.front() = m_parent->GetWorldMatrix() * local;
    m_dirty = false;
    return m_worldMatrices.front();
}

void SceneNode::SetDirty()
{
    m_dirty = true;
    for (SceneNode* child : m_children)
        child->SetDirty();
}

void SceneNode::SetReleaseCpuData(bool release)
{
    m_releaseCpuData = release;
    if (!release)
        return;
    for (SceneNode* child : m_children)
        child->SetReleaseCpuData(true);
}

void SceneNode::UploadMeshes(bool recursive)
{
    for (RenderProxy& proxy : m_proxies)
    {
        TQ::Mesh* mesh = proxy.GetMesh().get();
        // A mesh shared with an earlier node may have dropped its CPU copy already;
        // uploading it again would empty its buffers.
        const bool hasCpuCopy = mesh && (mesh->m_rawShortIndices || mesh->m_rawIntIndices);
        if (hasCpuCopy)
            mesh->Upload(m_releaseCpuData);
    }
    if (!recursive)
        return;
    for (SceneNode* child : m_children)
        child->UploadMeshes(true);
}

void SceneNode::SetBounds(const glm::vec3& minimum, const glm::vec3& maximum)
{
    m_boundsMin = minimum;
    m_boundsMax = maximum;
}
