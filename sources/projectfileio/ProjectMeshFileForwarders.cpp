#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ImportMeshOBJs(const std::string& experiment, const std::string& paths)
{
    ProjectImplInterface* open = Open("ImportMeshOBJs");
    return open ? open->ImportMeshOBJs(experiment, paths) : false;
}

bool Project::ImportMeshOBJsSync(const std::string& experiment, const std::vector<boost::filesystem::path>& paths)
{
    ProjectImplInterface* open = Open("ImportMeshOBJsSync");
    return open ? open->ImportMeshOBJsSync(experiment, paths) : false;
}

bool Project::ExportMeshOBJs(const std::string& experiment, const std::string& names, const std::string& paths)
{
    ProjectImplInterface* open = Open("ExportMeshOBJs");
    return open ? open->ExportMeshOBJs(experiment, names, paths) : false;
}

void Project::CancelMeshIO()
{
    if (ProjectImplInterface* open = Open("CancelMeshIO"))
        open->CancelMeshIO();
}

float Project::GetMeshIOPercentage()
{
    ProjectImplInterface* open = Open("GetMeshIOPercentage");
    return open ? open->GetMeshIOPercentage() : 0.0f;
}

std::string Project::GetMeshIOName()
{
    ProjectImplInterface* open = Open("GetMeshIOName");
    return open ? open->GetMeshIOName() : std::string();
}

std::pair<int, int> Project::GetMeshIOItemizedProgress()
{
    ProjectImplInterface* open = Open("GetMeshIOItemizedProgress");
    return open ? open->GetMeshIOItemizedProgress() : std::pair<int, int>();
}
} // namespace ProjectIO
