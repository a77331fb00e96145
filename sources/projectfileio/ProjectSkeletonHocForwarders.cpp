#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportSkeletonHOC(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportSkeletonHOC");
    return open ? open->ExportSkeletonHOC(experiment, path) : false;
}

bool Project::ImportSkeletonHOC(const std::string& experiment, const std::vector<std::string>& paths)
{
    ProjectImplInterface* open = Open("ImportSkeletonHOC");
    return open ? open->ImportSkeletonHOC(experiment, paths) : false;
}
} // namespace ProjectIO
