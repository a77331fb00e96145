#include "projectfileio/Project.h"

namespace ProjectIO
{
void Project::SetAcquisitionCoordinate(const glm::vec3& coordinate)
{
    if (ProjectImplInterface* open = Open("SetAcquisitionCoordinate"))
        open->SetAcquisitionCoordinate(coordinate);
}

glm::vec3 Project::GetAcquisitionCoordinate()
{
    ProjectImplInterface* open = Open("GetAcquisitionCoordinate");
    return open ? open->GetAcquisitionCoordinate() : glm::vec3();
}

void Project::SetCitation(const std::string& citation)
{
    if (ProjectImplInterface* open = Open("SetCitation"))
        open->SetCitation(citation);
}

std::string Project::GetCitation()
{
    ProjectImplInterface* open = Open("GetCitation");
    return open ? open->GetCitation() : std::string();
}

void Project::SetLiveAcquisitionDirectory(const std::string& directory)
{
    if (ProjectImplInterface* open = Open("SetLiveAcquisitionDirectory"))
        open->SetLiveAcquisitionDirectory(directory);
}

std::string Project::GetLiveAcquisitionDirectory()
{
    ProjectImplInterface* open = Open("GetLiveAcquisitionDirectory");
    return open ? open->GetLiveAcquisitionDirectory() : std::string();
}

void Project::SetLiveFilesPerImage(int count)
{
    if (ProjectImplInterface* open = Open("SetLiveFilesPerImage"))
        open->SetLiveFilesPerImage(count);
}

int Project::GetLiveFilesPerImage()
{
    ProjectImplInterface* open = Open("GetLiveFilesPerImage");
    return open ? open->GetLiveFilesPerImage() : 0;
}

bool Project::SetDVIDFields(const std::string& experiment, const std::string& server, const std::string& uuid,
                            const std::string& dataTypeName)
{
    ProjectImplInterface* open = Open("SetDVIDFields");
    return open ? open->SetDVIDFields(experiment, server, uuid, dataTypeName) : false;
}

std::string Project::GetDVIDServer(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetDVIDServer");
    return open ? open->GetDVIDServer(experiment) : std::string();
}

std::string Project::GetDVIDUUID(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetDVIDUUID");
    return open ? open->GetDVIDUUID(experiment) : std::string();
}

std::string Project::GetDVIDDataTypeName(const std::string& experiment)
{
    ProjectImplInterface* open = Open("GetDVIDDataTypeName");
    return open ? open->GetDVIDDataTypeName(experiment) : std::string();
}

float Project::GetGrayLevelDensityRatio()
{
    ProjectImplInterface* open = Open("GetGrayLevelDensityRatio");
    return open ? open->GetGrayLevelDensityRatio() : 0.0f;
}

void Project::SetGrayLevelDensityRatio(float ratio)
{
    if (ProjectImplInterface* open = Open("SetGrayLevelDensityRatio"))
        open->SetGrayLevelDensityRatio(ratio);
}

uint16_t Project::GetMedianFilterSize()
{
    ProjectImplInterface* open = Open("GetMedianFilterSize");
    return open ? open->GetMedianFilterSize() : 0;
}

void Project::SetMedianFilterSize(uint16_t size)
{
    if (ProjectImplInterface* open = Open("SetMedianFilterSize"))
        open->SetMedianFilterSize(size);
}

float Project::GetSampleWeight()
{
    ProjectImplInterface* open = Open("GetSampleWeight");
    return open ? open->GetSampleWeight() : 0.0f;
}

void Project::SetSampleWeight(float weight)
{
    if (ProjectImplInterface* open = Open("SetSampleWeight"))
        open->SetSampleWeight(weight);
}

bool Project::GetUseDensityRatio()
{
    ProjectImplInterface* open = Open("GetUseDensityRatio");
    return open ? open->GetUseDensityRatio() : false;
}

void Project::SetUseDensityRatio(bool use)
{
    if (ProjectImplInterface* open = Open("SetUseDensityRatio"))
        open->SetUseDensityRatio(use);
}

uint64_t Project::GetTotalGrayLevelEstimate(int channel)
{
    ProjectImplInterface* open = Open("GetTotalGrayLevelEstimate");
    return open ? open->GetTotalGrayLevelEstimate(channel) : 0;
}

void Project::SetTotalGrayLevelEstimate(int channel, uint64_t sum)
{
    if (ProjectImplInterface* open = Open("SetTotalGrayLevelEstimate"))
        open->SetTotalGrayLevelEstimate(channel, sum);
}

bool Project::HasTotalGrayLevelEstimate() const
{
    ProjectImplInterface* open = Open("HasTotalGrayLevelEstimate");
    return open ? open->HasTotalGrayLevelEstimate() : false;
}

glm::ivec3 Project::GetUnpaddedImageDimensions()
{
    ProjectImplInterface* open = Open("GetUnpaddedImageDimensions");
    return open ? open->GetUnpaddedImageDimensions() : glm::ivec3();
}

void Project::SetUnpaddedImageDimensions(const glm::ivec3& dimensions)
{
    if (ProjectImplInterface* open = Open("SetUnpaddedImageDimensions"))
        open->SetUnpaddedImageDimensions(dimensions);
}

void Project::ApplyWindowDefaults(const std::string& values)
{
    if (ProjectImplInterface* open = Open("ApplyWindowDefaults"))
        open->ApplyWindowDefaults(values);
}

void Project::ApplyContrastDefaults(const std::string& values)
{
    if (ProjectImplInterface* open = Open("ApplyContrastDefaults"))
        open->ApplyContrastDefaults(values);
}

void Project::ApplyAbsorptionModel()
{
    if (ProjectImplInterface* open = Open("ApplyAbsorptionModel"))
        open->ApplyAbsorptionModel();
}

void Project::ApplyMIPModel()
{
    if (ProjectImplInterface* open = Open("ApplyMIPModel"))
        open->ApplyMIPModel();
}

std::vector<glm::ivec2> Project::GetThresholds(const std::string& experiment, int view)
{
    ProjectImplInterface* open = Open("GetThresholds");
    if (!open)
        return {};
    return open->GetThresholds(experiment, view, static_cast<int>(open->GetDataType()),
                               static_cast<int>(open->GetChannelCount()));
}
} // namespace ProjectIO
