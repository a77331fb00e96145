#include "FakeRayCasterHost.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "configsettings/ConfigManager.h"
#include "foundation/raycaster/RayCaster.h"
#include "taskmanager/taskmanager.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <lz4.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

using ZvTest::FakeRayCasterHost;

namespace
{
using VoxelValue = std::function<uint16_t(int x, int y, int z)>;

// A slab across y, [low, high) in finest voxels, whose voxels are empty where
// (x + y + z) is a multiple of 4 when porous.
VoxelValue Slab(int low, int high, uint16_t gray, bool porous)
{
    return [=](int x, int y, int z) -> uint16_t
    {
        if (y < low || y >= high)
            return 0;
        return porous && (x + y + z) % 4 == 0 ? 0 : gray;
    };
}

// The samples a pass through the slab would give: `gray` inside [-half, half)
// of the physical y axis, 0 outside.
std::vector<std::vector<float>> SlabRays(const glm::mat4& box, int side, int n, float half, float gray)
{
    std::vector<std::vector<float>> rays(static_cast<size_t>(side * side), std::vector<float>(static_cast<size_t>(n)));
    for (auto& ray : rays)
        for (int j = 0; j < n; ++j)
        {
            const float y = (box * glm::vec4(0.0f, 1.0f - (2.0f * j + 1.0f) / n, 0.0f, 1.0f)).y;
            ray[static_cast<size_t>(j)] = y >= -half && y < half ? gray : 0.0f;
        }
    return rays;
}
} // namespace

class RayCasterSlabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boost::filesystem::create_directories(m_dir / "data");
        boost::filesystem::create_directories(m_dir / "tmp");
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_temp.emplace("TMPDIR", (m_dir / "tmp").string());
    }
    void TearDown() override
    {
        m_host.project.reset();
        m_data.reset();
        m_temp.reset();
    }

    static Raster Block(ProjectIO::DataType type, int size, const std::function<uint16_t(int, int, int)>& value)
    {
        const bool wide = type == ProjectIO::UINT16;
        Raster raster = Raster::ConstructEmpty(wide ? Raster::R16 : Raster::R8, glm::ivec3(size));
        for (int z = 0; z < size; ++z)
            for (int y = 0; y < size; ++y)
            {
                uint8_t* row = raster.GetScanLinePtr(y, z, true);
                for (int x = 0; x < size; ++x)
                {
                    const uint16_t v = value(x, y, z);
                    if (wide)
                        std::memcpy(row + 2 * x, &v, 2);
                    else
                        row[x] = static_cast<uint8_t>(v);
                }
            }
        return raster;
    }

    static void Add(ProjectIO::Project& project, Raster block, int path)
    {
        const uint64_t bytes = block.GetDataSize() + LZ4_compressBound(static_cast<int>(block.GetDataSize())) + 8;
        MemoryReservation reservation = project.GetReserver().Reserve(bytes);
        ASSERT_TRUE(project.AddBlock(block, 0, path, reservation, false));
    }

    // A cube of blockSize << height voxels of size 1 in the host; the coarser
    // level takes every second voxel.
    void WriteVolume(ProjectIO::DataType type, int blockSize, int height, const VoxelValue& value)
    {
        m_host.project.reset();
        boost::filesystem::remove_all(m_dir / "slab");
        {
            ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "slab");
            project.Init(type, ProjectIO::SingleChannel, glm::ivec3(blockSize), 1, height);
            if (height == 0)
                Add(project, Block(type, blockSize, value), 0);
            else
            {
                Add(project, Block(type, blockSize, [&](int x, int y, int z) { return value(2 * x, 2 * y, 2 * z); }),
                    0);
                for (int u = 0; u < 8; ++u)
                {
                    const glm::ivec3 cell = glm::ivec3(u & 1, (u >> 1) & 1, (u >> 2) & 1) * blockSize;
                    Add(project,
                        Block(type, blockSize,
                              [&](int x, int y, int z) { return value(cell.x + x, cell.y + y, cell.z + z); }),
                        1 + u);
                }
            }
            project.FinilizeConversion();
        }
        m_host.project = ProjectIO::OpenProject(m_dir / "slab");
        m_host.volume.voxelSize = glm::vec3(1.0f);
        m_host.volume.stackSize = glm::vec3(static_cast<float>(blockSize << height));
        m_host.volume.unit = "\xCE\xBCm";
        m_host.volume.pyramidHeight = height;
        m_host.volume.voxelType = type == ProjectIO::UINT16 ? Raster::R16 : Raster::R8;
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_data, m_temp;
    FakeRayCasterHost m_host;
};

// A 16-voxel slab through the middle of a 64-voxel cube, a quarter of its
// voxels empty, measured with a box of 32 voxels a side. The box sits off the
// voxel grid so that no voxel's ray runs along an edge of the surfaces.
TEST_F(RayCasterSlabTest, ASlabGivesItsThicknessNormalAndPorosityInEveryDataType)
{
    for (const auto& [type, gray] :
         {std::pair{ProjectIO::UINT8, uint16_t{100}}, std::pair{ProjectIO::UINT16, uint16_t{300}}})
    {
        SCOPED_TRACE(type == ProjectIO::UINT8 ? "8-bit" : "16-bit");
        WriteVolume(type, 64, 0, Slab(24, 40, gray, true));
        RayCaster rays(&m_host);
        const glm::mat4 box = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.0f, 0.17f)) *
                              glm::scale(glm::mat4(1.0f), glm::vec3(16.0f));
        rays.SetModelMatrix(box);
        rays.SetBlockRanges(SlabRays(box, 32, 64, 8.0f, gray * 0.75f), {},
                            std::vector<std::vector<float>>(32 * 32, std::vector<float>(64, 1.0f)));
        rays.DetectSurfaces();

        ASSERT_TRUE(rays.AreResultsAvailable());
        EXPECT_NEAR(rays.GetAvgThickness(), 16.0f, 1.0f);
        EXPECT_NEAR(std::abs(rays.GetMeanNormal().y), 1.0f, 1e-5f);
        EXPECT_NEAR(rays.GetPorosity(), 0.25f, 0.01f);
        // Every filled core voxel reads the slab's gray level; the average counts
        // the empty ones too.
        EXPECT_EQ(std::fmod(rays.GetCoreGraySum(), gray), 0.0);
        EXPECT_GT(rays.GetCoreGraySum(), 0.0);
        EXPECT_NEAR(rays.GetAvgGray(), gray * (1.0 - rays.GetPorosity()), 1e-4 * gray);
        EXPECT_DOUBLE_EQ(rays.GetAvgGray(), rays.GetCoreGraySum() / rays.GetCoreVoxelCount());
        // The box holds 32 x 32 columns of 16 slab voxels, three quarters of them
        // filled.
        EXPECT_NEAR(rays.GetBoxGraySum(), gray * 0.75 * 32 * 32 * 16, 0.02 * gray * 32 * 32 * 16);
        EXPECT_NEAR(rays.GetCrossSectionArea(), 32.0f * 32.0f * 1e-12f, 1e-15f);
        EXPECT_EQ(rays.GetMissCount(), 0);
        EXPECT_EQ(rays.GetRegionLevelsUp(), 0);
        for (const RayCaster::RayHit& hit : rays.GetRayHits())
            EXPECT_FLOAT_EQ(hit.ratio, 1.0f);
    }
}

// A box of 120 voxels a side over a 128-voxel cube: its region is read one
// level up, within the byte limit, and its gray sum scaled back to full
// resolution.
TEST_F(RayCasterSlabTest, LargeRegionsAreReadAtACoarserLevel)
{
    WriteVolume(ProjectIO::UINT8, 64, 1, Slab(48, 80, 100, false));
    RayCaster rays(&m_host);
    const glm::mat4 box =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.0f, 0.17f)) * glm::scale(glm::mat4(1.0f), glm::vec3(60.0f));
    rays.SetModelMatrix(box);
    rays.SetBlockRanges(SlabRays(box, 16, 64, 16.0f, 100.0f), {},
                        std::vector<std::vector<float>>(16 * 16, std::vector<float>(64, 1.0f)));
    rays.DetectSurfaces();

    ASSERT_EQ(m_host.reads.size(), 1u);
    EXPECT_EQ(m_host.reads[0].level, 0);
    EXPECT_EQ(rays.GetRegionLevelsUp(), 1);
    const glm::ivec3 read = rays.GetRegionReadSize();
    EXPECT_LE(double(read.x) * read.y * read.z, RayCaster::kRegionByteLimit);
    EXPECT_GT(read.x, 0);
    // 120 x 120 columns of 32 slab voxels at full resolution.
    EXPECT_NEAR(rays.GetBoxGraySum(), 100.0 * 120 * 120 * 32, 0.05 * 100.0 * 120 * 120 * 32);
    EXPECT_NEAR(rays.GetAvgThickness(), 32.0f, 2.0f);
    EXPECT_FLOAT_EQ(rays.GetPorosity(), 0.0f);
}

// The whole way of a site: measured on the slab, saved by the update, exported as a
// CSV row and a picture.
TEST_F(RayCasterSlabTest, AMeasuredSiteIsExportedAsACsvRowAndAPicture)
{
    ZvTest::ScopedEnvironmentVariable documents("XDG_DOCUMENTS_DIR", (m_dir / "Documents").string());
    ConfigManager::SetBoolVariable("rayCastOnLaunch", false);
    WriteVolume(ProjectIO::UINT8, 64, 0, Slab(24, 40, 100, true));
    m_host.sample.name = m_host.sample.fileName = "slab";
    m_host.sample.unit = m_host.volume.unit;
    m_host.sample.dimensions = glm::ivec3(64);
    m_host.sample.sampleWeight = 2.0f;
    m_host.sample.totalGrayLevel = 64 * 64 * 16 * 75;
    CaptureManager capture(nullptr);
    m_host.capture = &capture;

    RayCaster rays(&m_host);
    const glm::mat4 box = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.0f, 0.17f)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(16.0f));
    rays.SetModelMatrix(box);
    rays.SetCasting(true);
    rays.SetBlockRanges(SlabRays(box, 32, 64, 8.0f, 75.0f), {},
                        std::vector<std::vector<float>>(32 * 32, std::vector<float>(64, 1.0f)));
    rays.Update(0.016f);
    ASSERT_EQ(rays.GetSavedSites().size(), 1u);
    ASSERT_EQ(m_host.storedRatios.size(), 1u);

    rays.RequestExport();
    rays.Update(0.016f);
    const boost::filesystem::path base = m_dir / "Documents" / "Zovista" / rays.GetLastExportBase();
    std::ifstream in(base.string() + ".csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t row = text.find("\nslab, 1, ");
    ASSERT_NE(row, std::string::npos) << text;
    // Thickness 16 micrometres, a quarter of the core empty; the box holds a
    // quarter of the sample's gray levels over 32 x 32 square micrometres.
    std::istringstream fields(text.substr(row + 10));
    float basisWeight = 0.0f, thickness = 0.0f, porosity = 0.0f;
    char comma = 0;
    fields >> basisWeight >> comma >> thickness >> comma >> porosity;
    EXPECT_NEAR(thickness, 16.0f, 1.0f);
    EXPECT_NEAR(porosity, 0.25f, 0.01f);
    EXPECT_NEAR(basisWeight, 2.0f / 4.0f / (32.0f * 32.0f * 1e-12f), 0.05f * 2.0f / 4.0f / (32.0f * 32.0f * 1e-12f));

    auto receiver = capture.GetCaptureReceiver();
    ASSERT_NE(receiver, nullptr);
    receiver->PushFrame(Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(32, 32, 1)));
    for (int i = 0; i < 200 && (rays.IsExportPending() || !boost::filesystem::exists(base.string() + ".png")); ++i)
    {
        TaskManager::GetInstance().WaitUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(rays.IsExportPending());
    EXPECT_TRUE(boost::filesystem::is_regular_file(base.string() + ".png"));
}
