#include "foundation/voxels/projectreaders/ProjectExtractorReader.h"

#include "OpenProjectsFixture.h"

#include "foundation/roimanager/IRegionBox.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/IProjectManager.h"
#include "support/LogCapture.h"
#include "support/MetadataDatabase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace
{
using ZvTest::PatternReader;

// The region store as the extractor sees it: the box the user drew.
struct FakeRegion : IProjectManager, IRegionBox
{
    FakeRegion(glm::vec3 minimum, glm::vec3 dimensions) : minimum(minimum), dimensions(dimensions) {}
    void InjectDB(ProjectIO::DBAccessor&) override {}
    void Update(float, GeometryRenderer&, BaseProject&) override {}
    glm::vec3 GetMin() const override { return minimum; }
    glm::vec3 GetROIDimensions() const override { return dimensions; }
    void SetRoiBB(const glm::vec3& low, const glm::vec3& high, bool) override
    {
        minimum = low;
        dimensions = high - low;
    }

    glm::vec3 minimum;
    glm::vec3 dimensions;
};

// A four-channel project of 32 x 32 x 16 voxels in blocks of 16 x 16 x 8; its
// region starts 10, 6 and 3 voxels below the centre and is 12 x 9 x 7 voxels.
constexpr glm::ivec3 kVolume(32, 32, 16);
constexpr glm::ivec3 kRegionStart(6, 10, 5);
constexpr glm::ivec3 kRegionSize(12, 9, 7);

class ProjectExtractorReaderTest : public ZvTest::OpenProjectsTest
{
protected:
    VoxelProject* OpenSource(glm::vec3 voxelSize = glm::vec3(1.0f))
    {
        const auto path = Convert("source", kVolume, ProjectIO::UINT8, 4, 1, PatternReader::DefaultPattern,
                                  voxelSize, 16 * 16 * 8);
        VoxelProject* project = Open(path, false);
        SetRegion(project, glm::vec3(-10, -6, -3) * voxelSize, glm::vec3(kRegionSize) * voxelSize);
        return project;
    }

    static void SetRegion(BaseProject* project, glm::vec3 minimum, glm::vec3 dimensions)
    {
        project->SetManager(ProjectManagerSlot::ROI, std::make_shared<FakeRegion>(minimum, dimensions));
    }

    // The source's sample at a voxel of the region.
    static uint32_t Source(glm::ivec3 inRegion, int channel)
    {
        const glm::ivec3 p = kRegionStart + inRegion;
        return uint32_t(PatternReader::DefaultPattern(p.x, p.y, p.z, channel, 0));
    }
};

TEST_F(ProjectExtractorReaderTest, TheRegionComesWithTheListedChannelsInTheirOrder)
{
    OpenSource();
    struct Case
    {
        std::vector<int> listed;
        std::vector<int> delivered;
    };
    const std::vector<Case> cases = {
        {{}, {0, 1, 2, 3}},           {{0, 1, 2, 3}, {0, 1, 2, 3}}, {{2}, {2}},
        {{2, 0}, {2, 0}},             {{1, 0, 2, 3}, {1, 0, 2, 3}}, {{3, 2, 1, 0, 0}, {3, 2, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "listed " << testing::PrintToString(c.listed));
        DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
        reader.SetIncludedChannels(c.listed);
        EXPECT_EQ(reader.GetSize(), kRegionSize);
        ASSERT_EQ(int(reader.GetChannelsCount()), int(c.delivered.size()));
        EXPECT_EQ(reader.GetDataType(), ProjectIO::UINT8);
        const Raster block = reader.ReadBlock(glm::ivec3(0), kRegionSize, 0);
        ASSERT_TRUE(block.Valid());
        ASSERT_EQ(block.GetSize(), kRegionSize);
        ASSERT_EQ(RasterTypes::ChannelCount(block.GetDataType()), int(c.delivered.size()));
        int wrong = 0;
        for (int z = 0; z < kRegionSize.z; ++z)
            for (int y = 0; y < kRegionSize.y; ++y)
                for (int x = 0; x < kRegionSize.x; ++x)
                    for (size_t i = 0; i < c.delivered.size(); ++i)
                        wrong += Sample(block, x, y, z, int(i)) != Source({x, y, z}, c.delivered[i]);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ProjectExtractorReaderTest, BlocksAreReadAtTheirOffsetAndNothingBeyondTheRegion)
{
    OpenSource();
    DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
    reader.SetIncludedChannels({1});
    const Raster inside = reader.ReadBlock(glm::ivec3(4, 3, 2), glm::ivec3(5, 4, 3), 0);
    ASSERT_TRUE(inside.Valid());
    EXPECT_EQ(Sample(inside, 0, 0, 0, 0), Source({4, 3, 2}, 1));
    EXPECT_EQ(Sample(inside, 4, 3, 2, 0), Source({8, 6, 4}, 1));

    // A block over the region's far corner: the source's voxels around the region stay out.
    const Raster corner = reader.ReadBlock(glm::ivec3(8, 5, 4), glm::ivec3(8, 8, 8), 0);
    ASSERT_TRUE(corner.Valid());
    ASSERT_EQ(corner.GetSize(), glm::ivec3(8));
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const glm::ivec3 p = glm::ivec3(8, 5, 4) + glm::ivec3(x, y, z);
                const bool inRegion = glm::all(glm::lessThan(p, kRegionSize));
                ASSERT_EQ(Sample(corner, x, y, z, 0), inRegion ? Source(p, 1) : 0u) << x << ", " << y << ", " << z;
            }
}

TEST_F(ProjectExtractorReaderTest, ARegionReachingOutOfTheVolumeIsZeroOutsideIt)
{
    VoxelProject* project = OpenSource();
    // The region starts 4 voxels before the volume along x and ends beyond it along y and z.
    const glm::ivec3 start(-4, 26, 12);
    SetRegion(project, glm::vec3(start) - glm::vec3(kVolume) * 0.5f, glm::vec3(kRegionSize));
    DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
    reader.SetIncludedChannels({3});
    ASSERT_EQ(reader.GetSize(), kRegionSize);
    const Raster block = reader.ReadBlock(glm::ivec3(0), kRegionSize, 0);
    ASSERT_TRUE(block.Valid());
    int wrong = 0;
    for (int z = 0; z < kRegionSize.z; ++z)
        for (int y = 0; y < kRegionSize.y; ++y)
            for (int x = 0; x < kRegionSize.x; ++x)
            {
                const glm::ivec3 p = start + glm::ivec3(x, y, z);
                const bool inVolume =
                    glm::all(glm::greaterThanEqual(p, glm::ivec3(0))) && glm::all(glm::lessThan(p, kVolume));
                const uint32_t expected = inVolume ? uint32_t(PatternReader::DefaultPattern(p.x, p.y, p.z, 3, 0)) : 0u;
                wrong += Sample(block, x, y, z, 0) != expected;
            }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ProjectExtractorReaderTest, TheSizeIsTheRegionInWholeVoxelsOfTheProject)
{
    VoxelProject* project = OpenSource(glm::vec3(0.5f, 0.5f, 2.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        glm::vec3 dimensions;
        glm::ivec3 size;
    };
    for (const Case& c : {Case{{100.5f, 40.0f, 10.0f}, {201, 80, 5}}, Case{{0.2f, 0.2f, 0.2f}, {1, 1, 1}},
                          Case{{0.0f, 5.0f, 5.0f}, {0, 0, 0}}, Case{{-1.0f, 5.0f, 5.0f}, {0, 0, 0}},
                          Case{{nan, 5.0f, 5.0f}, {0, 0, 0}}, Case{{1e30f, 5.0f, 5.0f}, {0, 0, 0}}})
    {
        SCOPED_TRACE(testing::PrintToString(c.dimensions.x));
        SetRegion(project, glm::vec3(0.0f), c.dimensions);
        DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
        EXPECT_EQ(reader.GetSize(), c.size);
        // The region is delivered in voxels, whatever the project's voxel size.
        EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(1.0f));
        if (c.size == glm::ivec3(0))
        {
            EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(2), 0).Valid());
        }
    }
}

TEST_F(ProjectExtractorReaderTest, WithoutProjectRegionOrValidChannelsNothingIsRead)
{
    {
        DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
        EXPECT_EQ(reader.GetFrameCount(), 0);
        EXPECT_EQ(int(reader.GetChannelsCount()), 0);
        EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
    }
    VoxelProject* project = OpenSource();
    for (const std::vector<int>& listed : {std::vector<int>{4}, std::vector<int>{0, -1}})
    {
        DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
        reader.SetIncludedChannels(listed);
        ZvTest::LogCapture log;
        EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
        EXPECT_TRUE(log.Contains("can not be extracted")) << log.Text();
    }
    for (int frame : {-1, 1})
    {
        DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
        ZvTest::LogCapture log;
        EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4), frame).Valid()) << frame;
        EXPECT_TRUE(log.Contains("no frame")) << frame;
    }
    project->SetManager(ProjectManagerSlot::ROI, nullptr);
    DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
    EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
}

TEST_F(ProjectExtractorReaderTest, ConvertingTheRegionGivesAProjectOfThatRegionAlone)
{
    OpenSource();
    DataProvider reader = GetProjectExtractorDataProvider(m_core.get());
    reader.SetIncludedChannels({2, 0});
    const auto path = Convert("region", reader, glm::vec3(1.0f), 8 * 8 * 8);
    ProjectIO::Project region = ProjectIO::OpenProject(path);
    ASSERT_EQ(region.GetStatus(), ProjectIO::PS_VALID);
    EXPECT_EQ(region.GetChannelCount(), ProjectIO::TwoChannels);

    // The whole padded tree: the region in its corner, zeros around it.
    const glm::ivec3 padded = region.GetProjectDimensionsInUnitVoxels();
    ASSERT_TRUE(glm::all(glm::greaterThanEqual(padded, kRegionSize)));
    const Raster block =
        GetCustomBlock(region, 0, region.GetPyramidHeight(), glm::vec3(0), glm::vec3(padded), true);
    ASSERT_TRUE(block.Valid());
    int wrong = 0;
    for (int z = 0; z < padded.z; ++z)
        for (int y = 0; y < padded.y; ++y)
            for (int x = 0; x < padded.x; ++x)
            {
                const glm::ivec3 p(x, y, z);
                const bool inRegion = glm::all(glm::lessThan(p, kRegionSize));
                wrong += Sample(block, x, y, z, 0) != (inRegion ? Source(p, 2) : 0u);
                wrong += Sample(block, x, y, z, 1) != (inRegion ? Source(p, 0) : 0u);
            }
    EXPECT_EQ(wrong, 0);
}

class RegionColoursTest : public ProjectExtractorReaderTest
{
protected:
    void SetUp() override
    {
        ProjectExtractorReaderTest::SetUp();
        m_source = OpenSource();
        RenderSchemes* schemes = m_source->GetRenderSchemes();
        ASSERT_GT(schemes->GetRenderCount(), 0);
        m_render = &schemes->GetRender(schemes->GetCurrentRenderID());
        SetSlider("u_channelContrasts", {0.1f, 0.2f, 0.3f, 0.4f});
        SetSlider("u_channelThresholdsLow", {0.01f, 0.02f, 0.03f, 0.04f});
        SetSlider("u_channelThresholdsHigh", {0.5f, 0.6f, 0.7f, 0.8f});
        SetSlider("u_intensity_rgb", {1.1f, 1.2f, 1.3f});
        SetSlider("u_intensity_alpha", {1.4f});

        ProjectIO::DBAccessor db = m_source->GetProjectFile().GetDBAccessor();
        std::string key;
        ASSERT_TRUE(db.MakeKey("colorSwitch::", key));
        db.WriteIntVector(key, {3, 5, 7, 9});
        ASSERT_TRUE(db.MakeKey("lorSwitch::", key));
        db.WriteIntVector(key, {4, 6, 8, 10});

        m_region = ProjectIO::OpenProject(
            Convert("region", glm::ivec3(8), ProjectIO::UINT8, 2, 1, PatternReader::DefaultPattern));
        ASSERT_EQ(m_region.GetStatus(), ProjectIO::PS_VALID);
    }

    void TearDown() override
    {
        m_region.Close();
        ProjectExtractorReaderTest::TearDown();
    }

    void SetSlider(const std::string& uniform, const std::vector<float>& values)
    {
        auto assign = [&](auto& parameters) {
            for (auto& parameter : parameters)
                if (parameter.uniform == uniform)
                    std::memcpy(&parameter.value, values.data(), sizeof(parameter.value));
        };
        assign(m_render->GetFloatVect());
        assign(m_render->GetVect2());
        assign(m_render->GetVect3());
        assign(m_render->GetVect4());
    }

    // What one copy writes: every record of a fresh experiment of the region project.
    std::map<std::string, std::string> Copy(const std::string& experiment, int preset, const std::vector<int>& channels)
    {
        ProjectIO::DBAccessor db = m_region.GetDBAccessor();
        db.AddExperiment(experiment);
        db.SetExperiment(experiment);
        ProjectExtractorReader::CopyColorsToROIProject(m_source, m_region, preset, channels);
        std::map<std::string, std::string> written;
        for (const auto& [key, bytes] : ZvTest::Snapshot(db))
            if (key.rfind(experiment + "::", 0) == 0)
                written[key.substr(experiment.size() + 2)] = bytes;
        return written;
    }

    std::string Text(const std::string& experiment, const std::string& name)
    {
        return m_region.GetDBAccessor().ReadString(experiment + "::" + name, "<none>");
    }

    std::vector<int> Colours(const std::string& experiment, const std::string& name)
    {
        return m_region.GetDBAccessor().ReadIntVector(experiment + "::" + name, {});
    }

    VoxelProject* m_source = nullptr;
    RenderSchemes::Render* m_render = nullptr;
    ProjectIO::Project m_region{nullptr};
};

TEST_F(RegionColoursTest, SeveralChannelsTakeTheirSliderValuesAndColoursInTheChosenOrder)
{
    const auto written = Copy("two", 0, {2, 0});
    const std::string renders = "renders::" + m_render->GetName() + "::";
    EXPECT_EQ(Colours("two", "colorSwitch::"), (std::vector<int>{7, 3}));
    EXPECT_EQ(Text("two", renders + "u_channelContrasts"), "0.30000 0.10000 0.30000 0.40000");
    EXPECT_EQ(Text("two", renders + "u_channelThresholdsHigh"), "0.70000 0.50000 0.70000 0.80000");
    EXPECT_EQ(Text("two", renders + "u_intensity_rgb"), "1.30000 1.10000 1.30000");
    for (const auto& [name, bytes] : written)
        EXPECT_TRUE(name == "colorSwitch::" || name.rfind(renders + "u_", 0) == 0) << name;
    // Single-value sliders have nothing per channel to reorder.
    EXPECT_EQ(written.count(renders + "u_intensity_alpha"), 0u);
}

TEST_F(RegionColoursTest, OneChannelFillsTheSingleChannelSliders)
{
    struct Case
    {
        int preset;
        int channel;
        const char* colourSwitch;
        std::vector<int> colours;
        std::string renders;
        std::string intensity, contrast, threshold;
    };
    const std::vector<Case> cases = {
        // The fourth channel's brightness is a slider of its own.
        {0, 3, "colorSwitch::", {9}, "renders::", "1.40000", "0.40000", "0.04000 0.80000"},
        {0, 1, "colorSwitch::", {5}, "renders::", "1.20000", "0.20000", "0.02000 0.60000"},
        {2, 1, "lorSwitch::", {6}, "renders2::", "1.20000", "0.20000", "0.02000 0.60000"},
        // A preset beyond the colour-switch names keeps its sliders only.
        {14, 1, nullptr, {}, "renders14::", "1.20000", "0.20000", "0.02000 0.60000"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string experiment = "one" + std::to_string(n++);
        SCOPED_TRACE(experiment);
        const auto written = Copy(experiment, c.preset, {c.channel});
        const std::string renders = c.renders + m_render->GetName() + "::";
        EXPECT_EQ(Text(experiment, renders + "u_intensity"), c.intensity);
        EXPECT_EQ(Text(experiment, renders + "u_contrast"), c.contrast);
        EXPECT_EQ(Text(experiment, renders + "u_threshold"), c.threshold);
        size_t expected = 3;
        if (c.colourSwitch)
        {
            EXPECT_EQ(Colours(experiment, c.colourSwitch), c.colours);
            ++expected;
        }
        EXPECT_EQ(written.size(), expected) << testing::PrintToString(written);
    }
}

TEST_F(RegionColoursTest, WhatTheSourceLacksIsSkipped)
{
    const std::string renders = "renders::" + m_render->GetName() + "::";
    // No channels: nothing at all.
    EXPECT_TRUE(Copy("none", 0, {}).empty());

    // A channel beyond the colour switch and the sliders: its entry and the sliders go.
    auto written = Copy("beyond", 0, {1, 5});
    EXPECT_EQ(Colours("beyond", "colorSwitch::"), (std::vector<int>{5}));
    EXPECT_EQ(written.size(), 1u) << testing::PrintToString(written);

    // Without the fourth channel's brightness slider, that channel gets no brightness.
    auto& floats = m_render->GetFloatVect();
    floats.erase(std::remove_if(floats.begin(), floats.end(),
                                [](const auto& parameter) { return parameter.uniform == "u_intensity_alpha"; }),
                 floats.end());
    written = Copy("noalpha", 0, {3});
    EXPECT_EQ(written.count(renders + "u_intensity"), 0u);
    EXPECT_EQ(Text("noalpha", renders + "u_contrast"), "0.40000");
}
} // namespace
