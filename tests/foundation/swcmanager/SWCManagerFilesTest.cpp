#include "SkeletonStoreFixture.h"

#include "projectfileio/metadata/CoordinateFrame.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include <boost/filesystem/operations.hpp>

using Access = SWCManagerTestAccess;
using Frame = ProjectIO::CoordinateFrame;
using ZvTest::SkeletonStoreFixture;
using ZvTest::ReadFile;
using ZvTest::WriteFile;

namespace
{
SWCP::Vertex Stored(const ProjectIO::DBAccessor& db, int64_t id)
{
    return db.Read("default::swcVertices::" + std::to_string(id), SWCP::Vertex(-99, -99, 0, 0, 0, 0));
}

// The vertex lines of an SWC export (everything after the header's empty line).
std::string SwcBody(const std::string& text)
{
    const size_t end = text.find("#|\n\n");
    return end == std::string::npos ? text : text.substr(end + 4);
}
} // namespace

TEST(SWCManagerImport, SeveralFilesBecomeOneSkeletonWithIdsKeptApart)
{
    SkeletonStoreFixture f;
    f.PutVertex(50, 0, 0, 0, 1);
    f.PutEdge(50, 51);
    f.Load();
    const auto a = f.dir / "a.swc";
    const auto b = f.dir / "b.swc";
    WriteFile(a, "# OFFSET 10 20 30\n# other\n1 1 0 0 0 1 -1\n  2 3 1 1 1 1 1\n3\t3\t2 9\t2\t2\t1\t2\r\n");
    // Tab-separated lines split at tabs only; an unreadable line is skipped.
    WriteFile(b, "1 1 0 0 0 1 -1\n\n2 0 0 0 0 1 1\nnot a record\n3 0 0 0 0 1 2\n4 0 0 0 0 1 3\n");
    // The import drops the project's proofreading record, and only that file.
    ZvTest::TempDir home;
    ZvTest::ScopedEnvironmentVariable xdg("XDG_DATA_HOME", home.Path().string());
    boost::filesystem::create_directories(home / "Zovista");
    WriteFile(home / "Zovista" / "cell_proofread.json", "{}");
    WriteFile(home / "outside_proofread.json", "{}");
    ZvTest::LogCapture log;
    ASSERT_TRUE(f.store.IngestSWCs({a, b, f.dir / "missing.swc"}, "cell", Frame()));
    EXPECT_FALSE(boost::filesystem::exists(home / "Zovista" / "cell_proofread.json"));
    ASSERT_TRUE(f.store.IngestSWCs({b}, "../outside", Frame()));
    EXPECT_TRUE(boost::filesystem::exists(home / "outside_proofread.json"));
    ASSERT_TRUE(f.store.IngestSWCs({a, b, f.dir / "missing.swc"}, "cell", Frame()));

    EXPECT_EQ(f.Keys("default::swcVertices::").size(), 7u);
    EXPECT_EQ(f.Keys("default::edge::"),
              (std::vector<std::string>{"default::edge::1-2", "default::edge::2-3", "default::edge::4-5",
                                        "default::edge::5-6", "default::edge::6-7"}));
    // The offset line shifts the first file only.
    EXPECT_DOUBLE_EQ(Stored(f.db, 2).x, 11.0);
    EXPECT_DOUBLE_EQ(Stored(f.db, 3).z, 32.0);
    EXPECT_DOUBLE_EQ(Stored(f.db, 4).x, 0.0);
    EXPECT_FLOAT_EQ(Stored(f.db, 3).radius, 1.0f);
    EXPECT_EQ(Stored(f.db, 3).type, 3);
    // Memory keeps the old skeleton until the next load.
    EXPECT_EQ(f.Ids(), (std::vector<int64_t>{50}));
    EXPECT_NE(log.Text().find("not a skeleton record"), std::string::npos);
}

TEST(SWCManagerImport, PositionsComeFromTheUserFrameAndVaa3DFromTheCorner)
{
    SkeletonStoreFixture f;
    f.Load();
    Frame frame(glm::vec3(2, 2, 4), glm::vec3(100, 100, 50));
    frame.SetOrigin(Frame::BottomLeft);
    frame.SetUnits(Frame::PhysicalUnits);
    const auto file = f.dir / "p.swc";
    WriteFile(file, "1 0 100 100 100 4 -1\n");
    ASSERT_TRUE(f.store.IngestSWCs({file}, "cell", frame));
    const SWCP::Vertex v = Stored(f.db, 1);
    EXPECT_DOUBLE_EQ(v.x, 0.0);
    EXPECT_DOUBLE_EQ(v.z, 0.0);
    EXPECT_FLOAT_EQ(v.radius, 1.5f);

    const auto vaa3d = f.dir / "v.swc";
    WriteFile(vaa3d, "#header\n7 2 0 0 0 3 -1\n8 2 10 10 10 3 7\r\n");
    ASSERT_TRUE(f.store.IngestSWCFromVaa3D(vaa3d, glm::vec3(10), "cell"));
    EXPECT_EQ(f.Keys("default::swcVertices::"),
              (std::vector<std::string>{"default::swcVertices::7", "default::swcVertices::8"}));
    const SWCP::Vertex corner = Stored(f.db, 7);
    EXPECT_DOUBLE_EQ(corner.x, -5.0);
    EXPECT_DOUBLE_EQ(corner.y, 5.0);
    EXPECT_DOUBLE_EQ(corner.z, -5.0);
    EXPECT_DOUBLE_EQ(Stored(f.db, 8).y, -5.0);
    EXPECT_EQ(f.Keys("default::edge::"), (std::vector<std::string>{"default::edge::7-8"}));

    // A file that cannot be read leaves the stored skeleton alone.
    ZvTest::LogCapture log;
    const auto before = f.Snapshot();
    EXPECT_FALSE(f.store.IngestSWCFromVaa3D(f.dir / "missing.swc", glm::vec3(10), "cell"));
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(SWCManagerImport, AGraphAddsToTheStoredSkeletonAndAClosedStoreRefusesImports)
{
    SkeletonStoreFixture f;
    f.PutVertex(1, 9, 9, 9, 9);
    f.PutVertex(2, 9, 9, 9, 9);
    f.Load();
    SWCP::Graph graph;
    graph.vertices = {SWCP::Vertex(2, 4, 1, 2, 3, 0.5f), SWCP::Vertex(3, 4, 0, 0, 0, 1)};
    graph.edges = {{2, 3}};
    Frame frame(glm::vec3(2), glm::vec3(10));
    frame.SetUnits(Frame::PhysicalUnits);
    ASSERT_TRUE(f.store.IngestSWCGraph(graph, frame));
    EXPECT_DOUBLE_EQ(Stored(f.db, 1).x, 9.0);
    EXPECT_DOUBLE_EQ(Stored(f.db, 2).y, 1.0);
    EXPECT_FLOAT_EQ(Stored(f.db, 2).radius, 0.25f);
    EXPECT_EQ(f.Keys("default::edge::"), (std::vector<std::string>{"default::edge::2-3"}));

    ZvTest::LogCapture log;
    SWCManager unloaded;
    EXPECT_FALSE(unloaded.IngestSWCGraph(graph, frame));
    EXPECT_FALSE(unloaded.IngestSWCs({}, "cell", frame));
}

TEST(SWCManagerExport, EachComponentIsOneTreeNumberedDepthFirst)
{
    SkeletonStoreFixture f;
    ConfigManager::SetStringVariable("swcTypes", "0:undefined;1:soma");
    // 20 is the parent of both 10 and 30; a second tree of 40 and 41.
    for (int64_t id : {10, 20, 30, 40, 41})
        f.PutVertex(id, double(id), 0.1, 0, 0.5f, 1);
    f.PutEdge(20, 10);
    f.PutEdge(20, 30);
    f.PutEdge(41, 40);
    f.Load();

    const auto swc = f.dir / "cell.swc";
    ASSERT_TRUE(f.store.DumpSWC(swc, Frame(), "Brain"));
    const std::string first = ReadFile(f.dir / "cell00000.swc");
    EXPECT_EQ(first.substr(0, first.find("#|    Export Timestamp = ")),
              "#|\n#|  Exported from Zovista:\n#|\n#|    Project = Brain\n");
    EXPECT_NE(first.find("#|\n#|  Type mapping:\n#| \n#|    0 = undefined\n#|    1 = soma\n#|\n\n"),
              std::string::npos);
    EXPECT_EQ(SwcBody(first), "1 1 10 0.100000001490116 0 0.5 -1\n"
                           "2 1 20 0.100000001490116 0 0.5 1\n"
                           "3 1 30 0.100000001490116 0 0.5 2\n");
    EXPECT_EQ(SwcBody(ReadFile(f.dir / "cell00001.swc")), "1 1 40 0.100000001490116 0 0.5 -1\n"
                                                       "2 1 41 0.100000001490116 0 0.5 1\n");

    const auto csv = f.dir / "cell.csv";
    ASSERT_TRUE(f.store.DumpCSV(csv, Frame()));
    EXPECT_EQ(ReadFile(csv), "id,type,x,y,z,radius,parent_id\n"
                             "1,1,10,0.100000001490116,0,0.5,-1\n"
                             "2,1,20,0.100000001490116,0,0.5,1\n"
                             "3,1,30,0.100000001490116,0,0.5,2\n");
    EXPECT_EQ(ReadFile(f.dir / "cell (1).csv"), "id,type,x,y,z,radius,parent_id\n"
                                                "1,1,40,0.100000001490116,0,0.5,-1\n"
                                                "2,1,41,0.100000001490116,0,0.5,1\n");

    // A name without an extension loses four characters all the same.
    ASSERT_TRUE(f.store.DumpSWC(f.dir / "neuron", Frame(), "Brain"));
    EXPECT_TRUE(boost::filesystem::exists(f.dir / "ne00001.swc"));
    ZvTest::LogCapture log;
    EXPECT_FALSE(f.store.DumpSWC(f.dir / "no" / "cell.swc", Frame(), "Brain"));
    EXPECT_NE(log.Text().find("Error cannot open file: "), std::string::npos);
}

TEST(SWCManagerExport, ALongChainIsListedWithoutDeepRecursion)
{
    SkeletonStoreFixture f;
    f.Load();
    ConfigManager::SetBoolVariable("demoMode", true);
    const int length = 200000;
    int64_t previous = -1;
    for (int i = 0; i < length; ++i)
    {
        glm::vec3 p(float(i), 0, 0);
        const int64_t id = f.store.InsertPoint(p, 1.0f, 0);
        if (previous >= 0)
            f.store.InsertEdge(id, previous);
        previous = id;
    }
    const auto csv = f.dir / "chain.csv";
    ASSERT_TRUE(f.store.DumpCSV(csv, Frame()));
    const std::string text = ReadFile(csv);
    EXPECT_NE(text.find("\n200000,0,199999,0,0,1,199999\n"), std::string::npos);
}

TEST(SWCManagerExport, PositionsAndAdjacencyListEveryVertexFromOne)
{
    SkeletonStoreFixture f;
    f.PutVertex(0, 1, 2, 3, 1, 2);
    f.PutVertex(1, 0, 0, 0, 1, 0);
    f.PutEdge(0, 1);
    f.Load();
    Frame frame(glm::vec3(2), glm::vec3(10));
    frame.SetUnits(Frame::Voxels);
    const auto positions = f.dir / "positions.csv";
    const auto adjacency = f.dir / "adjacency.csv";
    ASSERT_TRUE(f.store.DumpPositionsCSV(positions, frame));
    ASSERT_TRUE(f.store.DumpAdjListCSV(adjacency));
    EXPECT_EQ(ReadFile(positions), "ID, X, Y, Z, Radius, Type\n"
                                   "1, 0.5000, 1.0000, 1.5000, 0.5000, 2\n"
                                   "2, 0.0000, 0.0000, 0.0000, 0.5000, 0\n");
    EXPECT_EQ(ReadFile(adjacency), "Node ID, Adjacent Node IDs\n1, 2\n2, 1\n");
    EXPECT_FALSE(f.store.DumpAdjListCSV(f.dir / "no" / "a.csv"));

    // An empty skeleton writes headers only, and no per-component file.
    SWCManager empty;
    ASSERT_TRUE(empty.DumpSWC(f.dir / "empty.swc", frame, "x"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "empty00000.swc"));
    ASSERT_TRUE(empty.DumpAdjListCSV(adjacency));
    EXPECT_EQ(ReadFile(adjacency), "Node ID, Adjacent Node IDs\n");
}
