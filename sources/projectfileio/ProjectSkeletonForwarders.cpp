#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportSkeletonSWC(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportSkeletonSWC(experiment, path);
}

bool Project::ExportSkeletonCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportSkeletonCSV(experiment, path);
}

bool Project::ExportAdjacencyListCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportAdjacencyListCSV(experiment, path);
}

bool Project::ImportSkeletonSWC(const std::string& experiment, const std::vector<std::string>& paths)
{
    return m_implementation->ImportSkeletonSWC(experiment, paths);
}

// Unlike the counting-point form, the dimensions given are passed on as they are.
bool Project::ImportSkeletonSWCFromVaa3D(const std::string& experiment, const std::string& path,
                                         glm::vec3 dimensions)
{
    return m_implementation->ImportSkeletonSWCFromVaa3D(experiment, path, dimensions);
}

bool Project::ImportSWCGraph(SWCP::Graph& graph)
{
    return m_implementation->ImportSWCGraph(graph);
}
} // namespace ProjectIO
