#include "foundation/roimanager/RoiMetaRecords.h"
#include "projectfileio/Project.h"

#include <algorithm>

namespace ProjectIO
{
std::map<std::string, std::pair<int, int>> Project::GetMeshNamesAndSizes(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetMeshNamesAndSizes");
    return open ? open->GetMeshNamesAndSizes(experiment) : std::map<std::string, std::pair<int, int>>();
}

std::map<std::string, int> Project::GetMeshColors(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetMeshColors");
    return open ? open->GetMeshColors(experiment) : std::map<std::string, int>();
}

bool Project::SetMeshColor(const std::string& experiment, const std::string& mesh, const int& color)
{
    ProjectImplInterface* open = Open("SetMeshColor");
    return open ? open->SetMeshColor(experiment, mesh, color) : false;
}

bool Project::RandomizeMeshColors(const std::string& experiment)
{
    ProjectImplInterface* open = Open("RandomizeMeshColors");
    return open ? open->RandomizeMeshColors(experiment) : false;
}

void Project::DeleteMeshByName(const std::string& experiment, const std::string& mesh)
{
    if (ProjectImplInterface* open = Open("DeleteMeshByName"))
        open->DeleteMeshByName(experiment, mesh);
}

void Project::DeleteAllMeshes(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("DeleteAllMeshes"))
        open->DeleteAllMeshes(experiment);
}

void Project::RenameMesh(const std::string& experiment, const std::string& from, const std::string& to)
{
    if (ProjectImplInterface* open = Open("RenameMesh"))
        open->RenameMesh(experiment, from, to);
}

std::vector<std::string> Project::GetTags(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetTags");
    return open ? open->GetTags(experiment) : std::vector<std::string>();
}

bool Project::CreateTag(const std::string& experiment, const std::string& tag)
{
    ProjectImplInterface* open = Open("CreateTag");
    return open ? open->CreateTag(experiment, tag) : false;
}

bool Project::DeleteTag(const std::string& experiment, const std::string& tag)
{
    ProjectImplInterface* open = Open("DeleteTag");
    return open ? open->DeleteTag(experiment, tag) : false;
}

bool Project::AddTagToMesh(const std::string& experiment, const std::string& tag, const std::string& mesh)
{
    ProjectImplInterface* open = Open("AddTagToMesh");
    return open ? open->AddTagToMesh(experiment, tag, mesh) : false;
}

bool Project::RemoveTagFromMesh(const std::string& experiment, const std::string& tag, const std::string& mesh)
{
    ProjectImplInterface* open = Open("RemoveTagFromMesh");
    return open ? open->RemoveTagFromMesh(experiment, tag, mesh) : false;
}

std::vector<std::string> Project::GetMeshTags(const std::string& experiment, const std::string& mesh)
{
    ProjectImplInterface* open = Open("GetMeshTags");
    return open ? open->GetMeshTags(experiment, mesh) : std::vector<std::string>();
}

void Project::SetTagOpacity(const std::string& experiment, const std::string& tag, float opacity)
{
    if (ProjectImplInterface* open = Open("SetTagOpacity"))
        open->SetTagOpacity(experiment, tag, opacity);
}

int Project::GetNumberOfSkeletonNodes(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetNumberOfSkeletonNodes");
    return open ? open->GetNumberOfSkeletonNodes(experiment) : 0;
}

void Project::DeleteSkeletons(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("DeleteSkeletons"))
        open->DeleteSkeletons(experiment);
}

glm::vec3 Project::GetMinROIPoint(const std::string& experiment, int regionId)
{
    ProjectImplInterface* open = Open("GetMinROIPoint");
    return open ? open->GetMinROIPoint(experiment, regionId) : glm::vec3();
}

glm::vec3 Project::GetMaxROIPoint(const std::string& experiment, int regionId)
{
    ProjectImplInterface* open = Open("GetMaxROIPoint");
    return open ? open->GetMaxROIPoint(experiment, regionId) : glm::vec3();
}

bool Project::SetMaskRaster(Raster raster, int regionId, const std::string& experiment)
{
    ProjectImplInterface* open = Open("SetMaskRaster");
    return open ? open->SetMaskRaster(std::move(raster), regionId, experiment, open->GetBlockSize()) : false;
}

std::vector<int> Project::GetRoiIDList()
{
    std::vector<int> ids;
    ProjectImplInterface* open = Open("GetRoiIDList");
    if (!open)
        return ids;
    const DBAccessor db = open->GetDBAccessor();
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
    ProjectImplInterface* open = Open("SetPDB");
    return open ? open->SetPDB(experiment, id, placement) : false;
}

std::vector<std::string> Project::GetPDBs(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetPDBs");
    return open ? open->GetPDBs(experiment) : std::vector<std::string>();
}

bool Project::DeletePDB(const std::string& experiment, const std::string& id)
{
    ProjectImplInterface* open = Open("DeletePDB");
    return open ? open->DeletePDB(experiment, id) : false;
}

void Project::EmbedPDBs(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("EmbedPDBs"))
        open->EmbedPDBs(experiment);
}

int Project::GetNumberOfMVDPoints(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetNumberOfMVDPoints");
    return open ? open->GetNumberOfMVDPoints(experiment) : 0;
}

bool Project::ImportMultivariateDataCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportMultivariateDataCSV");
    return open ? open->ImportMultivariateDataCSV(experiment, path) : false;
}

void Project::DeleteMultivariateData(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("DeleteMultivariateData"))
        open->DeleteMultivariateData(experiment);
}
} // namespace ProjectIO
