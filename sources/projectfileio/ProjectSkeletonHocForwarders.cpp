#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportSkeletonHOC(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportSkeletonHOC(experiment, path);
}

bool Project::ImportSkeletonHOC(const std::string& experiment, const std::vector<std::string>& paths)
{
    return m_implementation->ImportSkeletonHOC(experiment, paths);
}
} // namespace ProjectIO
