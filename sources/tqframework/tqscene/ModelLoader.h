#pragma once

#include "tqframework/tqmaterials/ModelMaterialDesc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SceneNode;

namespace TQ
{
class IMaterialFactory;
class Mesh;
} // namespace TQ

namespace pugi
{
class xml_node;
}

// One part of a model's geometry: a mesh shared by every node that instances the
// geometry, and the material symbol the node binds.
struct ModelMeshPart
{
    std::shared_ptr<TQ::Mesh> mesh;
    std::string materialSymbol;
};

// Reads ".bdae" model files (the geometry, effect, material and image libraries of
// a scene as typed records, then the scene document) into trees of scene nodes
// whose proxies share the file's meshes and carry the factory's material instances.
// Several files may be read with one loader; a later file's ids replace an earlier
// one's. Frame thread only.
class ModelLoader
{
public:
    // Nesting deeper than this in a scene document is not built.
    static constexpr int kMaxNodeDepth = 256;

    ModelLoader() = default;
    ~ModelLoader();

    ModelLoader(const ModelLoader&) = delete;
    ModelLoader& operator=(const ModelLoader&) = delete;

    // Not owned; set before loading a file that binds materials.
    void SetMaterialFactory(TQ::IMaterialFactory* factory) { m_materialFactory = factory; }

    // A new tree owned by the caller, its root named "root". The path is relative to
    // the application resources. A file that is missing, truncated or holds counts
    // beyond its size gives an empty root and a logged error.
    SceneNode* Load(const std::string& path, bool releaseCpuData);

    const std::map<std::string, std::vector<ModelMeshPart>>& GetGeometries() const { return m_geometries; }
    const std::map<std::string, ModelMaterialDesc>& GetEffects() const { return m_effects; }
    const std::map<std::string, std::string>& GetImages() const { return m_images; }
    const std::map<std::string, std::string>& GetMaterialEffects() const { return m_materialEffects; }

private:
    void BuildNode(const pugi::xml_node& element, SceneNode* parent, SceneNode* root, int depth);
    void BindMaterials(const pugi::xml_node& instance, const std::vector<ModelMeshPart>& parts, SceneNode* node);

    std::map<std::string, std::vector<ModelMeshPart>> m_geometries;
    std::map<std::string, ModelMaterialDesc> m_effects;
    std::map<std::string, std::string> m_images;
    std::map<std::string, std::string> m_materialEffects;
    TQ::IMaterialFactory* m_materialFactory = nullptr;
};
