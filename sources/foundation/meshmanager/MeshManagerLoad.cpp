#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "projectfileio/metadata/DBValueCodec.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <exception>

namespace
{
// Every record under "experiment::family" that decodes, with its mesh name; a
// damaged one is logged and left out.
template <typename T>
std::vector<std::pair<std::string, T>> ReadFamily(const ProjectIO::DBAccessor& db, const char* family)
{
    std::vector<std::pair<std::string, T>> records;
    std::string prefix;
    if (!db.IsOpen() || !db.MakeKey(family, prefix))
        return records;
    db.ForEachWithPrefix(prefix, [&records](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        T decoded{};
        try
        {
            ProjectIO::DBValueCodec::Decode(value, size, decoded);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "The record %s could not be read (%s); it is left out", key.c_str(), error.what());
            return;
        }
        records.emplace_back(key, std::move(decoded));
    });
    return records;
}

template <typename T>
T ReadOr(const ProjectIO::DBAccessor& db, const std::string& name, const T& fallback)
{
    std::string key;
    if (!db.IsOpen() || !db.MakeKey(name, key))
        return fallback;
    return db.Read(key, fallback);
}

glm::mat4 ReadSetTransform(const ProjectIO::DBAccessor& db)
{
    try
    {
        return ReadOr(db, MeshKeys::kMeshSetTransform, glm::mat4(1.0f));
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The stored mesh-set transform could not be read: %s", error.what());
        return glm::mat4(1.0f);
    }
}
} // namespace

void MeshManager::LoadMeshTransforms(const std::shared_ptr<IMeshSetSink>& set)
{
    if (!set)
        return;
    set->ApplyStoredTransform(ReadSetTransform(m_database));
    const auto boxes = ReadFamily<Box>(m_database, MeshKeys::kMeshBoundingBoxes);
    if (!boxes.empty())
    {
        set->AddMeshPlaceholders(boxes);
        return;
    }
    // Projects written before the box records: the names of the geometry records.
    std::string prefix;
    if (!m_database.IsOpen() || !m_database.MakeKey(MeshKeys::kMeshes, prefix))
        return;
    std::vector<std::string> names;
    m_database.ForEachWithPrefix(prefix, [&names](const std::string& key, const char*, size_t) {
        names.push_back(MeshKeys::NameFromKey(key));
    });
    for (const std::string& name : names)
        set->AddMeshName(name);
}

void MeshManager::LoadMeshes(const std::shared_ptr<IMeshSetSink>& set)
{
    if (!set)
        return;
    const auto colours = ReadFamily<glm::vec3>(m_database, MeshKeys::kMeshColors);
    set->ApplyStoredTransform(ReadSetTransform(m_database));
    const auto meta = ReadFamily<glm::ivec2>(m_database, MeshKeys::kMeshMeta);
    const std::vector<std::string> names = set->GetMeshNameList();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [key, colour] : colours)
            m_storedColours[MeshKeys::NameFromKey(key)] = colour;
        for (const auto& [key, counts] : meta)
            m_meshMeta[MeshKeys::NameFromKey(key)] = counts;
        for (const std::string& name : names)
            m_storedColours.emplace(name, glm::vec3(220.0f));
    }
    std::weak_ptr<IMeshSetSink> weakSet = set;
    TaskManager& tasks = GetTaskManager();
    for (const std::string& name : names)
        tasks.PushBack(new Task([this, name, weakSet](Task::OnComplete& onComplete) {
            try
            {
                LoadMeshTask(name, weakSet, onComplete);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogError, "Mesh %s not loaded: its stored records could not be read (%s)", name.c_str(),
                           error.what());
                onComplete = nullptr;
            }
        }));
}

std::vector<std::shared_ptr<MeshTagRecord>> MeshManager::TagRecordsFor(const std::vector<std::string>& tags)
{
    std::vector<std::shared_ptr<MeshTagRecord>> records;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& tag : tags)
        records.push_back(m_tagRecords[tag]);
    return records;
}

void MeshManager::LoadMeshTask(const std::string& name, std::weak_ptr<IMeshSetSink> set,
                               std::function<void()>& onComplete)
{
    if (m_stopping)
        return;
    std::string key;
    if (!m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshes, name), key))
        return;
    MeshRecord record = m_database.Read(key, MeshRecord{});
    if (!record.IsStored() || m_stopping)
        return;
    const int32_t vertexStride = record.vertexStride;
    const int32_t vertexDataSize = record.vertexDataSize;
    const int32_t indexSize = record.indexSize;
    const int32_t indexDataSize = record.indexDataSize;
    // The stop flag of the store is read between the steps here, not inside.
    auto mesh = std::make_shared<SurfaceMesh>(std::move(record), name, nullptr);
    if (mesh->IsRecordRefused() || m_stopping)
        return;

    const std::vector<std::string> tagNames =
        ReadOr(m_database, MeshKeys::Of(MeshKeys::kMeshSpecificTags, name), std::vector<std::string>{});
    mesh->SetTags(TagRecordsFor(tagNames));

    bool hasMeta = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hasMeta = m_meshMeta.count(name) != 0;
    }
    if (!hasMeta && vertexStride > 0 && indexSize > 0)
    {
        const glm::ivec2 counts(vertexDataSize / vertexStride / 4, indexDataSize / indexSize / 3);
        if (m_stopping)
            return;
        if (m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshMeta, name), key))
            m_database.Write(key, counts);
        m_database.Delete(MeshKeys::Of(MeshKeys::kMeshBoundingBoxes, name));
        if (m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshBoundingBoxes, name), key))
            m_database.Write(key, mesh->GetBoundingBox());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_meshMeta[name] = counts;
    }

    auto material = std::make_shared<MeshMaterialRecord>();
    if (mesh->HasTexCoords())
    {
        LogMessage(LogInfo, "loading texture image for %s", name.c_str());
        *material = ReadOr(m_database, MeshKeys::Of(MeshKeys::kMeshMaterials, name), MeshMaterialRecord{});
    }
    const glm::mat4 transform = ReadOr(m_database, MeshKeys::Of(MeshKeys::kMeshTransformOf, name), glm::mat4(1.0f));
    if (m_stopping)
        return;

    onComplete = [mesh, material, transform, set, name]() {
        // A set that the project replaced meanwhile no longer takes the mesh.
        std::shared_ptr<IMeshSetSink> owner = set.lock();
        if (!owner)
            return;
        if (mesh->HasTexCoords())
            mesh->CreateMaterialTexture(std::move(*material));
        mesh->SetTransform(transform);
        mesh->Upload(true);
        owner->AddMesh(mesh);
        owner->OnMeshLoaded(name, false);
    };
}
