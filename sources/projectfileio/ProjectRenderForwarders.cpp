#include "projectfileio/Project.h"

namespace ProjectIO
{
void Project::ApplyWindowDefaults(const std::string& values) { m_implementation->ApplyWindowDefaults(values); }
void Project::ApplyContrastDefaults(const std::string& values) { m_implementation->ApplyContrastDefaults(values); }
void Project::ApplyAbsorptionModel() { m_implementation->ApplyAbsorptionModel(); }
void Project::ApplyMIPModel() { m_implementation->ApplyMIPModel(); }

std::vector<glm::ivec2> Project::GetThresholds(const std::string& experiment, int view)
{
    return m_implementation->GetThresholds(experiment, view, static_cast<int>(m_implementation->GetDataType()),
                                           static_cast<int>(m_implementation->GetChannelCount()));
}
} // namespace ProjectIO
