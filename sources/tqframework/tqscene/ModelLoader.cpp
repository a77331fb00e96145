#include "tqframework/tqscene/ModelLoader.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/ModelNumberParser.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>
#include <pugixml.hpp>

#include <cstring>
#include <stdexcept>

namespace
{
// The order in which a material record stores its slots: the alphabetical order of
// the parameter names (ambient, diffuse, emission, index_of_refraction, reflective,
// reflectivity, shininess, specular, transparency, transparent).
constexpr int kStoredSlotOrder[ModelMaterialDesc::kSlotCount] = {1, 2, 0, 9, 5, 6, 4, 3, 8, 7};
constexpr int32_t kMaxShortIndexCount = 65535;

std::string StripHashes(std::string reference)
{
    const size_t first = reference.find_first_not_of('#');
    return first == std::string::npos ? std::string() : reference.substr(first);
}

void ReadParam(const TQ::FileHandle& file, ModelMaterialParam& param)
{
    TQSerialisation::ReadFloat(file, param.color.r);
    TQSerialisation::ReadFloat(file, param.color.g);
    TQSerialisation::ReadFloat(file, param.color.b);
    TQSerialisation::ReadFloat(file, param.color.a);
    TQSerialisation::ReadFloat(file, param.value);
    TQSerialisation::ReadString(file, param.texture);
    TQSerialisation::ReadInt(file, param.kind);
}

ModelMaterialDesc ReadMaterial(const TQ::FileHandle& file)
{
    ModelMaterialDesc description;
    for (int slot : kStoredSlotOrder)
        ReadParam(file, description.params[slot]);
    TQSerialisation::ReadInt(file, description.tag);
    return description;
}

// Reads exactly n bytes or refuses the block.
void ReadBytes(const TQ::FileHandle& file, void* destination, size_t n)
{
    if (n != 0 && !file.Read(static_cast<char*>(destination), n))
        throw std::runtime_error("truncated mesh block");
}

std::shared_ptr<TQ::Mesh> ReadMesh(const TQ::FileHandle& file)
{
    auto mesh = std::make_shared<TQ::Mesh>();
    TQSerialisation::ReadInt(file, mesh->m_positionOffset);
    TQSerialisation::ReadInt(file, mesh->m_alphaOffset);
    TQSerialisation::ReadInt(file, mesh->m_colorOffset);
    TQSerialisation::ReadInt(file, mesh->m_normalOffset);
    TQSerialisation::ReadInt(file, mesh->m_uvOffset);
    TQSerialisation::ReadInt(file, mesh->m_uv2Offset);
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t stride = 0;
    TQSerialisation::ReadInt(file, vertexCount);
    TQSerialisation::ReadInt(file, indexCount);
    TQSerialisation::ReadInt(file, stride);
    if (vertexCount < 0 || indexCount < 0 || stride < 0)
        throw std::runtime_error("negative count in mesh block");

    const bool shortIndices = indexCount <= kMaxShortIndexCount;
    const uint64_t indexBytes = static_cast<uint64_t>(indexCount) * (shortIndices ? 2u : 4u);
    const uint64_t vertexBytes = static_cast<uint64_t>(vertexCount) * static_cast<uint64_t>(stride);
    // Checked before anything is allocated: the counts come from the file.
    if (indexBytes + vertexBytes > file.GetRemaining())
        throw std::runtime_error("mesh block larger than the file");

    mesh->m_verticesCount = vertexCount;
    mesh->m_indicesCount = indexCount;
    mesh->m_stride = stride;
    if (shortIndices)
    {
        mesh->m_rawShortIndices = new uint16_t[static_cast<size_t>(indexCount)];
        ReadBytes(file, mesh->m_rawShortIndices, indexBytes);
    }
    else
    {
        mesh->m_rawIntIndices = new uint32_t[static_cast<size_t>(indexCount)];
        ReadBytes(file, mesh->m_rawIntIndices, indexBytes);
    }
    mesh->m_rawVertices = new uint8_t[vertexBytes];
    ReadBytes(file, mesh->m_rawVertices, vertexBytes);
    return mesh;
}

glm::mat4 LocalMatrix(const pugi::xml_node& element)
{
    if (const pugi::xml_node matrix = element.child("matrix"))
    {
        float values[16];
        ModelNumbers::ParseList(matrix.child_value(), values, 16);
        // The text lists the matrix row by row.
        glm::mat4 local(1.0f);
        for (int i = 0; i < 16; ++i)
            local[i % 4][i / 4] = values[i];
        return local;
    }
    glm::vec3 translation(0.0f);
    glm::vec3 scale(1.0f);
    glm::mat4 rotation(1.0f);
    if (const pugi::xml_node translate = element.child("translate"))
        ModelNumbers::ParseList(translate.child_value(), &translation.x, 3);
    if (const pugi::xml_node scaleElement = element.child("scale"))
        ModelNumbers::ParseList(scaleElement.child_value(), &scale.x, 3);
    if (const pugi::xml_node rotate = element.child("rotate"))
    {
        float values[4];
        ModelNumbers::ParseList(rotate.child_value(), values, 4);
        const glm::vec3 axis(values[0], values[1], values[2]);
        if (glm::length(axis) > 1.1920929e-7f)
            rotation = glm::rotate(glm::mat4(1.0f), glm::radians(values[3]), axis);
    }
    return glm::translate(glm::mat4(1.0f), translation) * rotation * glm::scale(glm::mat4(1.0f), scale);
}
} // namespace

ModelLoader::~ModelLoader() = default;

SceneNode* ModelLoader::Load(const std::string& path, bool releaseCpuData)
{
    auto* root = new SceneNode("root", false);
    root->SetLocalMatrix(glm::mat4(1.0f));
    root->SetDirty();
    root->SetReleaseCpuData(releaseCpuData);

    const TQ::FileHandle file = TQ::FileSystem::OpenFile(path);
    if (!file.Valid())
    {
        LogMessage(LogError, "Model file '%s' can not be found.", path.c_str());
        ZVLOG_LOCATION();
        return root;
    }

    std::string scene;
    try
    {
        for (int32_t i = 0, n = TQSerialisation::ReadCount(file); i < n; ++i)
        {
            std::string key, value;
            TQSerialisation::ReadString(file, key);
            TQSerialisation::ReadString(file, value);
            m_images[key] = value;
        }
        for (int32_t i = 0, n = TQSerialisation::ReadCount(file); i < n; ++i)
        {
            std::string id;
            TQSerialisation::ReadString(file, id);
            m_effects[id] = ReadMaterial(file);
        }
        for (int32_t i = 0, n = TQSerialisation::ReadCount(file); i < n; ++i)
        {
            std::string material, effect;
            TQSerialisation::ReadString(file, material);
            TQSerialisation::ReadString(file, effect);
            m_materialEffects[material] = effect;
        }
        for (int32_t i = 0, n = TQSerialisation::ReadCount(file); i < n; ++i)
        {
            std::string id;
            TQSerialisation::ReadString(file, id);
            std::vector<ModelMeshPart> parts(static_cast<size_t>(TQSerialisation::ReadCount(file)));
            for (ModelMeshPart& part : parts)
            {
                part.mesh = ReadMesh(file);
                TQSerialisation::ReadString(file, part.materialSymbol);
            }
            m_geometries[id] = std::move(parts);
        }
        TQSerialisation::ReadString(file, scene);
    }
    catch (const std::runtime_error& error)
    {
        LogMessage(LogError, "Model file '%s' is damaged (%s); it is not loaded.", path.c_str(), error.what());
        ZVLOG_LOCATION();
        return root;
    }

    pugi::xml_document document;
    document.load_buffer(scene.data(), scene.size());
    const pugi::xml_node collada = document.document_element();
    const std::string url =
        StripHashes(collada.child("scene").child("instance_visual_scene").attribute("url").as_string(""));
    for (const pugi::xml_node visualScene : collada.child("library_visual_scenes").children("visual_scene"))
    {
        if (url != visualScene.attribute("id").as_string(""))
            continue;
        for (const pugi::xml_node node : visualScene.children("node"))
            BuildNode(node, root, root, 1);
    }
    return root;
}

void ModelLoader::BuildNode(const pugi::xml_node& element, SceneNode* parent, SceneNode* root, int depth)
{
    if (depth > kMaxNodeDepth)
    {
        LogMessage(LogError, "Model scene nested deeper than %d nodes; the rest is left out.", kMaxNodeDepth);
        return;
    }
    const pugi::xml_attribute nameAttribute = element.attribute("name");
    const std::string name = nameAttribute ? std::string(nameAttribute.as_string(""))
                                           : parent->GetName() + "-" + std::to_string(parent->GetChildCount());
    auto* node = new SceneNode(name, root);
    node->SetReleaseCpuData(parent->GetReleaseCpuData());
    parent->AddChild(node);

    if (const pugi::xml_node instance = element.child("instance_geometry"))
    {
        const auto geometry = m_geometries.find(StripHashes(instance.attribute("url").as_string("")));
        if (geometry != m_geometries.end())
            BindMaterials(instance, geometry->second, node);
    }

    node->SetLocalMatrix(LocalMatrix(element));
    node->SetDirty();

    for (const pugi::xml_node child : element.children("node"))
        BuildNode(child, node, root, depth + 1);
}

void ModelLoader::BindMaterials(const pugi::xml_node& instance, const std::vector<ModelMeshPart>& parts,
                                SceneNode* node)
{
    std::map<std::string, std::string> symbols;
    const pugi::xml_node common = instance.child("bind_material").child("technique_common");
    for (const pugi::xml_node material : common.children("instance_material"))
        symbols[material.attribute("symbol").as_string("")] = StripHashes(material.attribute("target").as_string(""));

    for (const ModelMeshPart& part : parts)
    {
        RenderProxy proxy;
        proxy.SetMesh(part.mesh);
        const auto bound = symbols.find(part.materialSymbol);
        if (bound != symbols.end())
        {
            // Missing ids give the plain default description.
            const auto effectId = m_materialEffects.find(bound->second);
            const auto effect =
                effectId == m_materialEffects.end() ? m_effects.end() : m_effects.find(effectId->second);
            ModelMaterialDesc description = effect == m_effects.end() ? ModelMaterialDesc() : effect->second;
            description.releaseCpuData = node->GetReleaseCpuData();
            if (m_materialFactory)
                proxy.SetMaterialInstance(m_materialFactory->CreateMaterial(description, part.materialSymbol));
            else
                LogMessage(LogError, "No material factory for material '%s'", part.materialSymbol.c_str());
        }
        node->GetProxies().push_back(proxy);
    }
}
