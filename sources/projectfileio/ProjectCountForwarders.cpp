#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportCountJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportCountJSON(experiment, path);
}

bool Project::ExportCountCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportCountCSV(experiment, path);
}

bool Project::ImportCountJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportCountJSON(experiment, path);
}

bool Project::ImportCountCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportCountCSV(experiment, path);
}

bool Project::ImportCountCSVFromVaa3D(const std::string& experiment, const std::string& path, glm::vec3)
{
    // The project's extent at unit voxel size, not truncated.
    const glm::vec3 volumeSize = m_implementation->GetProjectDimensions(glm::vec3(1.0f));
    return m_implementation->ImportCountCSVFromVaa3D(experiment, path, volumeSize);
}
} // namespace ProjectIO
