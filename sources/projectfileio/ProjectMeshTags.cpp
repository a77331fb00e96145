#include "foundation/meshmanager/MeshKeys.h"
#include "projectfileio/ProjectMeta.h"

#include <algorithm>

namespace
{
using namespace MeshKeys;

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

std::vector<std::string> ProjectMeta::GetTags(const std::string& experiment)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshTags, key))
        return {};
    return m_dbAccessor.Read(key, std::vector<std::string>());
}

bool ProjectMeta::CreateTag(const std::string& experiment, const std::string& tag)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshTags, key))
        return false;
    std::vector<std::string> tags = m_dbAccessor.Read(key, std::vector<std::string>());
    if (Contains(tags, tag))
        return false;
    tags.push_back(tag);
    return m_dbAccessor.Write(key, tags);
}

bool ProjectMeta::DeleteTag(const std::string& experiment, const std::string& tag)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshTags, key))
        return false;
    std::vector<std::string> tags = m_dbAccessor.Read(key, std::vector<std::string>());
    if (!Contains(tags, tag))
        return false;
    m_dbAccessor.Delete(kTagOpacities + tag);
    tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
    return m_dbAccessor.Write(key, tags);
}

bool ProjectMeta::AddTagToMesh(const std::string& experiment, const std::string& tag, const std::string& mesh)
{
    std::string tagsKey, meshKey;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshTags, tagsKey) ||
        !m_dbAccessor.MakeKey(kMeshSpecificTags + mesh, meshKey))
        return false;
    if (!Contains(m_dbAccessor.Read(tagsKey, std::vector<std::string>()), tag))
        return false;
    std::vector<std::string> meshTags = m_dbAccessor.Read(meshKey, std::vector<std::string>());
    if (!Contains(meshTags, tag))
        meshTags.push_back(tag);
    return m_dbAccessor.Write(meshKey, meshTags);
}

bool ProjectMeta::RemoveTagFromMesh(const std::string& experiment, const std::string& tag, const std::string& mesh)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshSpecificTags + mesh, key))
        return false;
    std::vector<std::string> meshTags = m_dbAccessor.Read(key, std::vector<std::string>());
    const auto found = std::find(meshTags.begin(), meshTags.end(), tag);
    if (found == meshTags.end())
        return false;
    meshTags.erase(found);
    return m_dbAccessor.Write(key, meshTags);
}

std::vector<std::string> ProjectMeta::GetMeshTags(const std::string& experiment, const std::string& mesh)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshSpecificTags + mesh, key))
        return {};
    return m_dbAccessor.Read(key, std::vector<std::string>());
}

void ProjectMeta::SetTagOpacity(const std::string& experiment, const std::string& tag, float opacity)
{
    std::string key;
    if (SelectExperiment(experiment) && m_dbAccessor.MakeKey(kTagOpacities + tag, key))
        m_dbAccessor.Write(key, opacity);
}
