#pragma once

#include "tqframework/tqscene/RenderProxy.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

// A node of a model tree: a local transform relative to its parent, a lazily
// cached world matrix, the render proxies it draws and the children it owns.
// Local matrix 0 is the node's transform; further local matrices are instance
// transforms for instanced drawing.
class SceneNode
{
public:
    // A node for the tree of the given root; attach it with AddChild.
    SceneNode(const std::string& name, SceneNode* root);
    // A root: its root pointer is itself.
    SceneNode(const std::string& name, bool releaseCpuData);
    ~SceneNode();

    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Moves child (and its subtree) under this node. A node cannot become a child of
    // itself or of one of its descendants.
    void AddChild(SceneNode* child);
    // Null when the index is not below the child count.
    SceneNode* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Depth first: this node, then each child's subtree in order.
    SceneNode* FindChild(const std::string& name);

    // A dirty root gives its local matrix (and stays dirty); a dirty child computes
    // parent world × local and is clean afterwards.
    const glm::mat4& GetWorldMatrix();
    // Marks this node and all its descendants dirty; call it after changing a local matrix.
    void SetDirty();
    bool IsDirty() const { return m_dirty; }
    // A true flag is passed down to every descendant.
    void SetReleaseCpuData(bool release);
    bool GetReleaseCpuData() const { return m_releaseCpuData; }
    void UploadMeshes(bool recursive);

    SceneNode* GetRoot() const { return m_root; }
    SceneNode* GetParent() const { return m_parent; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    std::vector<glm::mat4>& GetLocalMatrices() { return m_localMatrices; }
    void SetLocalMatrix(const glm::mat4& local) { m_localMatrices.at(0) = local; }
    std::vector<RenderProxy>& GetProxies() { return m_proxies; }
    const glm::vec3& GetBoundsMin() const { return m_boundsMin; }
    const glm::vec3& GetBoundsMax() const { return m_boundsMax; }
    void SetBounds(const glm::vec3& minimum, const glm::vec3& maximum);

private:
    void SetRootOfSubtree(SceneNode* root);
    bool IsAncestorOf(const SceneNode* node) const;

    SceneNode* m_root = nullptr;
    SceneNode* m_parent = nullptr;
    std::vector<SceneNode*> m_children;
    std::vector<glm::mat4> m_worldMatrices{glm::mat4(1.0f)};
    bool m_dirty = true;
    glm::vec3 m_boundsMin{1e12f};
    glm::vec3 m_boundsMax{-1e24f};
    bool m_releaseCpuData = false;
    std::string m_name;
    std::vector<glm::mat4> m_localMatrices{glm::mat4(1.0f)};
    bool m_visible = true;
    std::vector<RenderProxy> m_proxies;
};
