#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportCountJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportCountJSON");
    return open ? open->ExportCountJSON(experiment, path) : false;
}

bool Project::ExportCountCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportCountCSV");
    return open ? open->ExportCountCSV(experiment, path) : false;
}

bool Project::ImportCountJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportCountJSON");
    return open ? open->ImportCountJSON(experiment, path) : false;
}

bool Project::ImportCountCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportCountCSV");
    return open ? open->ImportCountCSV(experiment, path) : false;
}

bool Project::ImportCountCSVFromVaa3D(const std::string& experiment, const std::string& path, glm::vec3)
{
    ProjectImplInterface* open = Open("ImportCountCSVFromVaa3D");
    if (!open)
        return false;
    // The project's extent at unit voxel size, not truncated.
    const glm::vec3 volumeSize = open->GetProjectDimensions(glm::vec3(1.0f));
    return open->ImportCountCSVFromVaa3D(experiment, path, volumeSize);
}
} // namespace ProjectIO
