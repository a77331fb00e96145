#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportOnionSeriesCSV");
    return open ? open->ExportOnionSeriesCSV(experiment, path) : false;
}

bool Project::ImportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportOnionSeriesCSV");
    return open ? open->ImportOnionSeriesCSV(experiment, path) : false;
}
} // namespace ProjectIO
