#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportOnionSeriesCSV(experiment, path);
}

bool Project::ImportOnionSeriesCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportOnionSeriesCSV(experiment, path);
}
} // namespace ProjectIO
