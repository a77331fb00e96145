#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportMeasurementJSON(experiment, path);
}

bool Project::ExportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportMeasurementCSV(experiment, path);
}

bool Project::ImportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportMeasurementJSON(experiment, path);
}

bool Project::ImportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportMeasurementCSV(experiment, path);
}
} // namespace ProjectIO
