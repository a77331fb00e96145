#include "projectfileio/Project.h"

namespace ProjectIO
{
bool Project::ExportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportMeasurementJSON");
    return open ? open->ExportMeasurementJSON(experiment, path) : false;
}

bool Project::ExportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportMeasurementCSV");
    return open ? open->ExportMeasurementCSV(experiment, path) : false;
}

bool Project::ImportMeasurementJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportMeasurementJSON");
    return open ? open->ImportMeasurementJSON(experiment, path) : false;
}

bool Project::ImportMeasurementCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportMeasurementCSV");
    return open ? open->ImportMeasurementCSV(experiment, path) : false;
}
} // namespace ProjectIO
