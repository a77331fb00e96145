#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ImportMeshOBJs(const std::string& experiment, const std::string& paths)
{
    return m_implementation->ImportMeshOBJs(experiment, paths);
}

bool Project::ImportMeshOBJsSync(const std::string& experiment, const std::vector<boost::filesystem::path>& paths)
{
    return m_implementation->ImportMeshOBJsSync(experiment, paths);
}

bool Project::ExportMeshOBJs(const std::string& experiment, const std::string& names, const std::string& paths)
{
    return m_implementation->ExportMeshOBJs(experiment, names, paths);
}

void Project::CancelMeshIO() { m_implementation->CancelMeshIO(); }

float Project::GetMeshIOPercentage() { return m_implementation->GetMeshIOPercentage(); }

std::string Project::GetMeshIOName() { return m_implementation->GetMeshIOName(); }

std::pair<int, int> Project::GetMeshIOItemizedProgress() { return m_implementation->GetMeshIOItemizedProgress(); }
} // namespace ProjectIO
