#include "projectfileio/ProjectMeta.h"

#include <string>

namespace
{
const char kAcquisitionCoordinateKey[] = "acquisitionCoordinate";
const char kCitationKey[] = "citation";
const char kLiveDirectoryKey[] = "liveDirectory";
const char kLiveFilesPerImageKey[] = "liveFilesPerImage";
const char kGrayLevelDensityRatioKey[] = "grayLevelDensityRatio";
const char kSampleWeightKey[] = "sampleWeight";
const char kUseDensityRatioKey[] = "useDensityRatio";
const char kMedianFilterSizeKey[] = "medianFilterSize";
const char kGrayLevelEstimateKey[] = "estimatedGrayLevelCh";
const char kUnpaddedDimensionsKey[] = "originalImageDimensions";
const char kDVIDServerName[] = "dvid_server";
const char kDVIDUUIDName[] = "dvid_uuid";
const char kDVIDDataTypeName[] = "dvid_datatypename";
constexpr uint16_t kDefaultMedianFilterSize = 23;
} // namespace

void ProjectMeta::SetAcquisitionCoordinate(const glm::vec3& coordinate)
{
    m_dbAccessor.Write(kAcquisitionCoordinateKey, coordinate);
}

glm::vec3 ProjectMeta::GetAcquisitionCoordinate()
{
    return m_dbAccessor.Read(kAcquisitionCoordinateKey, glm::vec3(0.0f));
}

void ProjectMeta::SetCitation(const std::string& citation)
{
    m_dbAccessor.WriteString(kCitationKey, citation);
}

std::string ProjectMeta::GetCitation()
{
    return m_dbAccessor.ReadString(kCitationKey, "");
}

void ProjectMeta::SetLiveAcquisitionDirectory(const std::string& directory)
{
    m_dbAccessor.WriteString(kLiveDirectoryKey, directory);
}

std::string ProjectMeta::GetLiveAcquisitionDirectory()
{
    return m_dbAccessor.ReadString(kLiveDirectoryKey, "");
}

void ProjectMeta::SetLiveFilesPerImage(int count)
{
    m_dbAccessor.WriteRawInt(kLiveFilesPerImageKey, count);
}

int ProjectMeta::GetLiveFilesPerImage()
{
    return m_dbAccessor.ReadRawInt(kLiveFilesPerImageKey, 0);
}

bool ProjectMeta::SetDVIDFields(const std::string& experiment, const std::string& server, const std::string& uuid,
                                const std::string& dataTypeName)
{
    if (!SelectExperiment(experiment))
        return false;
    std::string key;
    if (m_dbAccessor.MakeKey(kDVIDServerName, key))
        m_dbAccessor.WriteString(key, server);
    if (m_dbAccessor.MakeKey(kDVIDUUIDName, key))
        m_dbAccessor.WriteString(key, uuid);
    if (m_dbAccessor.MakeKey(kDVIDDataTypeName, key))
        m_dbAccessor.WriteString(key, dataTypeName);
    return true;
}

namespace
{
std::string ReadExperimentString(const ProjectIO::DBAccessor& db, const std::string& name)
{
    std::string key;
    return db.MakeKey(name, key) ? db.ReadString(key, "") : std::string();
}
} // namespace

std::string ProjectMeta::GetDVIDServer(const std::string& experiment)
{
    return SelectExperiment(experiment) ? ReadExperimentString(m_dbAccessor, kDVIDServerName) : std::string();
}

std::string ProjectMeta::GetDVIDUUID(const std::string& experiment)
{
    return SelectExperiment(experiment) ? ReadExperimentString(m_dbAccessor, kDVIDUUIDName) : std::string();
}

std::string ProjectMeta::GetDVIDDataTypeName(const std::string& experiment)
{
    return SelectExperiment(experiment) ? ReadExperimentString(m_dbAccessor, kDVIDDataTypeName) : std::string();
}

float ProjectMeta::GetGrayLevelDensityRatio()
{
    return m_dbAccessor.Read(kGrayLevelDensityRatioKey, 1.0f);
}

void ProjectMeta::SetGrayLevelDensityRatio(float ratio)
{
    m_dbAccessor.Write(kGrayLevelDensityRatioKey, ratio);
}

uint16_t ProjectMeta::GetMedianFilterSize()
{
    return m_dbAccessor.Read(kMedianFilterSizeKey, kDefaultMedianFilterSize);
}

void ProjectMeta::SetMedianFilterSize(uint16_t size)
{
    m_dbAccessor.Write(kMedianFilterSizeKey, size);
}

float ProjectMeta::GetSampleWeight()
{
    return m_dbAccessor.Read(kSampleWeightKey, 0.0f);
}

void ProjectMeta::SetSampleWeight(float weight)
{
    m_dbAccessor.Write(kSampleWeightKey, weight);
}

bool ProjectMeta::GetUseDensityRatio()
{
    return m_dbAccessor.Read(kUseDensityRatioKey, false);
}

void ProjectMeta::SetUseDensityRatio(bool use)
{
    m_dbAccessor.Write(kUseDensityRatioKey, use);
}

uint64_t ProjectMeta::GetTotalGrayLevelEstimate(int channel)
{
    return m_dbAccessor.Read(kGrayLevelEstimateKey + std::to_string(static_cast<int64_t>(channel) + 1), uint64_t(0));
}

void ProjectMeta::SetTotalGrayLevelEstimate(int channel, uint64_t sum)
{
    m_dbAccessor.Write(kGrayLevelEstimateKey + std::to_string(static_cast<int64_t>(channel) + 1), sum);
}

bool ProjectMeta::HasTotalGrayLevelEstimate() const
{
    std::string value;
    return m_dbAccessor.Get(std::string(kGrayLevelEstimateKey) + "1", &value);
}

glm::ivec3 ProjectMeta::GetUnpaddedImageDimensions()
{
    return m_dbAccessor.Read(kUnpaddedDimensionsKey, glm::ivec3(0));
}

void ProjectMeta::SetUnpaddedImageDimensions(const glm::ivec3& dimensions)
{
    m_dbAccessor.Write(kUnpaddedDimensionsKey, dimensions);
}
