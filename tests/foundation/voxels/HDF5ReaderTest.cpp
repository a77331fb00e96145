#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "foundation/voxels/HDF5Reader.h"
#include "support/ImarisTestFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

using ZvTest::ImarisTestFile;

namespace
{
class HDF5ReaderTest : public ::testing::Test
{
protected:
    std::shared_ptr<HDF5Reader> Open(const ImarisTestFile& file, const std::string& name = "volume.ims")
    {
        const std::string path = (m_dir / name).string();
        file.Write(path);
        auto reader = std::make_shared<HDF5Reader>();
        reader->OpenFile(path);
        return reader;
    }

    template <typename T>
    static double At(const Raster& raster, int x, int y, int z, int channel = 0)
    {
        const int channels = static_cast<int>(raster.GetBytesPerVoxel() / sizeof(T));
        T sample;
        std::memcpy(&sample, raster.GetScanLinePtr(y, z, true) + (x * channels + channel) * sizeof(T), sizeof(T));
        return static_cast<double>(sample);
    }

    // A small volume whose box starts at (-10, 2, 0), so scene positions move by (10, -2, 0).
    static ImarisTestFile SceneFile()
    {
        ImarisTestFile file;
        file.size = glm::ivec3(8, 8, 8);
        file.levels = 1;
        file.extMin[0] = "-10";
        file.extMin[1] = "2";
        return file;
    }

    // Spot rows of x, y, z and radius.
    static ImarisTestFile::Table Spots(std::vector<double> values)
    {
        return {std::move(values), 4, H5T_NATIVE_FLOAT, 0};
    }

    // A filament of vertex rows (x, y, z, radius, unused) and segment rows (parent, child).
    static ImarisTestFile::Filament Filament(std::vector<double> vertices, std::vector<double> segments)
    {
        ImarisTestFile::Filament filament;
        filament.vertices.values = std::move(vertices);
        filament.segments.values = std::move(segments);
        return filament;
    }

    static bool HasH5py() { return std::system("/usr/bin/python3 -c 'import h5py' 2>/dev/null") == 0; }

    // Writes the file `name` with h5py, `body` being the indented block that writes
    // into `f`; its path, or nothing when the script failed.
    std::string WriteWithH5py(const std::string& name, const std::string& body)
    {
        const std::string path = (m_dir / name).string();
        const std::string script = (m_dir / (name + ".py")).string();
        std::ofstream(script) << "import h5py, numpy as np, sys\n"
                                 "with h5py.File(sys.argv[1], 'w') as f:\n"
                              << body;
        return std::system(("/usr/bin/python3 " + script + " " + path).c_str()) == 0 ? path : std::string();
    }

    ZvTest::TempDir m_dir;
};

TEST_F(HDF5ReaderTest, DescriptionComesFromTheImageAttributes)
{
    ImarisTestFile file;
    file.size = glm::ivec3(512, 8, 4);
    file.levels = 1;
    file.emptyLevels = 9; // levels 0 to 9
    file.channels = 6;
    file.frames = 3;
    file.extMin[0] = "-10";
    file.extMax[0] = "246";
    file.extMax[1] = "16";
    file.extMax[2] = "2";
    auto reader = Open(file);

    EXPECT_EQ(reader->GetSize(), glm::ivec3(512, 8, 4));
    EXPECT_EQ(reader->GetResolutionLayersCount(), 8);
    EXPECT_EQ(reader->GetFrameCount(), 3);
    EXPECT_EQ(reader->GetChannelsCount(), ProjectIO::FourChannels);
    EXPECT_EQ(reader->GetDataType(), ProjectIO::UINT8);
    EXPECT_EQ(reader->GetVoxelDimensions(), glm::vec3(0.5f, 2.0f, 0.5f));
    EXPECT_EQ(reader->GetOriginOffset(), glm::vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(reader->GetVoxelUnit(), std::string("\xB5m"));
    EXPECT_TRUE(reader->HasSupportOfArbitraryReads());

    // Six channels: a block combines the first four.
    const Raster block = reader->ReadBlock(glm::ivec3(0), glm::ivec3(4, 2, 2), 0, 0);
    EXPECT_EQ(block.GetDataType(), Raster::RGBA8);
    EXPECT_EQ(At<uint8_t>(block, 1, 1, 1, 3), file.value(1, 1, 1, 3, 0, 0));

    const std::vector<std::string> names = reader->GetChannelNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "Channel 0: dye 0");
    EXPECT_EQ(names[5], "Channel 5: dye 5");

    // Other units stay as written.
    file.unit = "nm";
    EXPECT_EQ(Open(file, "nm.ims")->GetVoxelUnit(), "nm");
}

TEST_F(HDF5ReaderTest, BoxesOfEveryLevelMatchTheStoredSamples)
{
    ImarisTestFile file;
    file.size = glm::ivec3(61, 50, 33); // odd extents on purpose
    file.levels = 2;
    auto reader = Open(file);

    std::mt19937 random(19);
    for (int level = 0; level < 2; ++level)
    {
        const glm::ivec3 extent = ImarisTestFile::LevelSize(file.size, level);
        for (int trial = 0; trial < 12; ++trial)
        {
            glm::ivec3 offset, size;
            for (int axis = 0; axis < 3; ++axis)
            {
                offset[axis] = std::uniform_int_distribution<int>(0, extent[axis] - 1)(random);
                size[axis] = std::uniform_int_distribution<int>(1, extent[axis] - offset[axis])(random);
            }
            const Raster block = reader->ReadBlock(offset, size, 0, level);
            ASSERT_EQ(block.GetSize(), size);
            for (int z = 0; z < size.z; ++z)
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                        ASSERT_EQ(At<uint8_t>(block, x, y, z),
                                  file.value(offset.x + x, offset.y + y, offset.z + z, 0, 0, level))
                            << "level " << level << " at " << x << "," << y << "," << z;
        }
    }
}

TEST_F(HDF5ReaderTest, SampleTypesFollowTheStoredClass)
{
    struct Case
    {
        hid_t stored;
        ProjectIO::DataType type;
        Raster::DataType raster;
    };
    const Case cases[] = {
        {H5T_NATIVE_UINT8, ProjectIO::UINT8, Raster::R8},
        {H5T_NATIVE_UINT16, ProjectIO::UINT16, Raster::R16},
        {H5T_NATIVE_UINT32, ProjectIO::UINT32, Raster::R32},
        {H5T_NATIVE_FLOAT, ProjectIO::FLOAT, Raster::RF},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        ImarisTestFile file;
        file.size = glm::ivec3(9, 5, 3);
        file.levels = 1;
        file.sampleType = c.stored;
        file.value = [](int x, int y, int z, int, int, int) { return 1000.0 * z + 10.0 * y + x; };
        auto reader = Open(file, "type" + std::to_string(n++) + ".ims");
        EXPECT_EQ(reader->GetDataType(), c.type);
        const Raster block = reader->ReadBlock(glm::ivec3(1, 1, 1), glm::ivec3(7, 3, 2), 0);
        ASSERT_EQ(block.GetDataType(), c.raster);
        const double expected = 1000.0 * 2 + 10.0 * 3 + 7; // voxel (6, 2, 1) of the box
        switch (c.type)
        {
        case ProjectIO::UINT8: EXPECT_EQ(At<uint8_t>(block, 6, 2, 1), static_cast<uint8_t>(expected)); break;
        case ProjectIO::UINT16: EXPECT_EQ(At<uint16_t>(block, 6, 2, 1), expected); break;
        case ProjectIO::UINT32: EXPECT_EQ(At<uint32_t>(block, 6, 2, 1), expected); break;
        default: EXPECT_EQ(At<float>(block, 6, 2, 1), expected); break;
        }
    }
}

TEST_F(HDF5ReaderTest, ChannelsFramesAndOutOfRangeReads)
{
    ImarisTestFile file;
    file.size = glm::ivec3(16, 16, 8);
    file.levels = 2;
    file.channels = 3;
    file.frames = 3;
    auto reader = Open(file);

    // Included channels keep their order.
    reader->SetIncludedChannels({2, 0});
    EXPECT_EQ(reader->GetChannelsCount(), ProjectIO::TwoChannels);
    EXPECT_EQ(reader->GetChannelNames().size(), 2u);
    Raster block = reader->ReadBlock(glm::ivec3(2, 3, 4), glm::ivec3(3, 3, 3), 1, 0);
    ASSERT_EQ(block.GetDataType(), Raster::RG8);
    EXPECT_EQ(At<uint8_t>(block, 1, 1, 1, 0), file.value(3, 4, 5, 2, 1, 0));
    EXPECT_EQ(At<uint8_t>(block, 1, 1, 1, 1), file.value(3, 4, 5, 0, 1, 0));

    // A frame beyond the count reads as zeros.
    block = reader->ReadBlockOfChannel(glm::ivec3(0), glm::ivec3(4, 4, 4), 5, 0, 0);
    ASSERT_TRUE(block.Valid());
    for (uint64_t i = 0; i < block.GetDataSize(); ++i)
        ASSERT_EQ(block.GetData()[i], 0);

    // A box reaching past the stored array keeps what is inside and zeros beyond.
    block = reader->ReadBlockOfChannel(glm::ivec3(6, 6, 2), glm::ivec3(4, 4, 4), 0, 1, 1);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(At<uint8_t>(block, 1, 1, 1), file.value(7, 7, 3, 1, 0, 1));
    EXPECT_EQ(At<uint8_t>(block, 2, 1, 1), 0); // x = 8 is past level 1's width of 8
    EXPECT_EQ(At<uint8_t>(block, 1, 1, 2), 0); // z = 4 is past its depth of 4

    // A level the file does not store gives no block; no channels give no block.
    EXPECT_FALSE(reader->ReadBlock(glm::ivec3(0), glm::ivec3(2), 0, 2).Valid());
    reader->SetIncludedChannels({});
    reader->SetIncludedChannels(std::vector<int>());
    EXPECT_FALSE(reader->ReadBlock(glm::ivec3(0), glm::ivec3(2), 0, 0).Valid());
}

TEST_F(HDF5ReaderTest, MissingOrBrokenDescriptions)
{
    // Without "FileTimePoints" the time points of the file are counted.
    ImarisTestFile file;
    file.size = glm::ivec3(8, 8, 8);
    file.frames = 2;
    file.writeTimePoints = false;
    EXPECT_EQ(Open(file, "frames.ims")->GetFrameCount(), 2);

    // A size that is not a number ends the open with the standard conversion errors.
    const std::string path = (m_dir / "broken.ims").string();
    file.writeTimePoints = true;
    file.Write(path);
    {
        const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
        const hid_t image = H5Gopen2(f, "DataSetInfo/Image", H5P_DEFAULT);
        H5Adelete(image, "Y");
        ImarisTestFile::Attribute(image, "Y", "wide");
        H5Adelete(image, "Z");
        ImarisTestFile::Attribute(image, "Z", "99999999999");
        H5Gclose(image);
        H5Fclose(f);
    }
    EXPECT_THROW(OpenHDF5(path), std::invalid_argument);

    // A file that is not HDF5 at all reports and describes an empty volume.
    std::ofstream((m_dir / "text.ims").string()) << "not hdf5";
    HDF5Reader empty;
    EXPECT_THROW(empty.OpenFile((m_dir / "text.ims").string()), std::invalid_argument);
    EXPECT_EQ(empty.GetChannelsCount(), 0);
}

TEST_F(HDF5ReaderTest, DataRangeUsageFromHistograms)
{
    ImarisTestFile file;
    file.size = glm::ivec3(8, 8, 8);
    file.channels = 2;
    file.histogramTop = 255;
    EXPECT_FLOAT_EQ(Open(file, "full.ims")->GetDataRangeUsage(), 1.0f);
    file.histogramTop = 51;
    EXPECT_FLOAT_EQ(Open(file, "fifth.ims")->GetDataRangeUsage(), 0.2f);
    file.histogramTop = 0;
    EXPECT_FLOAT_EQ(Open(file, "empty.ims")->GetDataRangeUsage(), 0.0f);
}

TEST_F(HDF5ReaderTest, ReadsFilesWrittenWithStringAttributesByOtherPrograms)
{
    if (!HasH5py())
        GTEST_SKIP() << "h5py is not installed";
    const std::string path = WriteWithH5py(
        "h5py.ims", "    d = np.arange(6 * 5 * 4, dtype=np.uint16).reshape(4, 5, 6)\n"
                    "    f.create_dataset('DataSet/ResolutionLevel 0/TimePoint 0/Channel 0/Data', data=d)\n"
                    "    image = f.create_group('DataSetInfo/Image')\n"
                    "    image.attrs['X'] = '6'\n"
                    "    image.attrs['Y'] = np.bytes_('5')\n"
                    "    image.attrs['Z'] = 4\n"
                    "    image.attrs['ExtMax0'] = 3.0\n"
                    "    image.attrs['Unit'] = 'um'\n"
                    "    f.create_group('DataSetInfo/TimeInfo').attrs['FileTimePoints'] = '1'\n");
    ASSERT_FALSE(path.empty());

    DataProvider provider = OpenHDF5(path);
    EXPECT_EQ(provider.GetSize(), glm::ivec3(6, 5, 4));
    EXPECT_EQ(provider.GetDataType(), ProjectIO::UINT16);
    EXPECT_EQ(provider.GetVoxelUnit(), std::string("\xB5m"));
    EXPECT_FLOAT_EQ(provider.GetVoxelDimensions().x, 0.5f);
    ASSERT_NE(provider.GetNativeHDF5Reader(), nullptr);
    const Raster block = provider.ReadBlock(glm::ivec3(0), glm::ivec3(6, 5, 4), 0);
    EXPECT_EQ(At<uint16_t>(block, 5, 4, 3), 3 * 30 + 4 * 6 + 5);
}

TEST_F(HDF5ReaderTest, SpotsComeOneListPerPointsGroupFromTheBoxCorner)
{
    struct Case
    {
        const char* what;
        std::map<int, ImarisTestFile::Table> points;
        bool writeScene;
        bool writeContent;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {"two groups", {{0, Spots({5, 0, 0, 1, 1, 2, 3, 1, 4, 5, 6, 2})}, {1, Spots({5, 0, 0, 1, 0, 0, 0, 1})}}, true,
         true, {3, 2}},
        {"a gap ends the numbering", {{0, Spots({5, 0, 0, 1})}, {2, Spots({1, 1, 1, 1})}}, true, true, {1}},
        // An empty group still takes its place, so later groups keep their colours.
        {"an empty group", {{0, Spots({})}, {1, Spots({5, 0, 0, 1})}}, true, true, {0, 1}},
        {"a scene without content", {}, true, false, {}},
        {"no scene", {}, false, true, {}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ImarisTestFile file = SceneFile();
        file.points = c.points;
        file.writeScene = c.writeScene;
        file.writeContent = c.writeContent;
        ZvTest::LogCapture log;
        const auto reader = Open(file, "spots" + std::to_string(n++) + ".ims");
        const std::vector<std::vector<glm::vec3>> lists = reader->GetCounts();
        ASSERT_EQ(lists.size(), c.sizes.size());
        for (size_t i = 0; i < lists.size(); ++i)
            EXPECT_EQ(lists[i].size(), c.sizes[i]) << i;
        // Every case ends with a group whose first spot lies at (5, 0, 0) in the file,
        // which is (15, -2, 0) from the box's minimum corner.
        if (!lists.empty())
        {
            EXPECT_EQ(lists.back()[0], glm::vec3(15.0f, -2.0f, 0.0f));
        }
        EXPECT_TRUE(reader->GetSWCGraph().vertices.empty());
        EXPECT_EQ(log.Text(), "");
    }

    ImarisTestFile file = SceneFile();
    file.points[0] = Spots({5, 0, 0, 1, 1, 2, 3, 1, 4.5, 5, 6, 2});
    const std::vector<glm::vec3> list = Open(file, "order.ims")->GetCounts().at(0);
    EXPECT_EQ(list, (std::vector<glm::vec3>{{15, -2, 0}, {11, 0, 3}, {14.5f, 3, 6}}));
}

TEST_F(HDF5ReaderTest, FilamentsBecomeOneGraphWithIdsThatDoNotRepeat)
{
    ImarisTestFile file = SceneFile();
    // A filament group without "Graphs" gives nothing and does not end the numbering.
    file.filaments[0].graphs = false;
    file.filaments[1] = Filament({0, 0, 0, 0.5, 9, 10, 0, 0, 1.5, 9, 20, 0, 0, 2.5, 9, 30, 1, 2, 3.5, 9},
                                 {0, 1, 1, 2, 1, 3});
    file.filaments[2] = Filament({1, 1, 1, 1, 9, 2, 2, 2, 1, 9}, {0, 1});
    const SWCP::Graph graph = Open(file)->GetSWCGraph();

    ASSERT_EQ(graph.vertices.size(), 6u);
    for (size_t i = 0; i < graph.vertices.size(); ++i)
    {
        EXPECT_EQ(graph.vertices[i].id, static_cast<int64_t>(i));
        EXPECT_EQ(graph.vertices[i].type, 0);
        EXPECT_FALSE(graph.vertices[i].visited);
    }
    EXPECT_EQ(graph.vertices[3].x, 40.0);
    EXPECT_EQ(graph.vertices[3].y, -1.0);
    EXPECT_EQ(graph.vertices[3].z, 2.0);
    EXPECT_EQ(graph.vertices[3].radius, 3.5f);
    EXPECT_EQ(graph.vertices[4].x, 11.0);

    std::vector<std::pair<int64_t, int64_t>> edges;
    for (const SWCP::Edge& edge : graph.edges)
        edges.emplace_back(edge.idParent, edge.idChild);
    // The second group's segment (0, 1) joins its own vertices, 4 and 5.
    EXPECT_EQ(edges, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 2}, {1, 3}, {4, 5}}));
    EXPECT_TRUE(graph.rootIDs.empty());
    EXPECT_TRUE(graph.meta.empty());
}

TEST_F(HDF5ReaderTest, SceneTablesOfAnotherShapeOrTypeAreSkippedWithAWarning)
{
    ImarisTestFile file = SceneFile();
    file.points[0] = {{1, 2, 3, 4, 5, 6}, 3, H5T_NATIVE_FLOAT, 0};
    file.points[1] = {{1, 2, 3, 4}, 4, H5T_NATIVE_INT32, 0};
    // Rows that are declared but never stored must not size what is read.
    file.points[2] = {{}, 4, H5T_NATIVE_FLOAT, (hsize_t{1} << 24) + 1};
    file.points[3] = Spots({5, 0, 0, 1});
    // Short vertex rows: the group's segments then have no rows to join.
    file.filaments[0] = Filament({}, {0, 1});
    file.filaments[0].vertices = {{0, 0, 0, 1, 1, 1, 1, 1}, 4, H5T_NATIVE_FLOAT, 0};
    file.filaments[1] = Filament({0, 0, 0, 1, 0, 1, 1, 1, 1, 0}, {0, 1});
    file.filaments[1].segments.type = H5T_NATIVE_FLOAT;
    // Segments whose ends are not rows of "Vertices" go; the others stay.
    file.filaments[2] = Filament({0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 2, 2, 2, 1, 0}, {0, 1, -1, 0, 1, 3, 2, 1, 3, 3});
    ZvTest::LogCapture log;
    const auto reader = Open(file);

    const std::vector<std::vector<glm::vec3>> lists = reader->GetCounts();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], std::vector<glm::vec3>{glm::vec3(15, -2, 0)});
    EXPECT_TRUE(log.Contains("Points0/CoordsXYZR is skipped: it is not a table of 4 columns"));
    EXPECT_TRUE(log.Contains("Points1/CoordsXYZR is skipped: its values are not floating-point numbers"));
    EXPECT_TRUE(log.Contains("Points2/CoordsXYZR is skipped: its 16777217 rows are more than the 16777216"));

    const SWCP::Graph graph = reader->GetSWCGraph();
    EXPECT_TRUE(log.Contains("Filaments0/Graphs/Vertices is skipped: it is not a table of 5 columns"));
    EXPECT_TRUE(log.Contains("1 segments of Scene/Content/Filaments0/Graphs are skipped"));
    EXPECT_TRUE(log.Contains("Filaments1/Graphs/Segments is skipped: its values are not integers"));
    EXPECT_TRUE(log.Contains("3 segments of Scene/Content/Filaments2/Graphs are skipped"));
    ASSERT_EQ(graph.vertices.size(), 5u);
    std::vector<std::pair<int64_t, int64_t>> edges;
    for (const SWCP::Edge& edge : graph.edges)
        edges.emplace_back(edge.idParent, edge.idChild);
    EXPECT_EQ(edges, (std::vector<std::pair<int64_t, int64_t>>{{2, 3}, {4, 3}}));
}

TEST_F(HDF5ReaderTest, ADamagedSceneReadsAsEmptyAndIsToldOnce)
{
    ImarisTestFile file = SceneFile();
    file.sceneIsDataSet = true;
    ZvTest::LogCapture log;
    const auto reader = Open(file);
    EXPECT_TRUE(reader->GetCounts().empty());
    EXPECT_TRUE(reader->GetSWCGraph().vertices.empty());
    EXPECT_TRUE(reader->GetCounts().empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("\"Scene\" of the Imaris file is damaged"), std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), text.rfind("damaged")) << text;
}

TEST_F(HDF5ReaderTest, ReadsScenesWrittenByOtherPrograms)
{
    if (!HasH5py())
        GTEST_SKIP() << "h5py is not installed";
    // h5py's own defaults: double coordinates and 64-bit integer segments.
    const std::string path = WriteWithH5py(
        "h5py-scene.ims",
        "    d = np.zeros((2, 2, 2), dtype=np.uint8)\n"
        "    f.create_dataset('DataSet/ResolutionLevel 0/TimePoint 0/Channel 0/Data', data=d)\n"
        "    image = f.create_group('DataSetInfo/Image')\n"
        "    for k, v in (('X', '2'), ('Y', '2'), ('Z', '2'), ('ExtMin0', '-1')):\n"
        "        image.attrs[k] = np.frombuffer(v.encode(), dtype='S1')\n"
        "    c = f.create_group('Scene/Content')\n"
        "    c['Points0/CoordsXYZR'] = np.array([[1.5, 2, 3, 1], [4, 5, 6, 1]])\n"
        "    c['Filaments0/Graphs/Vertices'] = np.array([[0., 0, 0, 1, 0], [1, 1, 1, 2, 0]])\n"
        "    c['Filaments0/Graphs/Segments'] = np.array([[0, 1]])\n");
    ASSERT_FALSE(path.empty());

    DataProvider provider = OpenHDF5(path);
    HDF5Reader* reader = provider.GetNativeHDF5Reader();
    ASSERT_NE(reader, nullptr);
    const std::vector<std::vector<glm::vec3>> lists = reader->GetCounts();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<glm::vec3>{{2.5f, 2, 3}, {5, 5, 6}}));
    const SWCP::Graph graph = reader->GetSWCGraph();
    ASSERT_EQ(graph.vertices.size(), 2u);
    EXPECT_EQ(graph.vertices[1].x, 2.0);
    EXPECT_EQ(graph.vertices[1].radius, 2.0f);
    ASSERT_EQ(graph.edges.size(), 1u);
    EXPECT_EQ(graph.edges[0].idChild, 1);
}
} // namespace
