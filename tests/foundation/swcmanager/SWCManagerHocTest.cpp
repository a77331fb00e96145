#include "HocFixture.h"
#include "SkeletonStoreFixture.h"

#include "projectfileio/metadata/CoordinateFrame.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>

using Access = SWCManagerTestAccess;
using Frame = ProjectIO::CoordinateFrame;
using ZvTest::HocFixture;
using ZvTest::SkeletonStoreFixture;

namespace
{
SWCP::Vertex StoredVertex(const ProjectIO::DBAccessor& db, int64_t id)
{
    return db.Read("default::" + SWCRecords::VertexName(id), SWCP::Vertex(-1, -1, 0, 0, 0, 0.0f));
}

const char* const kTwoSections = "soma.append()\r\n"
                                 "sections[0] {\r\n"
                                 "\tpt3dadd(2, 4, 6, 8)\r\n"
                                 "\tpt3dadd(4, 4, 6, 2)\r\n"
                                 "}\r\n"
                                 "dendrite.append()\r\n"
                                 "connect sections[1](0), sections[0](1)\r\n"
                                 "sections[1] {\r\n"
                                 "\tpt3dadd(10, 0, 0, 1)\r\n"
                                 "}\r\n";
} // namespace

TEST(SWCManagerHoc, ImportReplacesTheStoredSkeletonAndTheOneInMemory)
{
    SkeletonStoreFixture f;
    HocFixture files;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    f.PutVertex(100, 1, 1, 1, 1.0f);
    f.PutVertex(101, 2, 2, 2, 1.0f);
    f.PutEdge(100, 101);
    SWCRecords::WriteSectionMapping(f.db, 100, 9);
    f.Load();

    // Positions in the file are physical units from the centre: voxels of 2.
    const Frame frame(glm::vec3(2.0f), glm::vec3(10.0f));
    const auto path = files.Write("neuron.hoc", kTwoSections);
    ASSERT_TRUE(f.store.IngestHOCs({path.string()}, "unused", frame));

    EXPECT_EQ(f.Keys("default::swcVertices::"),
              (std::vector<std::string>{"default::swcVertices::0", "default::swcVertices::1", "default::swcVertices::2"}));
    EXPECT_EQ(f.Keys("default::edge::"), (std::vector<std::string>{"default::edge::0-1", "default::edge::1-2"}));
    // Section numbers of the earlier import go with its skeleton.
    EXPECT_EQ(f.Keys("default::sectionMapping::"),
              (std::vector<std::string>{"default::sectionMapping::0-0", "default::sectionMapping::1-0",
                                        "default::sectionMapping::2-1"}));
    const SWCP::Vertex stored = StoredVertex(f.db, 0);
    EXPECT_EQ(stored.x, 1.0);
    EXPECT_EQ(stored.y, 2.0);
    EXPECT_EQ(stored.z, 3.0);
    EXPECT_EQ(stored.radius, 2.0f);
    EXPECT_EQ(stored.type, 1);

    // Memory holds the skeleton as read, last section first, with its indexes and
    // components brought up to date.
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{2, 0, 1}));
    EXPECT_EQ(Access::Graph(f.store).vertices[1].x, 2.0);
    EXPECT_EQ(Access::Adjacency(f.store).at(1), (std::vector<int64_t>{2, 0}));
    EXPECT_EQ(Access::ComponentCount(f.store), 1);
    EXPECT_EQ(f.Members(1), (std::vector<int64_t>{2, 1, 0}));
    EXPECT_EQ(Access::SectionMapping(f.store), (std::map<int64_t, int32_t>{{0, 0}, {1, 0}, {2, 1}}));

    // Loading again gives the same skeleton in id order.
    f.Load();
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(Access::Graph(f.store).vertices[0].x, 2.0);
    EXPECT_EQ(Access::Graph(f.store).vertices[0].radius, 4.0f);
}

TEST(SWCManagerHoc, AFailedImportChangesNothing)
{
    SkeletonStoreFixture f;
    HocFixture files;
    f.PutVertex(7, 1, 1, 1, 1.0f);
    f.Load();
    const auto before = f.Snapshot();
    const auto good = files.Write("good.hoc", kTwoSections);
    const auto bad = files.Write("bad.hoc", "sections[0] {\n., 1, 2, 3\n}\n");
    ZvTest::LogCapture log;
    EXPECT_FALSE(f.store.IngestHOCs({good.string(), bad.string()}, "p", Frame()));
    EXPECT_FALSE(f.store.IngestHOCs({good.string(), (files.dir / "absent.hoc").string()}, "p", Frame()));
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_EQ(f.Ids(), std::vector<int64_t>{7});

    // A store that was never given a database has nowhere to put the skeleton.
    SWCManager unloaded;
    EXPECT_FALSE(unloaded.IngestHOCs({good.string()}, "p", Frame()));
    EXPECT_TRUE(log.Contains("open project")) << log.Text();
}

TEST(SWCManagerHoc, ExportNumbersEachComponentFromOneAndReadsBackToTheSameRecords)
{
    SkeletonStoreFixture f;
    HocFixture files;
    f.db.Write("voxelSize", glm::vec3(2.0f));
    f.PutVertex(1, 0, 0, 0, 1.0f, 3);
    f.PutVertex(2, 1, 0, 0, 1.0f, 3);
    f.PutVertex(3, 2, 0, 0, 1.0f, 3);
    f.PutVertex(5, 0, 4, 0, 0.5f, 2);
    f.PutVertex(6, 0, 5, 0, 0.5f, 2);
    f.PutEdge(1, 2);
    f.PutEdge(2, 3);
    f.PutEdge(5, 6);
    f.Load();

    // The file in voxels from the volume's corner; the volume is 20 voxels wide.
    Frame frame(glm::vec3(2.0f), glm::vec3(20.0f));
    frame.SetOrigin(Frame::BottomLeft);
    frame.SetUnits(Frame::Voxels);
    const auto path = files.dir / "neuron.hoc";
    ASSERT_TRUE(f.store.DumpHOC(path, frame, "Cortex"));
    const std::string text = HocFixture::Read(path);
    EXPECT_NE(text.find("//    Project = Cortex\r\n"), std::string::npos);
    EXPECT_NE(text.find("sections[0] {\r\n"
                        "\tpt3dadd(10, 15, 10, 1) // SWC ID = 2\r\n"
                        "\tpt3dadd(10, 14, 10, 1) // SWC ID = 1\r\n"
                        "}\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("sections[1] {\r\n"
                        "\tpt3dadd(12, 10, 10, 2) // SWC ID = 3\r\n"
                        "\tpt3dadd(11, 10, 10, 2) // SWC ID = 2\r\n"
                        "\tpt3dadd(10, 10, 10, 2) // SWC ID = 1\r\n"
                        "}\r\n"),
              std::string::npos)
        << text;
    // Memory is not converted by the export.
    EXPECT_EQ(Access::Graph(f.store).vertices[1].x, 2.0);

    ASSERT_TRUE(f.store.IngestHOCs({path.string()}, "Cortex", frame));
    // Read back, the former vertex 1 is the last point read: id 4.
    const SWCP::Vertex first = StoredVertex(f.db, 4);
    EXPECT_EQ(first.x, 0.0);
    EXPECT_EQ(first.y, 0.0);
    EXPECT_EQ(first.radius, 1.0f);
    EXPECT_EQ(first.type, 3);
    const SWCP::Vertex other = StoredVertex(f.db, 0);
    EXPECT_EQ(other.y, 5.0);
    EXPECT_EQ(other.radius, 0.5f);
    EXPECT_EQ(other.type, 2);
    EXPECT_EQ(f.Keys("default::edge::"),
              (std::vector<std::string>{"default::edge::0-1", "default::edge::2-3", "default::edge::3-4"}));
}

TEST(SWCManagerHoc, ExportWritesCoordinatesBeyondSinglePrecisionAsInfinities)
{
    SkeletonStoreFixture f;
    HocFixture files;
    f.PutVertex(1, 1e300, -1e300, 0, 1.0f, 1);
    f.PutVertex(2, 0, 0, 0, 1.0f, 1);
    f.PutEdge(1, 2);
    f.Load();
    const auto path = files.dir / "far.hoc";
    ASSERT_TRUE(f.store.DumpHOC(path, Frame(), "p"));
    EXPECT_NE(HocFixture::Read(path).find("\tpt3dadd(inf, -inf, 0, 2) // SWC ID = 1\r\n"), std::string::npos)
        << HocFixture::Read(path);
}

TEST(SWCManagerHoc, ARoundTripWithTheShippedTypeNamesKeepsTypesAndExtremeValues)
{
    // The shipped type names hold blanks; a trailing ";" must not matter.
    HocFixture files("0:undefined;1:soma;2:axon;3:basal dendrite;4:apical dendrite;5:custom;");
    SkeletonStoreFixture f;
    f.PutVertex(1, 1234567, 1.5e-05, -0.25, 1.0f, 3);
    f.PutVertex(2, 1234568, 0, 0, 1.5e-05f, 3);
    f.PutVertex(3, 1234569, 0, 0, 1.0f, 4);
    f.PutVertex(4, 1234570, 0, 0, 1.0f, 4);
    // Two trees, one of each dendrite type.
    f.PutEdge(1, 2);
    f.PutEdge(3, 4);
    SWCRecords::WriteSectionMapping(f.db, 9, 7);
    f.Load();

    const auto path = files.dir / "neuron.hoc";
    ASSERT_TRUE(f.store.DumpHOC(path, Frame(), "Cortex"));
    const std::string text = HocFixture::Read(path);
    EXPECT_NE(text.find("objref basal_dendrite\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("apical_dendrite.append()\r\n"), std::string::npos) << text;

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(f.store.IngestHOCs({path.string()}, "Cortex", Frame()));
        std::map<int32_t, int> typeCount;
        bool small = false;
        bool tinyRadius = false;
        for (const SWCP::Vertex& vertex : Access::Graph(f.store).vertices)
        {
            ++typeCount[vertex.type];
            // Six significant digits are written.
            EXPECT_NEAR(vertex.x, 1234568.0, 3.0);
            small = small || vertex.y == double(1.5e-05f);
            tinyRadius = tinyRadius || vertex.radius == 1.5e-05f;
        }
        EXPECT_EQ(typeCount, (std::map<int32_t, int>{{3, 2}, {4, 2}}));
        EXPECT_TRUE(small);
        EXPECT_TRUE(tinyRadius);
        // Only this import's section numbers are stored, in memory and on disk.
        for (const std::string& key : f.Keys("default::sectionMapping::"))
            EXPECT_EQ(key.find("default::sectionMapping::9-"), std::string::npos) << key;
        EXPECT_EQ(f.Keys("default::sectionMapping::").size(), 4u);
        EXPECT_EQ(Access::SectionMapping(f.store).count(9), 0u);
        f.Load();
        EXPECT_EQ(Access::SectionMapping(f.store).size(), 4u);
    }
}
