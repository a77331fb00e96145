#include "MetaFixture.h"
#include "StoreRecordsFixture.h"

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"

#include <boost/filesystem/operations.hpp>

#include <iterator>
#include <string>

using ZvTest::MetaFixture;
using ZvTest::ReadFile;
using ZvTest::WriteFile;

namespace
{
void PutVertex(ProjectIO::DBAccessor& db, const std::string& experiment, const SWCP::Vertex& vertex)
{
    SWCRecords::PutSWCVertex(db, experiment + "::" + SWCRecords::VertexName(vertex.id), vertex);
}

void PutEdge(ProjectIO::DBAccessor& db, const std::string& experiment, int64_t parent, int64_t child)
{
    SWCRecords::PutSWCEdge(db, experiment + "::" + SWCRecords::EdgeName(parent, child), SWCP::Edge(parent, child));
}
} // namespace

TEST(ProjectSkeletonFiles, ExportsWriteTheNamedExperimentsSkeletonInTheFrame)
{
    MetaFixture f;
    ProjectIO::CoordinateFrame frame(glm::vec3(2.0f), glm::vec3(10.0f));
    frame.SetUnits(ProjectIO::CoordinateFrame::Voxels);
    f.meta.SetCoordinateFrame(frame);
    f.meta.DB().Write("voxelSize", glm::vec3(2.0f));
    PutVertex(f.meta.DB(), "other", SWCP::Vertex(0, 1, 1, 2, 3, 1.0f));
    PutVertex(f.meta.DB(), "other", SWCP::Vertex(1, 2, 0, 0, 0, 2.0f));
    PutEdge(f.meta.DB(), "other", 0, 1);

    const auto swc = f.dir / "cell.swc";
    ASSERT_TRUE(f.meta.ExportSkeletonSWC("other", swc.string()));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    const std::string text = ReadFile(f.dir / "cell00000.swc");
    EXPECT_NE(text.find("#|    Project = meta\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n1 1 1 2 3 1 -1\n2 2 0 0 0 2 1\n"), std::string::npos);

    ASSERT_TRUE(f.meta.ExportSkeletonCSV("other", (f.dir / "cell.csv").string()));
    EXPECT_EQ(ReadFile(f.dir / "cell.csv"), "id,type,x,y,z,radius,parent_id\n1,1,1,2,3,1,-1\n2,2,0,0,0,2,1\n");

    ASSERT_TRUE(f.meta.ExportAdjacencyListCSV("other", (f.dir / "skeleton.csv").string()));
    EXPECT_EQ(ReadFile(f.dir / "skeleton_adjacency.csv"), "Node ID, Adjacent Node IDs\n1, 2\n2, 1\n");
    EXPECT_EQ(ReadFile(f.dir / "skeleton_positions.csv"),
              "ID, X, Y, Z, Radius, Type\n"
              "1, 1.0000, 2.0000, 3.0000, 1.0000, 1\n2, 0.0000, 0.0000, 0.0000, 2.0000, 2\n");
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "skeleton.csv"));
    EXPECT_FALSE(f.meta.ExportAdjacencyListCSV("other", (f.dir / "no" / "skeleton.csv").string()));
}

TEST(ProjectSkeletonFiles, ImportsReplaceTheExperimentsSkeletonAndTheGraphAddsToTheCurrentOne)
{
    MetaFixture f;
    ZvTest::TempDir home;
    ZvTest::ScopedEnvironmentVariable xdg("XDG_DATA_HOME", home.Path().string());
    PutVertex(f.meta.DB(), "other", SWCP::Vertex(9, 0, 0, 0, 0, 1.0f));
    PutVertex(f.meta.DB(), "default", SWCP::Vertex(9, 0, 0, 0, 0, 1.0f));

    const auto a = f.dir / "a.swc";
    const auto b = f.dir / "b.swc";
    WriteFile(a, "1 1 0 0 0 1 -1\n2 1 1 0 0 1 1\n");
    WriteFile(b, "1 1 0 0 0 1 -1\n");
    ASSERT_TRUE(f.meta.ImportSkeletonSWC("other", {a.string(), b.string()}));
    EXPECT_EQ(f.meta.Keys("other::swcVertices::"),
              (std::vector<std::string>{"other::swcVertices::1", "other::swcVertices::2", "other::swcVertices::3"}));
    EXPECT_EQ(f.meta.Keys("other::edge::"), (std::vector<std::string>{"other::edge::1-2"}));
    EXPECT_EQ(f.meta.GetNumberOfSkeletonNodes("default"), 1);

    WriteFile(a, "7 2 0 0 0 1 -1\n");
    ASSERT_TRUE(f.meta.ImportSkeletonSWCFromVaa3D("other", a.string(), glm::vec3(10)));
    EXPECT_EQ(f.meta.Keys("other::swcVertices::"), (std::vector<std::string>{"other::swcVertices::7"}));
    EXPECT_DOUBLE_EQ(f.meta.DB().Read("other::swcVertices::7", SWCP::Vertex(0, 0, 0, 0, 0, 0)).y, 5.0);

    // The graph goes to the current experiment without selecting one.
    SWCP::Graph graph;
    graph.vertices = {SWCP::Vertex(4, 0, 0, 0, 0, 1.0f)};
    ASSERT_TRUE(f.meta.ImportSWCGraph(graph));
    EXPECT_EQ(f.meta.Keys("other::swcVertices::"),
              (std::vector<std::string>{"other::swcVertices::4", "other::swcVertices::7"}));
    EXPECT_EQ(f.meta.GetNumberOfSkeletonNodes("default"), 1);
}

TEST(ProjectSkeletonFiles, AnUnknownExperimentTouchesNeitherFileNorDatabase)
{
    MetaFixture f;
    ZvTest::LogCapture log;
    PutVertex(f.meta.DB(), "default", SWCP::Vertex(1, 0, 0, 0, 0, 1.0f));
    const auto file = f.dir / "given.swc";
    WriteFile(file, "5 1 0 0 0 1 -1\n");
    const auto before = f.meta.Snapshot();
    const std::string out = (f.dir / "out.csv").string();
    EXPECT_FALSE(f.meta.ExportSkeletonSWC("missing", out));
    EXPECT_FALSE(f.meta.ExportSkeletonCSV("missing", out));
    EXPECT_FALSE(f.meta.ExportAdjacencyListCSV("missing", out));
    EXPECT_FALSE(f.meta.ImportSkeletonSWC("missing", {file.string()}));
    EXPECT_FALSE(f.meta.ImportSkeletonSWCFromVaa3D("missing", file.string(), glm::vec3(1)));
    EXPECT_EQ(f.meta.Snapshot(), before);
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(f.dir.Path()), {}), 2);
}

TEST(ProjectSkeletonFiles, TheHandleForwardsEveryOperation)
{
    ZvTest::RecordsProject p;
    ZvTest::ScopedEnvironmentVariable xdg("XDG_DATA_HOME", (p.dir / "data").string());
    const auto file = p.dir / "cell.swc";
    WriteFile(file, "1 1 0 0 0 1 -1\n2 1 0 0 0 1 1\n");
    ASSERT_TRUE(p.project.ImportSkeletonSWC("default", {file.string()}));
    EXPECT_EQ(p.project.GetNumberOfSkeletonNodes("default"), 2);
    // The dimensions given reach the store unchanged.
    ASSERT_TRUE(p.project.ImportSkeletonSWCFromVaa3D("default", file.string(), glm::vec3(4, 6, 8)));
    const SWCP::Vertex moved = p.impl->DB().Read("default::swcVertices::1", SWCP::Vertex(0, 0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(moved.x, -2.0);
    EXPECT_DOUBLE_EQ(moved.y, 3.0);
    EXPECT_DOUBLE_EQ(moved.z, -4.0);
    SWCP::Graph graph;
    graph.vertices = {SWCP::Vertex(3, 0, 0, 0, 0, 1.0f)};
    ASSERT_TRUE(p.project.ImportSWCGraph(graph));
    EXPECT_EQ(p.project.GetNumberOfSkeletonNodes("default"), 3);

    ASSERT_TRUE(p.project.ExportSkeletonSWC("default", (p.dir / "out.swc").string()));
    EXPECT_NE(ReadFile(p.dir / "out00000.swc").find("#|    Project = records\n"), std::string::npos);
    ASSERT_TRUE(p.project.ExportSkeletonCSV("default", (p.dir / "out.csv").string()));
    EXPECT_TRUE(boost::filesystem::exists(p.dir / "out (1).csv"));
    ASSERT_TRUE(p.project.ExportAdjacencyListCSV("default", (p.dir / "out.txt").string()));
    EXPECT_TRUE(boost::filesystem::exists(p.dir / "out_positions.csv"));
}
