#include "projectfileio/Project.h"

namespace ProjectIO
{
void Project::SetAcquisitionCoordinate(const glm::vec3& coordinate)
{
    m_implementation->SetAcquisitionCoordinate(coordinate);
}

glm::vec3 Project::GetAcquisitionCoordinate() { return m_implementation->GetAcquisitionCoordinate(); }

void Project::SetCitation(const std::string& citation) { m_implementation->SetCitation(citation); }

std::string Project::GetCitation() { return m_implementation->GetCitation(); }

void Project::SetLiveAcquisitionDirectory(const std::string& directory)
{
    m_implementation->SetLiveAcquisitionDirectory(directory);
}

std::string Project::GetLiveAcquisitionDirectory() { return m_implementation->GetLiveAcquisitionDirectory(); }

void Project::SetLiveFilesPerImage(int count) { m_implementation->SetLiveFilesPerImage(count); }

int Project::GetLiveFilesPerImage() { return m_implementation->GetLiveFilesPerImage(); }

bool Project::SetDVIDFields(const std::string& experiment, const std::string& server, const std::string& uuid,
                            const std::string& dataTypeName)
{
    return m_implementation->SetDVIDFields(experiment, server, uuid, dataTypeName);
}

std::string Project::GetDVIDServer(const std::string& experiment)
{
    return m_implementation->GetDVIDServer(experiment);
}

std::string Project::GetDVIDUUID(const std::string& experiment) { return m_implementation->GetDVIDUUID(experiment); }

std::string Project::GetDVIDDataTypeName(const std::string& experiment)
{
    return m_implementation->GetDVIDDataTypeName(experiment);
}

float Project::GetGrayLevelDensityRatio() { return m_implementation->GetGrayLevelDensityRatio(); }

void Project::SetGrayLevelDensityRatio(float ratio) { m_implementation->SetGrayLevelDensityRatio(ratio); }

uint16_t Project::GetMedianFilterSize() { return m_implementation->GetMedianFilterSize(); }

void Project::SetMedianFilterSize(uint16_t size) { m_implementation->SetMedianFilterSize(size); }

float Project::GetSampleWeight() { return m_implementation->GetSampleWeight(); }

void Project::SetSampleWeight(float weight) { m_implementation->SetSampleWeight(weight); }

bool Project::GetUseDensityRatio() { return m_implementation->GetUseDensityRatio(); }

void Project::SetUseDensityRatio(bool use) { m_implementation->SetUseDensityRatio(use); }

uint64_t Project::GetTotalGrayLevelEstimate(int channel)
{
    return m_implementation->GetTotalGrayLevelEstimate(channel);
}

void Project::SetTotalGrayLevelEstimate(int channel, uint64_t sum)
{
    m_implementation->SetTotalGrayLevelEstimate(channel, sum);
}

bool Project::HasTotalGrayLevelEstimate() const
{
    return m_implementation->HasTotalGrayLevelEstimate();
}

glm::ivec3 Project::GetUnpaddedImageDimensions() { return m_implementation->GetUnpaddedImageDimensions(); }

void Project::SetUnpaddedImageDimensions(const glm::ivec3& dimensions)
{
    m_implementation->SetUnpaddedImageDimensions(dimensions);
}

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
