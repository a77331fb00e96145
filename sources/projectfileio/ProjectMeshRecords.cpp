#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "projectfileio/ProjectMeta.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace
{
using namespace MeshKeys;

using Box = std::pair<glm::vec3, glm::vec3>;

// One stored colour component (0..255) as the byte it stands for. Values outside
// that range come only from damaged records; they are held to it so that they
// cannot spill into the neighbouring bytes.
uint32_t ColorByte(float component)
{
    if (!(component > 0.0f))
        return 0;
    return static_cast<uint32_t>(std::min(component, 255.0f));
}

// The families of a mesh in the order in which a mesh is deleted.
constexpr const char* kDeleteOrder[] = {kMeshes,     kMeshMeta,       kMeshSpecificTags, kMeshColors,
                                        kMeshBoundingBoxes, kMeshMaterials, kMeshTransformOf};
} // namespace

std::map<std::string, std::pair<int, int>> ProjectMeta::GetMeshNamesAndSizes(const std::string& experiment)
{
    std::map<std::string, std::pair<int, int>> meshes;
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshMeta, prefix))
        return meshes;
    std::vector<std::pair<std::string, glm::ivec2>> records;
    m_dbAccessor.ReadAll(prefix, records);
    for (const auto& [key, sizes] : records)
        meshes[NameFromKey(key)] = {sizes.x, sizes.y};
    return meshes;
}

std::map<std::string, int> ProjectMeta::GetMeshColors(const std::string& experiment)
{
    std::map<std::string, int> colors;
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshColors, prefix))
        return colors;
    std::vector<std::pair<std::string, glm::vec3>> records;
    m_dbAccessor.ReadAll(prefix, records);
    // Key order: a later key that yields the same name wins.
    for (const auto& [key, rgb] : records)
    {
        const uint32_t argb = 0xFF000000u | ColorByte(rgb.r) << 16 | ColorByte(rgb.g) << 8 | ColorByte(rgb.b);
        colors[NameFromKey(key)] = static_cast<int>(argb);
    }
    return colors;
}

bool ProjectMeta::SetMeshColor(const std::string& experiment, const std::string& mesh, const int& color)
{
    if (!SelectExperiment(experiment))
        return false;
    const uint32_t bits = static_cast<uint32_t>(color);
    const glm::vec3 rgb(static_cast<float>((bits >> 16) & 0xFF), static_cast<float>((bits >> 8) & 0xFF),
                        static_cast<float>(bits & 0xFF));
    std::string key;
    return m_dbAccessor.MakeKey(kMeshColors + mesh, key) && m_dbAccessor.Write(key, rgb);
}

bool ProjectMeta::RandomizeMeshColors(const std::string& experiment)
{
    std::string prefix;
    if (!SelectExperiment(experiment))
        return false;
    if (!m_dbAccessor.MakeKey(kMeshMeta, prefix))
        return true;
    std::vector<std::pair<std::string, glm::ivec2>> meshes;
    m_dbAccessor.ReadAll(prefix, meshes);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int index = std::rand() % 254;
    for (const auto& mesh : meshes)
    {
        std::string key;
        if (m_dbAccessor.MakeKey(kMeshColors + NameFromKey(mesh.first), key))
            m_dbAccessor.Write(key, GetIndexedColor(index));
        ++index;
    }
    return true;
}

void ProjectMeta::DeleteMeshByName(const std::string& experiment, const std::string& mesh)
{
    if (!SelectExperiment(experiment))
        return;
    for (const char* family : kDeleteOrder)
        m_dbAccessor.Delete(family + mesh);
}

bool ProjectMeta::DeleteAllMeshes(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return false;
    bool result = false;
    for (const char* family : {kMeshes, kMeshMeta, kMeshSpecificTags, kMeshColors, kMeshBoundingBoxes, kMeshMaterials})
        result = m_dbAccessor.DeleteAll(family);
    return result;
}

void ProjectMeta::RenameMesh(const std::string& experiment, const std::string& from, const std::string& to)
{
    if (!SelectExperiment(experiment))
        return;
    // Writing the new records and then deleting the old ones would delete the mesh.
    if (from == to)
        return;

    // Keys too long for the database are refused: then nothing is copied or deleted.
    std::map<const char*, std::pair<std::string, std::string>> keys;
    for (const char* family : kDeleteOrder)
    {
        auto& [source, target] = keys[family];
        if (!m_dbAccessor.MakeKey(family + from, source) || !m_dbAccessor.MakeKey(family + to, target))
            return;
    }
    const auto source = [&keys](const char* family) { return keys[family].first; };
    const auto target = [&keys](const char* family) { return keys[family].second; };

    // Everything is read before anything is written, so a record that does not
    // decode leaves the new name untouched. The mesh and material records belong to
    // the mesh store and are copied byte for byte.
    std::string meshRecord, materials;
    m_dbAccessor.Get(source(kMeshes), &meshRecord);
    const glm::ivec2 sizes = m_dbAccessor.Read(source(kMeshMeta), glm::ivec2(0));
    const auto tags = m_dbAccessor.Read(source(kMeshSpecificTags), std::vector<std::string>());
    m_dbAccessor.Get(source(kMeshMaterials), &materials);
    const glm::mat4 transform = m_dbAccessor.Read(source(kMeshTransformOf), glm::mat4(1.0f));
    const glm::vec3 color = m_dbAccessor.Read(source(kMeshColors), glm::vec3(0.0f));
    const Box box = m_dbAccessor.Read(source(kMeshBoundingBoxes), Box(glm::vec3(0.0f), glm::vec3(0.0f)));

    bool copied = m_dbAccessor.Put(target(kMeshes), meshRecord);
    copied = m_dbAccessor.Write(target(kMeshMeta), sizes) && copied;
    copied = m_dbAccessor.Write(target(kMeshSpecificTags), tags) && copied;
    copied = m_dbAccessor.Write(target(kMeshBoundingBoxes), box) && copied;
    copied = m_dbAccessor.Put(target(kMeshMaterials), materials) && copied;
    copied = m_dbAccessor.Write(target(kMeshTransformOf), transform) && copied;
    if (color != glm::vec3(0.0f))
        copied = m_dbAccessor.Write(target(kMeshColors), color) && copied;

    // The old records go only once the new ones stand.
    if (copied)
        DeleteMeshByName(experiment, from);
}
