#include "FakeRayCasterHost.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "foundation/raycaster/RayCaster.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

using ZvTest::FakeRayCasterHost;

namespace
{
const std::string kMicro = "\xCE\xBCm";

// A site whose numbers are easy to follow: 100 core voxels of gray 50, a box gray
// sum of 20000 over an area of 2 square units.
RayCaster::SavedSite Site(float thickness = 10.0f, float porosity = 0.25f)
{
    RayCaster::SavedSite site;
    site.avgThickness = thickness;
    site.avgGray = 37.5f;
    site.porosity = porosity;
    site.boxGraySum = 20000.0;
    site.crossSectionArea = 2.0f;
    site.coreVoxelCount = 100.0;
    site.coreGraySum = 5000.0;
    site.available = true;
    return site;
}

// 10 x 10 x 10 voxels of 2 units, 4 grams, 40000 gray levels in all.
RayCasterSample Sample(const std::string& unit)
{
    RayCasterSample sample;
    sample.name = "slab";
    sample.fileName = "slab";
    sample.unit = unit;
    sample.voxelSize = glm::vec3(2.0f);
    sample.dimensions = glm::ivec3(10);
    sample.sampleWeight = 4.0f;
    sample.totalGrayLevel = 40000;
    sample.grayLevelDensityRatio = 0.5f;
    return sample;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(RayCasterResults, PropertiesFollowTheUnitAndTheDensityRatio)
{
    // Without the ratio the sample's own weight is spread by gray level:
    // basis weight = 4 / 40000 * 20000 / 2 = 1, core mass = 4 / 40000 * 5000 = 0.5.
    const RayCaster::SiteProperties own = RayCaster::ComputeProperties(Sample(kMicro), Site());
    EXPECT_FLOAT_EQ(own.sampleWeight, 4.0f);
    EXPECT_FLOAT_EQ(own.basisWeight, 1.0f);
    EXPECT_FLOAT_EQ(own.coreMass, 0.5f);
    EXPECT_FLOAT_EQ(own.coreVolume, 8e-12f * 100.0f);
    EXPECT_FLOAT_EQ(own.density, 0.5f / 8e-10f);
    // Micrometres are the capacity's thickness unit already.
    EXPECT_FLOAT_EQ(own.capacity, 10.0f * 0.25f / 1.0f);
    EXPECT_FLOAT_EQ(own.calibratedRatio, 0.5f / (50.0f * 8e-10f));

    // With the ratio the weight is estimated from the volume's mean gray level.
    RayCasterSample withRatio = Sample("mm");
    withRatio.useDensityRatio = true;
    const RayCaster::SiteProperties estimated = RayCaster::ComputeProperties(withRatio, Site());
    const float voxelVolume = 8.0f * 0.001f;
    EXPECT_FLOAT_EQ(estimated.sampleWeight, 40.0f * 0.5f * voxelVolume * 1000.0f);
    EXPECT_FLOAT_EQ(estimated.coreMass, 50.0f * 0.5f * voxelVolume * 100.0f);
    EXPECT_FLOAT_EQ(estimated.thicknessUm, 10000.0f);

    for (const auto& [unit, factors] : std::vector<std::pair<std::string, glm::vec2>>{
             {"nm", {1e-21f, 0.001f}}, {kMicro, {1e-12f, 1.0f}}, {"mm", {0.001f, 1000.0f}},
             {"cm", {1.0f, 10000.0f}}, {"m", {1e6f, 1e6f}}, {"um", {1.0f, 1.0f}}, {"", {1.0f, 1.0f}}})
        EXPECT_EQ(RayCaster::UnitFactors(unit), factors) << unit;
}

TEST(RayCasterResults, TheResultsTextNamesItsUnitsOrSaysTheyAreUnknown)
{
    const RayCaster::SavedSite site = Site();
    RayCasterSample micro = Sample(kMicro);
    EXPECT_EQ(RayCaster::FormatResultsText(micro, site, RayCaster::ComputeProperties(micro, site)),
              "Average Thickness: 10.000000 \xCE\xBCm\n"
              "Basis Weight: 1.000000 g/m\xC2\xB2\n"
              "Average Porosity: 0.250000\n"
              "Volumetric Density: 625000000.000000 g/cc\n"
              "Capacity: 2.500000 cc/g");

    const RayCasterSample none = Sample("");
    EXPECT_EQ(RayCaster::FormatResultsText(none, site, RayCaster::ComputeProperties(none, site)),
              "Average Thickness: 10.000000 \n"
              "Basis Weight: 1.000000 g/unknown unit\xC2\xB2\n"
              "Average Porosity: 0.250000\n"
              "Volumetric Density: 0.000625 g/cc\n"
              "Capacity: 2.500000 unknown unit/g");

    // A volume without a gray level estimate has no weights to spread: the
    // derived numbers are not available rather than infinite.
    RayCasterSample dark = Sample(kMicro);
    dark.totalGrayLevel = 0;
    const std::string text = RayCaster::FormatResultsText(dark, site, RayCaster::ComputeProperties(dark, site));
    EXPECT_NE(text.find("Basis Weight: n/a g/m"), std::string::npos) << text;
    EXPECT_NE(text.find("Capacity: n/a cc/g"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_NE(text.find("Average Porosity: 0.250000"), std::string::npos);
}

TEST(RayCasterResults, SavingASiteLabelsItAndRecalibratesOnlyWithoutTheRatio)
{
    FakeRayCasterHost host;
    host.sample = Sample(kMicro);
    RayCaster rays(&host);
    const glm::mat4 first = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    rays.BuildResultsText(first);
    rays.BuildResultsText(glm::mat4(2.0f));

    // The results in the small style, the site's number in the medium one.
    ASSERT_EQ(host.labels.size(), 4u);
    EXPECT_EQ(host.labels[0].style, "Small");
    EXPECT_FALSE(host.labels[0].flag);
    EXPECT_EQ(host.labels[0].text.rfind("Average Thickness: ", 0), 0u);
    EXPECT_EQ(host.labels[1].text, "1");
    EXPECT_EQ(host.labels[1].style, "Medium");
    EXPECT_TRUE(host.labels[1].flag);
    EXPECT_EQ(host.labels[3].text, "2");
    ASSERT_EQ(rays.GetResultLabels().size(), 2u);
    ASSERT_EQ(rays.GetNumberLabels().size(), 2u);
    EXPECT_EQ(rays.GetNumberLabels()[0].placement, first);
    EXPECT_EQ(rays.GetNumberLabels()[0].size, glm::ivec2(8, 20));

    // A measurement without a core calibrates nothing: the ratio stays a number.
    EXPECT_TRUE(host.storedRatios.empty());

    host.sample.useDensityRatio = true;
    host.labels.clear();
    rays.BuildResultsText(first);
    EXPECT_TRUE(host.storedRatios.empty());
    EXPECT_EQ(host.labels.size(), 2u);
}

class RayCasterExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_documents.emplace("XDG_DOCUMENTS_DIR", (m_dir / "Documents").string());
        m_host.sample = Sample(kMicro);
        m_host.capture = &m_capture;
    }
    void TearDown() override
    {
        TaskManager::GetInstance().WaitUntilIdle();
        m_documents.reset();
    }

    boost::filesystem::path Folder() const { return m_dir / "Documents" / "Zovista" / "RayCaster"; }
    boost::filesystem::path Csv(const RayCaster& rays) const
    {
        return m_dir / "Documents" / "Zovista" / (rays.GetLastExportBase() + ".csv");
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_documents;
    FakeRayCasterHost m_host;
    CaptureManager m_capture{nullptr};
};

TEST_F(RayCasterExportTest, OneRequestWritesTheSitesOnceWithTheirNumbersAndOnePicture)
{
    RayCaster rays(&m_host);
    for (float thickness : {10.0f, 20.0f, 30.0f})
    {
        rays.SetCasting(true);
        rays.SaveSite();
        rays.GetSavedSite(rays.GetNextSiteKey() - 1) = Site(thickness);
    }
    ASSERT_FALSE(boost::filesystem::exists(Folder()));
    rays.RequestExport();
    rays.ExportCSV();

    // The folder is made; the file's name keeps the project's name.
    const boost::filesystem::path csv = Csv(rays);
    ASSERT_TRUE(boost::filesystem::is_regular_file(csv)) << csv;
    EXPECT_EQ(csv.parent_path(), Folder());
    EXPECT_EQ(csv.filename().string().rfind("slab", 0), 0u);
    const std::vector<std::string> lines = Split(ReadFile(csv), "\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), "");
    // The header is single-byte Latin-1: the micro sign and the superscript two.
    EXPECT_EQ(lines[0], RayCaster::CsvHeader(kMicro));
    EXPECT_NE(lines[0].find("Average Thickness (\xB5m)"), std::string::npos);
    EXPECT_NE(lines[0].find("(g/m\xB2)"), std::string::npos);
    EXPECT_EQ(lines[0].find("\xCE"), std::string::npos);
    EXPECT_EQ(Split(lines[0], ", ").size(), 14u);
    for (int n = 1; n <= 3; ++n)
    {
        const std::vector<std::string> fields = Split(lines[size_t(n)], ", ");
        ASSERT_EQ(fields.size(), 14u) << lines[size_t(n)];
        EXPECT_EQ(fields[0], "slab");
        EXPECT_EQ(fields[1], std::to_string(n));
        EXPECT_EQ(fields[3], std::to_string(n * 10));
        EXPECT_EQ(fields[7], "");
        EXPECT_EQ(fields[9], "20000");
        EXPECT_EQ(fields[11], "10000");
        EXPECT_EQ(fields[12], "4");
        EXPECT_EQ(fields[13], "40000");
    }
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].text, "Exported CSV");
    EXPECT_EQ(m_host.messages[0].milliseconds, 2000);

    // One picture of 1024 pixels a side is asked for; until it is written the
    // export stays pending, and further frames write nothing again.
    auto receiver = m_capture.GetCaptureReceiver();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->GetSize(), glm::ivec2(1024));
    EXPECT_TRUE(m_capture.GetIsThumbnailCapture());
    boost::filesystem::remove(csv);
    m_capture.SetReciever(nullptr);
    for (int frame = 0; frame < 3; ++frame)
        rays.ExportCSV();
    EXPECT_FALSE(boost::filesystem::exists(csv));
    EXPECT_EQ(m_capture.GetCaptureReceiver(), nullptr);
    EXPECT_EQ(m_host.messages.size(), 1u);
    EXPECT_TRUE(rays.IsExportPending());

    receiver->PushFrame(Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(64, 48, 1)));
    EXPECT_FALSE(m_capture.GetIsThumbnailCapture());
    const boost::filesystem::path png = m_dir / "Documents" / "Zovista" / (rays.GetLastExportBase() + ".png");
    for (int i = 0; i < 200 && (rays.IsExportPending() || !boost::filesystem::exists(png)); ++i)
    {
        TaskManager::GetInstance().WaitUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(rays.IsExportPending());
    ASSERT_TRUE(boost::filesystem::exists(png));
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
}

TEST_F(RayCasterExportTest, WithoutSitesOrUnitTheFileHoldsTheSecondHeaderOnly)
{
    m_host.sample = Sample("");
    RayCaster rays(&m_host);
    rays.RequestExport();
    rays.ExportCSV();
    const std::string text = ReadFile(Csv(rays));
    EXPECT_EQ(text,
              "Filename, Site Number, Basis Weight (g/unknown unit), Average Thickness (unknown Unit), Average "
              "Porosity, Volumetric Density (g/unknown unit), Capacity (unknown unit/g), , Average Gray Level, Gray "
              "Level Sum, Cross-Sectional Area (unknown Unit),Site Gray Level / Cross-Sectional Area, Sample Weight "
              "(g), Sample Gray Level Sum\n");
}

TEST_F(RayCasterExportTest, TheSampleWeightColumnHoldsTheEstimateWhenTheRatioIsUsed)
{
    m_host.sample.useDensityRatio = true;
    RayCaster rays(&m_host);
    rays.SetCasting(true);
    rays.SaveSite();
    rays.GetSavedSite(0) = Site();
    const std::vector<std::string> fields = Split(RayCaster::CsvRow(m_host.sample, 0, rays.GetSavedSite(0)), ", ");
    ASSERT_EQ(fields.size(), 14u);
    // 40 gray levels per voxel, ratio 0.5, 8e-12 cc per voxel, 1000 voxels.
    EXPECT_EQ(fields[12], "1.6e-07");
    // No gray levels: nothing to divide by.
    m_host.sample.totalGrayLevel = 0;
    const std::vector<std::string> dark = Split(RayCaster::CsvRow(m_host.sample, 0, rays.GetSavedSite(0)), ", ");
    EXPECT_EQ(dark[2], "n/a");
    EXPECT_EQ(dark[13], "0");
}

TEST_F(RayCasterExportTest, AFileThatCannotBeWrittenIsReportedAndTheNameStaysInTheFolder)
{
    // A file where the folder should be: nothing can be written inside it.
    boost::filesystem::create_directories(Folder().parent_path());
    std::ofstream(Folder().string()) << "in the way";
    RayCaster rays(&m_host);
    rays.RequestExport();
    rays.ExportCSV();
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_NE(m_host.messages[0].text, "Exported CSV");
    EXPECT_EQ(ReadFile(Folder()), "in the way");

    // A name that would leave the folder is not used as a path.
    boost::filesystem::remove(Folder());
    m_host.sample.fileName = "../../escape";
    m_host.capture = nullptr;
    RayCaster other(&m_host);
    other.RequestExport();
    other.ExportCSV();
    EXPECT_EQ(other.GetLastExportBase().rfind("RayCaster/project", 0), 0u) << other.GetLastExportBase();
    EXPECT_TRUE(boost::filesystem::is_regular_file(Csv(other)));
    // Without a capture service there is no picture to wait for.
    EXPECT_FALSE(other.IsExportPending());
}
