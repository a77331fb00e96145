#include "projectfileio/Project.h"

namespace ProjectIO
{
int Project::GetNumberOfCounts(const std::string& experiment)
{
    return m_implementation->GetNumberOfCounts(experiment);
}

void Project::DeleteCounts(const std::string& experiment) { m_implementation->DeleteCounts(experiment); }

bool Project::ImportCountLists(const std::vector<std::vector<glm::vec3>>& lists)
{
    return m_implementation->ImportCountLists(lists);
}

int Project::GetNumberOfMeasurements(const std::string& experiment)
{
    return m_implementation->GetNumberOfMeasurements(experiment);
}

void Project::DeleteMeasurements(const std::string& experiment) { m_implementation->DeleteMeasurements(experiment); }

int Project::GetNumberOfTraces(const std::string& experiment)
{
    return m_implementation->GetNumberOfTraces(experiment);
}

bool Project::DeleteTraces(const std::string& experiment) { return m_implementation->DeleteTraces(experiment); }

bool Project::ExportTraceJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportTraceJSON(experiment, path);
}

bool Project::ExportTraceCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportTraceCSV(experiment, path);
}

bool Project::ImportTraceJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportTraceJSON(experiment, path);
}

bool Project::ImportTraceCSV(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportTraceCSV(experiment, path);
}

int Project::GetNumberOfOnionSeries(const std::string& experiment)
{
    return m_implementation->GetNumberOfOnionSeries(experiment);
}

bool Project::DeleteOnionSeries(const std::string& experiment)
{
    return m_implementation->DeleteOnionSeries(experiment);
}

bool Project::CreateLabel(const std::string& experiment, const std::string& text)
{
    return m_implementation->CreateLabel(experiment, text);
}

bool Project::DeleteLabel(const std::string& experiment, const std::string& label)
{
    return m_implementation->DeleteLabel(experiment, label);
}

std::vector<std::string> Project::GetLabels(const std::string& experiment)
{
    return m_implementation->GetLabels(experiment);
}

bool Project::ExportMeshReviewJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ExportMeshReviewJSON(experiment, path);
}

bool Project::ImportMeshReviewJSON(const std::string& experiment, const std::string& path)
{
    return m_implementation->ImportMeshReviewJSON(experiment, path);
}

std::vector<glm::vec4> Project::GetCutplanes(const std::string& experiment)
{
    return m_implementation->GetCutplanes(experiment);
}
} // namespace ProjectIO
