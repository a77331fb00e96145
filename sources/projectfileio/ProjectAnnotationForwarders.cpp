#include "projectfileio/Project.h"

namespace ProjectIO
{
int Project::GetNumberOfCounts(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetNumberOfCounts");
    return open ? open->GetNumberOfCounts(experiment) : 0;
}

void Project::DeleteCounts(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("DeleteCounts"))
        open->DeleteCounts(experiment);
}

bool Project::ImportCountLists(const std::vector<std::vector<glm::vec3>>& lists)
{
    ProjectImplInterface* open = Open("ImportCountLists");
    return open ? open->ImportCountLists(lists) : false;
}

int Project::GetNumberOfMeasurements(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetNumberOfMeasurements");
    return open ? open->GetNumberOfMeasurements(experiment) : 0;
}

void Project::DeleteMeasurements(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("DeleteMeasurements"))
        open->DeleteMeasurements(experiment);
}

int Project::GetNumberOfTraces(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetNumberOfTraces");
    return open ? open->GetNumberOfTraces(experiment) : 0;
}

bool Project::DeleteTraces(const std::string& experiment)
{
    ProjectImplInterface* open = Open("DeleteTraces");
    return open ? open->DeleteTraces(experiment) : false;
}

bool Project::ExportTraceJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportTraceJSON");
    return open ? open->ExportTraceJSON(experiment, path) : false;
}

bool Project::ExportTraceCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportTraceCSV");
    return open ? open->ExportTraceCSV(experiment, path) : false;
}

bool Project::ImportTraceJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportTraceJSON");
    return open ? open->ImportTraceJSON(experiment, path) : false;
}

bool Project::ImportTraceCSV(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportTraceCSV");
    return open ? open->ImportTraceCSV(experiment, path) : false;
}

int Project::GetNumberOfOnionSeries(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetNumberOfOnionSeries");
    return open ? open->GetNumberOfOnionSeries(experiment) : 0;
}

bool Project::DeleteOnionSeries(const std::string& experiment)
{
    ProjectImplInterface* open = Open("DeleteOnionSeries");
    return open ? open->DeleteOnionSeries(experiment) : false;
}

bool Project::CreateLabel(const std::string& experiment, const std::string& text)
{
    ProjectImplInterface* open = Open("CreateLabel");
    return open ? open->CreateLabel(experiment, text) : false;
}

bool Project::DeleteLabel(const std::string& experiment, const std::string& label)
{
    ProjectImplInterface* open = Open("DeleteLabel");
    return open ? open->DeleteLabel(experiment, label) : false;
}

std::vector<std::string> Project::GetLabels(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetLabels");
    return open ? open->GetLabels(experiment) : std::vector<std::string>();
}

bool Project::ExportMeshReviewJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ExportMeshReviewJSON");
    return open ? open->ExportMeshReviewJSON(experiment, path) : false;
}

bool Project::ImportMeshReviewJSON(const std::string& experiment, const std::string& path)
{
    ProjectImplInterface* open = Open("ImportMeshReviewJSON");
    return open ? open->ImportMeshReviewJSON(experiment, path) : false;
}

std::vector<glm::vec4> Project::GetCutplanes(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetCutplanes");
    return open ? open->GetCutplanes(experiment) : std::vector<glm::vec4>();
}
} // namespace ProjectIO
