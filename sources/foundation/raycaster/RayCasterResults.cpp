#include "foundation/raycaster/RayCaster.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "capture/ImageFiles.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
const std::string kMicrometre = "\xCE\xBCm";

// "%f" of a number, or "n/a" for one that is not a number or infinite (a zero
// gray-level estimate, area or core).
std::string Fixed(float value)
{
    if (!std::isfinite(value))
        return "n/a";
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

// The stream's default form (six significant digits), or "n/a" as above.
template <typename T>
std::string Plain(T value)
{
    if (!std::isfinite(static_cast<double>(value)))
        return "n/a";
    std::ostringstream out;
    out << value;
    return out.str();
}

// The unit as the export's single-byte text writes it: the micro sign in Latin-1.
std::string Latin1Unit(const std::string& unit)
{
    return unit == kMicrometre ? std::string("\xB5m") : unit;
}
} // namespace

glm::vec2 RayCaster::UnitFactors(const std::string& unit)
{
    if (unit == "nm")
        return {1e-21f, 0.001f};
    if (unit == kMicrometre)
        return {1e-12f, 1.0f};
    if (unit == "mm")
        return {0.001f, 1000.0f};
    if (unit == "cm")
        return {1.0f, 10000.0f};
    if (unit == "m")
        return {1e6f, 1e6f};
    return {1.0f, 1.0f};
}

RayCaster::SiteProperties RayCaster::ComputeProperties(const RayCasterSample& sample, const SavedSite& site)
{
    const glm::vec2 factors = UnitFactors(sample.unit);
    SiteProperties p;
    p.thicknessUm = site.avgThickness * factors.y;
    const glm::vec3& vs = sample.voxelSize;
    const float voxelVolume = vs.x * vs.y * vs.z * factors.x;
    const float voxels = static_cast<float>(sample.dimensions.x) * static_cast<float>(sample.dimensions.y) *
                         static_cast<float>(sample.dimensions.z);
    const float g = static_cast<float>(sample.totalGrayLevel);
    const float meanCoreGray = static_cast<float>(site.coreGraySum / site.coreVoxelCount);
    p.coreVolume = voxelVolume * static_cast<float>(site.coreVoxelCount);
    if (sample.useDensityRatio)
    {
        const float r = sample.grayLevelDensityRatio;
        p.sampleWeight = (g / voxels) * r * voxelVolume * voxels;
        p.coreMass = meanCoreGray * r * p.coreVolume;
    }
    else
    {
        p.sampleWeight = sample.sampleWeight;
        p.coreMass = sample.sampleWeight / g * static_cast<float>(site.coreGraySum);
        p.calibratedRatio = p.coreMass / (meanCoreGray * p.coreVolume);
    }
    p.basisWeight = (p.sampleWeight / g) * static_cast<float>(site.boxGraySum / site.crossSectionArea);
    p.density = p.coreMass / p.coreVolume;
    // Without a basis weight there is no capacity either (not 0 from a division by
    // infinity).
    p.capacity = std::isfinite(p.basisWeight) ? p.thicknessUm * site.porosity / p.basisWeight : std::nanf("");
    return p;
}

std::string RayCaster::FormatResultsText(const RayCasterSample& sample, const SavedSite& site,
                                         const SiteProperties& properties)
{
    const bool hasUnit = !sample.unit.empty();
    const std::string areaUnit = hasUnit ? "g/m\xC2\xB2" : "g/unknown unit\xC2\xB2";
    const std::string capacityUnit = hasUnit ? "cc/g" : "unknown unit/g";
    return "Average Thickness: " + Fixed(site.avgThickness) + " " + sample.unit + "\n" +
           "Basis Weight: " + Fixed(properties.basisWeight) + " " + areaUnit + "\n" +
           "Average Porosity: " + Fixed(site.porosity) + "\n" + "Volumetric Density: " + Fixed(properties.density) +
           " g/cc\n" + "Capacity: " + Fixed(properties.capacity) + " " + capacityUnit;
}

RayCaster::SavedSite RayCaster::CurrentSite() const
{
    SavedSite site;
    site.avgThickness = m_avgThickness;
    site.avgGray = static_cast<float>(m_avgGray);
    site.porosity = m_porosity;
    site.boxGraySum = m_boxGraySum;
    site.crossSectionArea = m_crossSectionArea;
    site.coreVoxelCount = m_coreVoxelCount;
    site.coreGraySum = m_coreGraySum;
    site.placement = m_modelMatrix;
    site.available = m_resultsAvailable;
    return site;
}

void RayCaster::BuildResultsText(const glm::mat4& placement)
{
    RayCasterSample sample;
    if (m_host == nullptr || !m_host->GetSample(sample))
        return;
    const SavedSite site = CurrentSite();
    const SiteProperties properties = ComputeProperties(sample, site);
    // A site without gray levels or a core calibrates nothing: the stored ratio would
    // not be a number.
    if (!sample.useDensityRatio && std::isfinite(properties.calibratedRatio))
        m_host->SetGrayLevelDensityRatio(properties.calibratedRatio);

    SiteLabel result;
    result.placement = placement;
    m_host->MakeLabel(FormatResultsText(sample, site, properties), "Small", false, result.size, result.texture);
    m_resultLabels.push_back(result);

    SiteLabel number;
    number.placement = placement;
    m_host->MakeLabel(std::to_string(m_numberLabels.size() + 1), "Medium", true, number.size, number.texture);
    m_numberLabels.push_back(number);
}

std::string RayCaster::CsvHeader(const std::string& unit)
{
    if (!unit.empty())
        return "Filename, Site Number, Basis Weight (g/m\xB2), Average Thickness (" + Latin1Unit(unit) +
               "), Average Porosity, Volumetric Density (g/cc), Capacity (cc/g), , Average Gray Level, Site Gray "
               "Level Sum, Cross-Sectional Area (m\xB2), Site Gray Level / Cross-Sectional Area, Sample Weight (g), "
               "Sample Gray Level Sum";
    return "Filename, Site Number, Basis Weight (g/unknown unit), Average Thickness (unknown Unit), Average "
           "Porosity, Volumetric Density (g/unknown unit), Capacity (unknown unit/g), , Average Gray Level, Gray "
           "Level Sum, Cross-Sectional Area (unknown Unit),Site Gray Level / Cross-Sectional Area, Sample Weight "
           "(g), Sample Gray Level Sum";
}

std::string RayCaster::CsvRow(const RayCasterSample& sample, int32_t key, const SavedSite& site)
{
    const SiteProperties p = ComputeProperties(sample, site);
    const std::string fields[] = {sample.name,
                                  std::to_string(key + 1),
                                  Plain(p.basisWeight),
                                  Plain(site.avgThickness),
                                  Plain(site.porosity),
                                  Plain(p.coreMass / p.coreVolume),
                                  Plain(p.capacity),
                                  std::string(),
                                  Plain(site.avgGray),
                                  Plain(site.boxGraySum),
                                  Plain(site.crossSectionArea),
                                  Plain(static_cast<float>(site.boxGraySum / site.crossSectionArea)),
                                  Plain(p.sampleWeight),
                                  std::to_string(sample.totalGrayLevel)};
    std::string row = fields[0];
    for (size_t i = 1; i < std::size(fields); ++i)
        row += ", " + fields[i];
    return row;
}

void RayCaster::RequestExport()
{
    m_exportPending->store(true);
    m_exportWritten = false;
}

void RayCaster::ExportCSV()
{
    if (m_exportWritten || !m_exportPending->load())
        return;
    m_exportWritten = true;
    RayCasterSample sample;
    if (m_host == nullptr || !m_host->GetSample(sample))
    {
        m_exportPending->store(false);
        return;
    }
    // The name becomes part of a path: it must stay one component.
    std::string fileName = sample.fileName;
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string::npos || fileName == "." ||
        fileName == "..")
        fileName = "project";
    const std::string base = "RayCaster/" + fileName + TQ::FileSystem::GenDateTimeSecStr();
    m_lastExportBase = base;

    CaptureManager* capture = m_host->GetCaptureManager();
    if (capture != nullptr)
    {
        const std::shared_ptr<std::atomic<bool>> pending = m_exportPending;
        auto receiver = std::make_shared<FrameCallbackReceiver>(
            glm::ivec2(kExportPictureSize), false, [capture, base, pending](Raster frame) {
                capture->SetIsThumbnailCapture(false);
                TaskManager::GetInstance().PushFront(new Task([frame, base, pending](Task::OnComplete&) {
                    const Raster picture = frame.Resize(glm::ivec3(kExportPictureSize, kExportPictureSize, 1));
                    WritePngFile(picture, base + ".png", TQ::Location::Documents, true);
                    pending->store(false);
                }));
            });
        capture->SetReciever(receiver);
        capture->SetIsThumbnailCapture(true);
    }
    else
    {
        LogMessage(LogWarning, "No capture service: the ray caster's export has no picture.");
        m_exportPending->store(false);
    }

    const boost::filesystem::path csvPath = TQ::FileSystem::GetAbsolutePath(base + ".csv", TQ::Location::Documents);
    boost::system::error_code error;
    boost::filesystem::create_directories(csvPath.parent_path(), error);
    bool written = false;
    {
        std::ofstream out(csvPath.string(), std::ios::out | std::ios::trunc);
        if (out)
        {
            out << CsvHeader(sample.unit) << "\n";
            for (int32_t key = 0; key < static_cast<int32_t>(m_savedSites.size()); ++key)
                out << CsvRow(sample, key, m_savedSites[key]) << "\n" << std::flush;
            out.close();
            written = !out.fail();
        }
    }
    if (written)
        m_host->ShowMessage("Exported CSV", kExportMessageMs);
    else
    {
        LogMessage(LogError, "The ray caster's CSV file \"%s\" could not be written.", csvPath.string().c_str());
        m_host->ShowMessage("Could not write the CSV file", kExportMessageMs);
    }
}
