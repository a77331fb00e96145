#include "StandardProjectFixture.h"

#include "foundation/swcmanager/SWCParser.h"
#include "foundation/voxels/HDF5Reader.h"
#include "projectfileio/FillTable.h"
#include "projectfileio/ProjectImplImaris.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/Record.h"
#include "support/FileText.h"
#include "support/ImarisTestFile.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <glm/vector_relational.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace ProjectIO;
using ZvTest::ImarisTestFile;
using ZvTest::StandardProjectTest;
namespace fs = boost::filesystem;

namespace
{
class ImarisProjectTest : public StandardProjectTest
{
protected:
    // An Imaris file folder/name/name.ims.
    fs::path WriteImaris(const std::string& name, const ImarisTestFile& file)
    {
        fs::create_directories(m_dir / name);
        const fs::path path = m_dir / name / (name + ".ims");
        file.Write(path.string());
        return path;
    }

    static ProjectImplImaris& Imaris(const Project& project)
    {
        return static_cast<ProjectImplImaris&>(*project.GetImplementation());
    }

    static uint8_t At(const Raster& raster, int x, int y, int z) { return raster.GetScanLinePtr(y, z, true)[x]; }

    // 512 x 512 x 256 voxels on two levels, so the octree has a root of level 1 and
    // eight leaves of level 0. Only a small box of level 0 holds samples.
    static ImarisTestFile TwoLevelFile()
    {
        ImarisTestFile file;
        file.size = glm::ivec3(512, 512, 256);
        file.levels = 2;
        file.writtenBegin = glm::ivec3(256, 256, 128);
        file.writtenEnd = glm::ivec3(288, 280, 144);
        file.extMax[0] = "1024";
        file.extMax[1] = "512";
        file.extMax[2] = "256";
        return file;
    }
};

TEST(FillTableTest, NumbersACompleteTreeInHeapOrder)
{
    std::map<int, glm::ivec4> table;
    FillTable(8, table, 0, 0, glm::ivec3(0), 1);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], glm::ivec4(0, 0, 0, 0));

    table.clear();
    FillTable(8, table, 0, 0, glm::ivec3(0), 10);
    // The children of node 1 are entered, those of node 2 (17 >= 10) are not.
    EXPECT_EQ(table.size(), 17u);
    EXPECT_EQ(table[1], glm::ivec4(0, 0, 0, 1));
    EXPECT_EQ(table[4], glm::ivec4(1, 1, 0, 1));
    EXPECT_EQ(table[8], glm::ivec4(1, 1, 1, 1));
    EXPECT_EQ(table[16], glm::ivec4(1, 1, 1, 2));

    table.clear();
    FillTable(4, table, 0, 0, glm::ivec3(0), 21);
    EXPECT_EQ(table.size(), 21u);
    EXPECT_EQ(table[20], glm::ivec4(3, 3, 0, 2));
}

TEST_F(ImarisProjectTest, OctreeGeometryOverTheStoredLevels)
{
    struct Case
    {
        glm::ivec3 size;
        int levels;
        int treeK;
        glm::ivec3 blockSize;
        int height;
        int nodes;
    };
    const Case cases[] = {
        {{2048, 2048, 1024}, 5, 8, {256, 256, 128}, 3, 585},
        {{4096, 4096, 16}, 4, 4, {1024, 1024, 16}, 2, 21},
        {{2048, 2048, 20}, 1, 4, {2048, 2048, 20}, 0, 1},
        // Too small to fill a block of the usual size: the growth stops at one node.
        {{64, 64, 64}, 2, 8, {64, 64, 64}, 0, 1},
        {{8, 8, 8}, 1, 8, {8, 8, 8}, 0, 1},
        // Sizes that do not halve evenly: the blocks still reach the last voxel.
        {{2049, 2049, 1025}, 5, 8, {258, 258, 130}, 3, 585},
        {{4097, 4097, 16}, 4, 4, {1026, 1026, 16}, 2, 21},
        {{65, 65, 65}, 2, 8, {66, 66, 66}, 0, 1},
        {{130, 90, 40}, 3, 8, {132, 92, 40}, 0, 1},
        {{45, 33, 20}, 2, 8, {46, 34, 20}, 0, 1},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        // Only the description and the level groups matter here, not the samples.
        ImarisTestFile file;
        file.size = c.size;
        file.levels = 1;
        file.emptyLevels = c.levels - 1;
        file.writtenEnd = glm::ivec3(0);
        const std::string name = "geometry" + std::to_string(n++);
        WriteImaris(name, file);
        Project project = Project::CreateImaris();
        ProjectImplImaris& impl = Imaris(project);
        impl.Setup(m_dir / name, name);
        impl.CreateIndex();
        EXPECT_EQ(impl.GetTreeK(), c.treeK);
        EXPECT_EQ(impl.GetBlockSize(), c.blockSize);
        EXPECT_EQ(impl.GetPyramidHeight(), c.height);
        EXPECT_EQ(impl.GetNodeCount(), c.nodes);
        EXPECT_EQ(impl.GetNodeTable().size(), static_cast<size_t>(c.nodes));
        const int side = 1 << c.height;
        const glm::vec3 extent = impl.GetProjectDimensions(glm::vec3(1.0f, 2.0f, 1.0f));
        EXPECT_EQ(extent, glm::vec3(side * c.blockSize.x, 2 * side * c.blockSize.y,
                                    c.treeK == 4 ? c.blockSize.z : side * c.blockSize.z));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(glm::ivec3(impl.GetProjectDimensions(glm::vec3(1.0f))), c.size)));
        EXPECT_EQ(impl.GetStatus(), PS_VALID);
        EXPECT_FALSE(impl.AddBlock(Raster(), 0, 0, MemoryReservation(), false));
    }

    // A file that does not open still gives a project of one empty node.
    fs::create_directories(m_dir / "unreadable");
    std::ofstream((m_dir / "unreadable" / "unreadable.ims").string()) << "no";
    Project project = Project::CreateImaris();
    Imaris(project).Setup(m_dir / "unreadable", "unreadable");
    Imaris(project).CreateIndex();
    EXPECT_EQ(project.GetPyramidHeight(), 0);
    EXPECT_EQ(project.GetStatus(), PS_VALID);
}

TEST_F(ImarisProjectTest, OpensInPlaceAndServesTheSameVoxelsAsTheReader)
{
    const ImarisTestFile file = TwoLevelFile();
    const fs::path path = WriteImaris("brain", file);
    DataProvider reader = OpenHDF5(path.string());

    Project project = OpenProject(path);
    ASSERT_FALSE(project.IsEmpty());
    EXPECT_EQ(project.GetStatus(), PS_VALID);
    EXPECT_EQ(project.GetTreeK(), 8);
    EXPECT_EQ(project.GetPyramidHeight(), 1);
    EXPECT_EQ(project.GetBlockSize(), glm::ivec3(256, 256, 128));
    EXPECT_EQ(project.GetProjectName(), "brain");
    EXPECT_EQ(project.GetPathToZvgFile(), path);
    EXPECT_EQ(project.GetPathToZvkFile(), m_dir / "brain" / "brain.zvk");
    EXPECT_EQ(project.GetVoxelSize(), glm::vec3(2.0f, 1.0f, 1.0f));
    // A new database is seeded with the file's voxel size and unit.
    EXPECT_EQ(project.GetDBAccessor().Read("voxelSize", glm::vec3(0.0f)), glm::vec3(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(project.GetVoxelUnit(), "\xCE\xBCm");
    EXPECT_EQ(project.GetCurrentExperiment(), "default");

    // Opening the same file again shares the implementation.
    EXPECT_EQ(OpenProject(path).GetImplementation(), project.GetImplementation());

    // Node 8 is the leaf at octant (1, 1, 1): level 0 from (256, 256, 128).
    EXPECT_FALSE(project.GetBlock(0, 8, true).Valid());
    project.Wait();
    const Raster leaf = project.GetBlock(0, 8, false);
    ASSERT_TRUE(leaf.Valid());
    EXPECT_EQ(leaf.GetSize(), glm::ivec3(256, 256, 128));
    const Raster fromReader = reader.ReadBlockAtResolution(glm::ivec3(256, 256, 128), glm::ivec3(256, 256, 128), 0, 0);
    ASSERT_EQ(leaf.GetDataSize(), fromReader.GetDataSize());
    EXPECT_EQ(0, std::memcmp(leaf.GetData(), fromReader.GetData(), leaf.GetDataSize()));
    EXPECT_EQ(At(leaf, 5, 7, 9), file.value(261, 263, 137, 0, 0, 0));
    EXPECT_EQ(At(leaf, 40, 7, 9), 0); // beyond the written box

    // The root is the whole of level 1.
    project.GetBlock(0, 0, true);
    project.Wait();
    const Raster root = project.GetBlock(0, 0, false);
    ASSERT_TRUE(root.Valid());
    EXPECT_EQ(At(root, 130, 131, 66), file.value(130, 131, 66, 0, 0, 1));

    // Voxel size edits in the database do not change the file's voxel size.
    project.SetVoxelSize(glm::vec3(9.0f));
    EXPECT_EQ(project.GetVoxelSize(), glm::vec3(2.0f, 1.0f, 1.0f));
}

// Imaris files as h5py writes them, of sizes that do not halve evenly, each level the
// one below taken at every second voxel: read leaf by leaf in place, every voxel of the
// image is where the file has it, and what lies past the image reads 0.
TEST_F(ImarisProjectTest, FilesOfUnevenSizesReadWholeToTheirFarEdges)
{
    const char* script = R"(import sys, h5py, numpy
for argument in sys.argv[1:]:
    path, width, height, depth, levels = argument.split(',')
    width, height, depth = int(width), int(height), int(depth)
    z, y, x = numpy.indices((depth, height, width))
    volume = ((x + 3 * y + 7 * z) % 251 + 1).astype(numpy.uint8)
    with h5py.File(path, 'w') as f:
        for level in range(int(levels)):
            step = 2 ** level
            f['DataSet/ResolutionLevel %d/TimePoint 0/Channel 0/Data' % level] = volume[::step, ::step, ::step]
        image = f.create_group('DataSetInfo/Image')
        for key, value in (('X', width), ('Y', height), ('Z', depth), ('ExtMax0', width), ('ExtMax1', height),
                           ('ExtMax2', depth), ('Unit', 'um')):
            image.attrs[key] = numpy.frombuffer(str(value).encode(), dtype='S1')
)";
    struct Case
    {
        const char* name;
        glm::ivec3 size;
        int levels;
    };
    const Case cases[] = {{"cube", {65, 65, 65}, 2}, {"slab", {130, 90, 40}, 3}, {"odd", {45, 33, 20}, 2}};
    std::string arguments;
    for (const Case& c : cases)
    {
        fs::create_directories(m_dir / c.name);
        arguments += " '" + (m_dir / c.name / (std::string(c.name) + ".ims")).string() + "," +
                     std::to_string(c.size.x) + "," + std::to_string(c.size.y) + "," + std::to_string(c.size.z) +
                     "," + std::to_string(c.levels) + "'";
    }
    const fs::path scriptPath = m_dir / "write.py";
    std::ofstream(scriptPath.string()) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scriptPath.string() + "'" + arguments).c_str()), 0);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Project project = OpenProject(m_dir / c.name / (std::string(c.name) + ".ims"));
        ASSERT_EQ(project.GetStatus(), PS_VALID);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(project.GetProjectDimensionsInUnitVoxels(), c.size)));
        const int height = project.GetPyramidHeight();
        const glm::ivec3 blockSize = project.GetBlockSize();
        uint64_t read = 0, wrong = 0;
        for (const auto& [node, place] : Imaris(project).GetNodeTable())
        {
            if (place.w != height)
                continue;
            project.GetBlock(0, node, true);
            project.Wait();
            const Raster leaf = project.GetBlock(0, node, false);
            ASSERT_TRUE(leaf.Valid()) << node;
            const glm::ivec3 origin = glm::ivec3(place) * blockSize;
            for (int z = 0; z < blockSize.z; ++z)
                for (int y = 0; y < blockSize.y; ++y)
                    for (int x = 0; x < blockSize.x; ++x)
                    {
                        const glm::ivec3 at = origin + glm::ivec3(x, y, z);
                        const bool inside = glm::all(glm::lessThan(at, c.size));
                        const int expected = inside ? (at.x + 3 * at.y + 7 * at.z) % 251 + 1 : 0;
                        read += inside ? 1 : 0;
                        wrong += At(leaf, x, y, z) != expected ? 1 : 0;
                    }
        }
        EXPECT_EQ(read, static_cast<uint64_t>(c.size.x) * c.size.y * c.size.z);
        EXPECT_EQ(wrong, 0u);
        project.Close();
    }
}

// A leaf of a deeper tree over a file whose width is odd: the last column of the
// image lies in the second leaf along x, read from where level 0 holds it.
TEST_F(ImarisProjectTest, TheLastColumnOfAnOddWidthIsInItsLeaf)
{
    ImarisTestFile file;
    file.size = glm::ivec3(513, 512, 300);
    file.levels = 2;
    file.writtenBegin = glm::ivec3(500, 0, 0);
    file.writtenEnd = glm::ivec3(513, 4, 4);
    Project project = OpenProject(WriteImaris("wide", file));
    ASSERT_EQ(project.GetPyramidHeight(), 1);
    EXPECT_EQ(project.GetTreeK(), 8);
    EXPECT_EQ(project.GetBlockSize(), glm::ivec3(257, 256, 150));
    // Node 2 is the leaf at octant (1, 0, 0): level 0 from x = 257.
    project.GetBlock(0, 2, true);
    project.Wait();
    const Raster leaf = project.GetBlock(0, 2, false);
    ASSERT_TRUE(leaf.Valid());
    for (const glm::ivec3 at : {glm::ivec3(500, 1, 1), glm::ivec3(512, 1, 1), glm::ivec3(512, 3, 2)})
        EXPECT_EQ(At(leaf, at.x - 257, at.y, at.z), file.value(at.x, at.y, at.z, 0, 0, 0)) << at.x;
    EXPECT_EQ(At(leaf, 513 - 257, 1, 1), 0); // past the image
    project.Close();
}

TEST_F(ImarisProjectTest, RequestsQueriesAndEvictionInLoadOrder)
{
    const fs::path path = WriteImaris("cache", TwoLevelFile());
    Project project = OpenProject(path);

    // A request that is no longer wanted leaves the node absent; the next one reads it.
    project.GetBlock(0, 1, true, [] { return false; });
    project.Wait();
    EXPECT_FALSE(project.GetBlock(0, 1, false).Valid());
    // A request of false never queues anything.
    project.GetBlock(0, 2, false);
    project.Wait();
    EXPECT_FALSE(project.GetBlock(0, 2, false).Valid());

    project.GetBlock(0, 1, true);
    project.GetBlock(0, 1, true); // pending: not queued twice
    project.GetBlock(0, 2, true);
    project.Wait();
    ASSERT_TRUE(project.GetBlock(0, 1, false).Valid());
    ASSERT_TRUE(project.GetBlock(0, 2, false).Valid());

    // Reads do not refresh stamps: the block loaded first goes first.
    for (int i = 0; i < 3; ++i)
        project.GetBlock(0, 1, false);
    ProjectImplImaris& impl = Imaris(project);
    EXPECT_TRUE(impl.FreeBlock());
    EXPECT_FALSE(project.GetBlock(0, 1, false).Valid());
    EXPECT_TRUE(project.GetBlock(0, 2, false).Valid());
    EXPECT_TRUE(impl.FreeBlock());
    EXPECT_FALSE(impl.FreeBlock());

    // Requests outside the tree or the frames are empty, never out of bounds.
    EXPECT_FALSE(project.GetBlock(0, 9, true).Valid());
    EXPECT_FALSE(project.GetBlock(1, 0, true).Valid());
    EXPECT_FALSE(project.GetBlock(-1, 0, true).Valid());

    // The budget: the minimum wins over a lower maximum.
    impl.SetMaxCacheSize(1000);
    impl.SetMinCacheSize(5000);
    EXPECT_EQ(impl.GetCacheSize(), 5000u);
}

TEST_F(ImarisProjectTest, BlocksWithMasksArriveTogether)
{
    const fs::path path = WriteImaris("masked", TwoLevelFile());
    // A mask file with one record for node 3: a 16-bit block of the mask block size.
    const fs::path maskPath = m_dir / "masked" / "masked.zvk";
    const glm::ivec3 maskSize(256, 256, 128);
    const uint64_t maskBytes = Raster::StandardByteSize(Raster::R16, maskSize);
    uint64_t maskOffset = 0;
    {
        TQ::FileHandle file = TQ::FileSystem::OpenFile(maskPath, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
        const std::string lead(64, '\0');
        file.Write(lead.data(), lead.size());
        maskOffset = file.Tell();
        Record record;
        record.dataSize = static_cast<int32_t>(maskBytes);
        record.pyramidPath = 3;
        record.payloadKind = IO_PAYLOAD_MASK;
        record.data.reset(new char[maskBytes]());
        reinterpret_cast<uint16_t*>(record.data.get())[7] = 4242;
        ASSERT_TRUE(record.Write(file));
    }
    Project project = OpenProject(path);

    // With a stored mask the image and the mask are read together; the image comes
    // out only once both are in. Bit 0 of the reference is not part of the offset.
    EXPECT_FALSE(project.GetBlockWithMask(0, 3, maskOffset | 1, true, [] { return true; }).Valid());
    project.Wait();
    EXPECT_TRUE(project.GetBlockWithMask(0, 3, maskOffset | 1, false, [] { return true; }).Valid());
    const Raster mask = project.GetMaskBlockRaster(3);
    ASSERT_TRUE(mask.Valid());
    EXPECT_EQ(mask.GetDataType(), Raster::R16);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(mask.GetData())[7], 4242);

    // Without a stored mask: the image first, then a zero mask, then the image.
    EXPECT_FALSE(project.GetBlockWithMask(0, 5, 0, true, [] { return true; }).Valid());
    project.Wait();
    EXPECT_FALSE(project.GetBlockWithMask(0, 5, 0, true, [] { return true; }).Valid());
    project.Wait();
    EXPECT_TRUE(project.GetBlockWithMask(0, 5, 0, true, [] { return true; }).Valid());
    EXPECT_TRUE(project.GetMaskBlockRaster(5).Valid());

    // Deleting the masks keeps the images; the next combined request reads the mask again.
    project.DeleteAllMaskBlocks();
    EXPECT_FALSE(project.GetMaskBlockRaster(3).Valid());
    EXPECT_TRUE(project.GetBlock(0, 3, false).Valid());
    EXPECT_FALSE(project.GetBlockWithMask(0, 3, maskOffset, true, [] { return true; }).Valid());
    project.Wait();
    EXPECT_TRUE(project.GetBlockWithMask(0, 3, maskOffset, true, [] { return true; }).Valid());
}

TEST_F(ImarisProjectTest, EvictingABlockTakesItsNodesMask)
{
    const fs::path path = WriteImaris("evictmask", TwoLevelFile());
    Project project = OpenProject(path);
    // Image first, then an empty mask, for node 5 and then node 6.
    for (int node : {5, 6})
    {
        for (int step = 0; step < 2; ++step)
        {
            project.GetBlockWithMask(0, node, 0, true, [] { return true; });
            project.Wait();
        }
        ASSERT_TRUE(project.GetBlockWithMask(0, node, 0, false, [] { return true; }).Valid()) << node;
    }

    ProjectImplImaris& impl = Imaris(project);
    EXPECT_TRUE(impl.FreeBlock());
    EXPECT_FALSE(project.GetBlock(0, 5, false).Valid());
    EXPECT_FALSE(project.GetMaskBlockRaster(5).Valid());
    EXPECT_TRUE(project.GetBlock(0, 6, false).Valid());
    EXPECT_TRUE(project.GetMaskBlockRaster(6).Valid());
    EXPECT_TRUE(impl.FreeBlock());
    EXPECT_FALSE(project.GetMaskBlockRaster(6).Valid());
    EXPECT_FALSE(impl.FreeBlock());
}

TEST_F(ImarisProjectTest, DatabaseIsPackedBesideTheFileAndComesBack)
{
    const fs::path path = WriteImaris("packed", TwoLevelFile());
    {
        Project project = OpenProject(path);
        project.SetVoxelSize(glm::vec3(3.0f));
        project.SetVoxelUnit("nm");
    }
    const fs::path archive = m_dir / "packed" / "packed.zvm";
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(GetWorkingDatabaseFolder(m_dir / "packed", "packed")));
    {
        // A stored non-zero voxel size is not overwritten by the file's.
        Project project = OpenProject(path);
        EXPECT_EQ(project.GetDBAccessor().Read("voxelSize", glm::vec3(0.0f)), glm::vec3(3.0f));
        EXPECT_EQ(project.GetVoxelUnit(), "nm");
    }

    // Without a database folder nothing is written on destruction.
    fs::remove(archive);
    {
        Project project = Project::CreateImaris();
        Imaris(project).Setup(m_dir / "packed", "packed");
    }
    EXPECT_FALSE(fs::exists(archive));
}
TEST_F(ImarisProjectTest, SpotsAndFilamentsComeInWithTheProjectAndExportAgain)
{
    // The box runs from (0, 0, 0) to (512, 512, 256) in voxels of one unit: positions
    // in the file are positions from its minimum corner.
    ImarisTestFile file = TwoLevelFile();
    file.extMax[0] = "512";
    const std::vector<glm::vec3> spots{{10, 20, 30}, {100.5f, 200, 100}, {1000, 500, 250}, {0, 0, 0}, {512, 256, 128}};
    file.points[0].values = {10, 20, 30, 1, 100.5, 200, 100, 1, 1000, 500, 250, 1};
    file.points[1].values = {0, 0, 0, 1, 512, 256, 128, 2};
    const std::vector<glm::vec3> vertices{{100, 100, 100}, {110, 100, 100}, {120, 110, 100}, {120, 90, 100.5f}};
    file.filaments[0].vertices.values = {100, 100, 100, 2, 0, 110, 100, 100, 1.5, 0,
                                         120, 110, 100, 1, 0, 120, 90, 100.5, 1, 0};
    file.filaments[0].segments.values = {0, 1, 1, 2, 1, 3};
    const fs::path path = WriteImaris("scene", file);

    {
        Project project = OpenProject(path);
        EXPECT_EQ(project.GetNumberOfCounts("default"), 5);
        EXPECT_EQ(project.GetNumberOfSkeletonNodes("default"), 4);

        const fs::path counts = m_dir / "spots.csv";
        ASSERT_TRUE(project.ExportCountCSV("default", counts.string()));
        std::istringstream lines(ZvTest::ReadFile(counts));
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, "color,x,y,z");
        for (size_t i = 0; i < spots.size(); ++i)
        {
            ASSERT_TRUE(std::getline(lines, line)) << i;
            std::istringstream fields(line);
            std::string colour, x, y, z;
            std::getline(fields, colour, ',');
            std::getline(fields, x, ',');
            std::getline(fields, y, ',');
            std::getline(fields, z, ',');
            // One colour per spot group.
            EXPECT_EQ(colour, i < 3 ? "Red" : "Orange") << i;
            EXPECT_NEAR(std::stof(x), spots[i].x, 1e-3) << i;
            EXPECT_NEAR(std::stof(y), spots[i].y, 1e-3) << i;
            EXPECT_NEAR(std::stof(z), spots[i].z, 1e-3) << i;
        }

        ASSERT_TRUE(project.ExportSkeletonSWC("default", (m_dir / "cell.swc").string()));
        SWCP::Parser parser;
        SWCP::Graph graph;
        ASSERT_TRUE(parser.ReadSWCFromFile((m_dir / "cell00000.swc").string().c_str(), graph));
        ASSERT_EQ(graph.vertices.size(), vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_NEAR(graph.vertices[i].x, vertices[i].x, 1e-3) << i;
            EXPECT_NEAR(graph.vertices[i].y, vertices[i].y, 1e-3) << i;
            EXPECT_NEAR(graph.vertices[i].z, vertices[i].z, 1e-3) << i;
        }
        EXPECT_EQ(graph.edges.size(), 3u);
    }

    // Reopened from its archive, the file brings the same spots and filaments into
    // the same records: nothing doubles.
    EXPECT_TRUE(fs::exists(m_dir / "scene" / "scene.zvm"));
    Project project = OpenProject(path);
    EXPECT_EQ(project.GetNumberOfCounts("default"), 5);
    EXPECT_EQ(project.GetNumberOfSkeletonNodes("default"), 4);
}

TEST_F(ImarisProjectTest, ADamagedSceneLeavesTheProjectOpenWithoutSpotsOrFilaments)
{
    ImarisTestFile file = TwoLevelFile();
    file.sceneIsDataSet = true;
    const fs::path path = WriteImaris("damaged", file);
    ZvTest::LogCapture log;
    Project project = OpenProject(path);
    EXPECT_EQ(project.GetStatus(), PS_VALID);
    EXPECT_EQ(project.GetNumberOfCounts("default"), 0);
    EXPECT_EQ(project.GetNumberOfSkeletonNodes("default"), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("\"Scene\" of the Imaris file is damaged"), std::string::npos) << text;
    EXPECT_EQ(text.find("Scene"), text.rfind("Scene")) << text;
}
} // namespace
