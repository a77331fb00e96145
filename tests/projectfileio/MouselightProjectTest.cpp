#include "StandardProjectFixture.h"

#include "projectfileio/MetadataPacking.h"
#include "projectfileio/ProjectImplMouselight.h"
#include "projectfileio/ProjectOpening.h"
#include "support/FileText.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstring>

using namespace ProjectIO;
using ZvTest::StandardProjectTest;
namespace fs = boost::filesystem;

namespace
{
class MouselightProjectTest : public StandardProjectTest
{
protected:
    // A dataset of 8 x 4 x 2 blocks of 16-bit samples: the root, its eight children
    // and node 9, each block file holding its node number in every voxel.
    fs::path WriteTree(const std::string& name, const std::string& json)
    {
        const fs::path folder = m_dir / name;
        fs::create_directories(folder);
        for (int node : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        {
            const std::string sub = ProjectImplMouselight::NodeFolder(node);
            const fs::path nodeFolder = sub.empty() ? folder : folder / sub;
            fs::create_directories(nodeFolder);
            Raster block = Raster::ConstructEmpty(Raster::R16, glm::ivec3(8, 4, 2));
            auto* samples = reinterpret_cast<uint16_t*>(block.GetData());
            for (uint64_t i = 0; i < block.GetDataSize() / 2; ++i)
                samples[i] = static_cast<uint16_t>(node);
            block.Export((nodeFolder / "default.0.tif.raw").string());
        }
        const fs::path file = folder / (name + ".json");
        std::ofstream(file.string()) << json;
        return file;
    }

    static std::string Json(int levels, const std::string& blockFile = "default.0.tif.raw")
    {
        return "{ // comments are allowed\n"
               "  \"voxelsize_used_um\": [0.5, 0.25, 2],\n"
               "  \"origin_um\": [100, 200, 300],\n"
               "  \"swc_offset_um\": [1, 2, 3],\n"
               "  \"swc\": \"skeletons\",\n"
               "  \"levels\": " +
               std::to_string(levels) + ",\n  \"block_filename\": \"" + blockFile + "\"\n}\n";
    }

    static uint16_t First(const Raster& raster) { return reinterpret_cast<const uint16_t*>(raster.GetData())[0]; }
};

TEST(MouselightNodeFolderTest, ChildDigitsFromTheRootDown)
{
    const std::pair<int, const char*> cases[] = {{0, ""},    {1, "1"},    {8, "8"},      {9, "1/1"},
                                                 {16, "1/8"}, {17, "2/1"}, {73, "1/1/1"}, {72, "8/8"}};
    for (const auto& [node, folder] : cases)
        EXPECT_EQ(ProjectImplMouselight::NodeFolder(node), folder) << node;
}

TEST_F(MouselightProjectTest, OpensTheTreeAndStreamsItsBlocks)
{
    const fs::path json = WriteTree("brain", Json(2));
    Project project = OpenProject(json);
    ASSERT_EQ(project.GetStatus(), PS_VALID);
    EXPECT_EQ(project.GetProjectName(), "brain");
    EXPECT_EQ(project.GetBlockSize(), glm::ivec3(8, 4, 2));
    EXPECT_EQ(project.GetDataType(), UINT16);
    EXPECT_EQ(project.GetChannelCount(), SingleChannel);
    EXPECT_EQ(project.GetPyramidHeight(), 2);
    EXPECT_EQ(project.GetTreeK(), 8);
    EXPECT_EQ(project.GetFrameCount(), 1);
    EXPECT_EQ(project.GetVoxelSize(), glm::vec3(0.5f, 0.25f, 2.0f));
    EXPECT_EQ(OpenMouselight(json).GetImplementation(), project.GetImplementation());

    // x: 8 * 0.5 * 4 * -0.5 + 1 - 100
    const glm::mat4 transform = project.GetSWCTransform();
    EXPECT_FLOAT_EQ(transform[3][0], -8.0f + 1.0f - 100.0f);
    EXPECT_FLOAT_EQ(transform[3][1], -2.0f + 2.0f - 200.0f);
    EXPECT_FLOAT_EQ(transform[3][2], -8.0f + 3.0f - 300.0f);

    // Loads run on several workers; the root is loaded first on its own.
    EXPECT_FALSE(project.GetBlock(0, 0, true).Valid());
    project.Wait();
    for (int node : {1, 8, 9})
        EXPECT_FALSE(project.GetBlock(0, node, true).Valid());
    project.Wait();
    for (int node : {0, 1, 8, 9})
    {
        const Raster block = project.GetBlock(0, node, false);
        ASSERT_TRUE(block.Valid()) << node;
        EXPECT_EQ(First(block), node);
    }

    // Load order decides eviction, however often a block was read since.
    project.GetBlock(0, 0, false);
    auto& impl = static_cast<ProjectImplMouselight&>(*project.GetImplementation());
    EXPECT_TRUE(impl.FreeBlock());
    EXPECT_FALSE(project.GetBlock(0, 0, false).Valid());

    // A missing block file is remembered and not asked for again.
    EXPECT_TRUE(project.DoesBlockExist(0, 10));
    project.GetBlock(0, 10, true);
    project.Wait();
    EXPECT_FALSE(project.DoesBlockExist(0, 10));
    const std::string sub = ProjectImplMouselight::NodeFolder(10);
    fs::create_directories(m_dir / "brain" / sub);
    fs::copy_file(m_dir / "brain" / "default.0.tif.raw", m_dir / "brain" / sub / "default.0.tif.raw");
    project.GetBlock(0, 10, true);
    project.Wait();
    EXPECT_FALSE(project.GetBlock(0, 10, false).Valid());

    // A load no longer wanted leaves the node to be asked for again.
    project.GetBlock(0, 2, true, [] { return false; });
    project.Wait();
    project.GetBlock(0, 2, true);
    project.Wait();
    EXPECT_TRUE(project.GetBlock(0, 2, false).Valid());

    // Outside the tree nothing is read.
    EXPECT_FALSE(project.GetBlock(0, 73, true).Valid());
    EXPECT_FALSE(project.GetBlock(1, 0, true).Valid());
}

// A damaged block file is not served as a block of wrong voxels: its node reads as
// missing, the log names the file, and the other blocks read as before.
TEST_F(MouselightProjectTest, ADamagedBlockFileIsNotServed)
{
    const fs::path json = WriteTree("damaged", Json(2));
    const fs::path block = m_dir / "damaged" / ProjectImplMouselight::NodeFolder(9) / "default.0.tif.raw";
    std::string bytes = ZvTest::ReadFile(block);
    int32_t blockLength = 0;
    ASSERT_GE(bytes.size(), 24u);
    std::memcpy(&blockLength, bytes.data() + 20, 4);
    ASSERT_GT(blockLength, 4) << "the block is stored compressed";
    std::fill(bytes.begin() + 24 + blockLength / 2, bytes.end(), '\xFF');
    ZvTest::WriteFile(block, bytes);

    ZvTest::LogCapture log;
    Project project = OpenProject(json);
    ASSERT_EQ(project.GetStatus(), PS_VALID);
    project.GetBlock(0, 0, true);
    project.Wait();
    for (int node : {8, 9})
        project.GetBlock(0, node, true);
    project.Wait();
    EXPECT_FALSE(project.GetBlock(0, 9, false).Valid());
    EXPECT_FALSE(project.DoesBlockExist(0, 9));
    EXPECT_TRUE(log.Contains("Not a raster file, or a damaged one: " + block.string()));
    const Raster other = project.GetBlock(0, 8, false);
    ASSERT_TRUE(other.Valid());
    EXPECT_EQ(First(other), 8);
}

TEST_F(MouselightProjectTest, DatabaseFollowsTheArchiveRules)
{
    const fs::path json = WriteTree("meta", Json(1));
    const fs::path folder = m_dir / "meta";
    const fs::path archive = folder / "meta.zvm";
    const fs::path backup = folder / "meta.bak";
    const fs::path database = folder / ".meta_meta";
    {
        Project project = OpenProject(json);
        project.SetVoxelUnit("nm");
        EXPECT_TRUE(fs::exists(database));
    }
    // Closed: the database folder went into the archive.
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(database));
    {
        // Reopened from the archive, which is then deleted until the next close.
        Project project = OpenProject(json);
        EXPECT_EQ(project.GetVoxelUnit(), "nm");
        EXPECT_FALSE(fs::exists(archive));
        project.SetVoxelUnit("mm");
        project.GetDBAccessor().Close();
        // A closed database is still packed on close.
    }
    EXPECT_TRUE(fs::exists(archive));

    // Both the folder (left behind by a crash) and the archive: the folder is used and
    // the archive becomes the backup.
    ASSERT_TRUE(ExtractMetadataArchive(archive, database));
    {
        Project project = OpenProject(json);
        EXPECT_EQ(project.GetVoxelUnit(), "mm");
        EXPECT_FALSE(fs::exists(archive));
        EXPECT_TRUE(fs::exists(backup));
    }

    // Only the backup left: it is renamed back and used.
    fs::remove(archive);
    fs::remove_all(database);
    ASSERT_TRUE(fs::exists(backup));
    {
        Project project = OpenProject(json);
        EXPECT_EQ(project.GetStatus(), PS_VALID);
        EXPECT_FALSE(fs::exists(backup));
    }
}

TEST_F(MouselightProjectTest, BadProjectFilesGiveInvalidProjects)
{
    struct Case
    {
        std::string name;
        std::string json;
    };
    const Case cases[] = {
        // The block file name is joined into every read path: only a bare name.
        {"escape", Json(1, "../../secret.raw")},
        {"nested", Json(1, "sub/default.0.tif.raw")},
        {"wrongtype", "{\"levels\": \"two\", \"block_filename\": \"default.0.tif.raw\"}"},
        {"deep", Json(40)},
        {"negative", Json(-1)},
        // Nested deeper than the JSON parser goes: refused, not the end of the program.
        {"nestedtoodeep", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const Case& c : cases)
    {
        const fs::path json = WriteTree(c.name, c.json);
        Project project = OpenProject(json);
        EXPECT_EQ(project.GetStatus(), PS_INVALID) << c.name;
        EXPECT_FALSE(project.GetDBAccessor().IsOpen()) << c.name;
    }

    // Missing members read as zero: no "levels" means a single node.
    const fs::path json = WriteTree("plain", "{\"block_filename\": \"default.0.tif.raw\"}");
    Project plain = OpenProject(json);
    EXPECT_EQ(plain.GetStatus(), PS_VALID);
    EXPECT_EQ(plain.GetPyramidHeight(), 0);

    // Neither a project nor a project file.
    EXPECT_EQ(OpenProject(m_dir / "nothing.json").GetStatus(), PS_INVALID);
}
} // namespace
