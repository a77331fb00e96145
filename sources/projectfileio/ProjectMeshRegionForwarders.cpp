#include "foundation/roimanager/RoiMetaRecords.h"
#include "projectfileio/Project.h"

#include <algorithm>

namespace ProjectIO
{
std::map<std::string, std::pair<int, int>> Project::GetMeshNamesAndSizes(const std::string& experiment)
{
    return m_implementation->GetMeshNamesAndSizes(experiment);
}

std::map<std::string, int> Project::GetMeshColors(const std::string& experiment)
{
    return m_implementation->GetMeshColors(experiment);
}

bool Project::SetMeshColor(const std::string& experiment, const std::string& mesh, const int& color)
{
    return m_implementation->SetMeshColor(experiment, mesh, color);
}

bool Project::RandomizeMeshColors(const std::string& experiment)
{
    return m_implementation->RandomizeMeshColors(experiment);
}

void Project::DeleteMeshByName(const std::string& experiment, const std::string& mesh)
{
    m_implementation->DeleteMeshByName(experiment, mesh);
}

void Project::DeleteAllMeshes(const std::string& experiment)
{
    m_implementation->DeleteAllMeshes(experiment);
}

void Project::RenameMesh(const std::string& experiment, const std::string& from, const std::string& to)
{
    m_implementation->RenameMesh(experiment, from, to);
}

std::vector<std::string> Project::GetTags(const std::string& experiment)
{
    return m_implementation->GetTags(experiment);
}

bool Project::CreateTag(const std::string& experiment, const std::string& tag)
{
    return m_implementation->CreateTag(experiment, tag);
}

bool Project::DeleteTag(const std::string& experiment, const std::string& tag)
{
    return m_implementation->DeleteTag(experiment, tag);
}

bool Project::AddTagToMesh(const std::string& experiment, const std::string& tag, const std::string& mesh)
{
    return m_implementation->AddTagToMesh(experiment, tag, mesh);
}

bool Project::RemoveTagFromMesh(const std::string& experiment, const std::string& tag, const std::string& mesh)
{
    return m_implementation->RemoveTagFromMesh(experiment, tag, mesh);
}

std::vector<std::string> Project::GetMeshTags(const std::string& experiment, const std::string& mesh)
{
    return m_implementation->GetMeshTags(experiment, mesh);
}

void Project::SetTagOpacity(const std::string& experiment, const std::string& tag, float opacity)
{
    m_implementation->SetTagOpacity(experiment, tag, opacity);
}

int Project::GetNumberOfSkeletonNodes(const std::string& experiment)
{
    return m_implementation->GetNumberOfSkeletonNodes(experiment);
}

void Project::DeleteSkeletons(const std::string& experiment)
{
    m_implementation->DeleteSkeletons(experiment);
}

glm::vec3 Project::GetMinROIPoint(const std::string& experiment, int regionId)
{
    return m_implementation->GetMinROIPoint(experiment, regionId);
}

glm::vec3 Project::GetMaxROIPoint(const std::string& experiment, int regionId)
{
    return m_implementation->GetMaxROIPoint(experiment, regionId);
}

bool Project::SetMaskRaster(Raster raster, int regionId, const std::string& experiment)
{
    return m_implementation->SetMaskRaster(std::move(raster), regionId, experiment, m_implementation->GetBlockSize());
}

std::vector<int> Project::GetRoiIDList()
{
    std::vector<int> ids;
    const DBAccessor db = GetDBAccessor();
    std::string prefix;
    if (!DBAccessor::ComposeKey(db.GetExperiment(), "roiMeta::", prefix))
        return ids;
    std::vector<std::pair<std::string, ROIManager::RoiMeta>> regions;
    ReadRoiMetaRecords(db, prefix, regions);
    for (const auto& region : regions)
        ids.push_back(region.second.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool Project::SetPDB(const std::string& experiment, const std::string& id, const glm::mat4& placement)
{
    return m_implementation->SetPDB(experiment, id, placement);
}

std::vector<std::string> Project::GetPDBs(const std::string& experiment)
{
    return m_implementation->GetPDBs(experiment);
}

bool Project::DeletePDB(const std::string& experiment, const std::string& id)
{
    return m_implementation->DeletePDB(experiment, id);
}

void Project::EmbedPDBs(const std::string& experiment)
{
    m_implementation->EmbedPDBs(experiment);
}

int Project::GetNumberOfMVDPoints(const std::string& experiment)
{
    return m_implementation->GetNumberOfMVDPoints(experiment);
}

bool Project::ImportMultivariateDataCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportMultivariateDataCSV(experiment, path);
}

void Project::DeleteMultivariateData(const std::string& experiment)
{
    m_implementation->DeleteMultivariateData(experiment);
}
} // namespace ProjectIO
