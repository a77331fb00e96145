#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportSkeletonSWC(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportSkeletonSWC");
    return open ? open->ExportSkeletonSWC(experiment, path) : false;
}

bool Project::ExportSkeletonCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportSkeletonCSV");
    return open ? open->ExportSkeletonCSV(experiment, path) : false;
}

bool Project::ExportAdjacencyListCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportAdjacencyListCSV");
    return open ? open->ExportAdjacencyListCSV(experiment, path) : false;
}

bool Project::ImportSkeletonSWC(const std::string& experiment, const std::vector<std::string>& paths)
{
    ProjectImplInterface* open = Open("ImportSkeletonSWC");
    return open ? open->ImportSkeletonSWC(experiment, paths) : false;
}

// Unlike the counting-point form, the dimensions given are passed on as they are.
bool Project::ImportSkeletonSWCFromVaa3D(const std::string& experiment, const std::string& path,
                                         glm::vec3 dimensions)
{
    ProjectImplInterface* open = Open("ImportSkeletonSWCFromVaa3D");
    return open ? open->ImportSkeletonSWCFromVaa3D(experiment, path, dimensions) : false;
}

bool Project::ImportSWCGraph(SWCP::Graph& graph)
{
    ProjectImplInterface* open = Open("ImportSWCGraph");
    return open ? open->ImportSWCGraph(graph) : false;
}
} // namespace ProjectIO
