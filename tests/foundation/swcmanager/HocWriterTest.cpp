#include "HocFixture.h"

#include "foundation/swcmanager/HocReader.h"
#include "foundation/swcmanager/HocWriter.h"
#include "support/LogCapture.h"

#include <cctype>
#include <stdexcept>

using ZvTest::HocFixture;

namespace
{
// A graph from (id, type) vertices and (parent, child) edges.
SWCP::Graph MakeGraph(const std::vector<std::pair<int64_t, int32_t>>& vertices,
                      const std::vector<std::pair<int64_t, int64_t>>& edges)
{
    SWCP::Graph graph;
    for (const auto& [id, type] : vertices)
        graph.vertices.emplace_back(id, type, double(id), 0.0, 0.0, 1.0f);
    for (const auto& [parent, child] : edges)
        graph.edges.emplace_back(parent, child);
    return graph;
}

// Each section as "points/type/parent position" ("-" without a parent).
std::vector<std::string> Describe(const HocWriter& writer)
{
    const auto& sections = writer.GetSections();
    std::vector<std::string> described;
    for (const HocSectionPtr& section : sections)
    {
        std::string text;
        for (const SWCP::Vertex& point : section->points)
            text += (text.empty() ? "" : ",") + std::to_string(point.id);
        std::string parent = "-";
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i] == section->parent)
                parent = std::to_string(i);
        described.push_back(text + "/" + std::to_string(section->type) + "/" + parent);
    }
    return described;
}

// "2024-07-25T14:03:09Z"
bool IsUtcTimestamp(const std::string& text)
{
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
            return false;
    return true;
}

// The file without its six comment lines and the empty line after them.
std::string HocBody(const std::string& text)
{
    size_t at = 0;
    for (int line = 0; line < 7 && at != std::string::npos; ++line)
        at = text.find("\r\n", at) + 2;
    return text.substr(at);
}
} // namespace

TEST(HocWriterCut, SectionsEndAtBranchesTypeChangesAndEnds)
{
    HocFixture f;
    using Vertices = std::vector<std::pair<int64_t, int32_t>>;
    using Edges = std::vector<std::pair<int64_t, int64_t>>;
    const struct
    {
        const char* name;
        Vertices vertices;
        Edges edges;
        std::vector<std::string> sections;
    } cases[] = {
        {"chain", {{1, 3}, {2, 3}, {3, 3}}, {{1, 2}, {2, 3}}, {"3,2,1/3/-"}},
        {"branch", {{1, 3}, {2, 3}, {3, 3}, {4, 3}}, {{1, 2}, {2, 3}, {2, 4}}, {"4,2/3/-", "3/3/0", "1/3/0"}},
        {"other type at the far end", {{1, 2}, {2, 3}, {3, 3}}, {{1, 2}, {2, 3}}, {"3,2,1/3/-"}},
        {"type change inside", {{1, 2}, {2, 2}, {3, 3}, {4, 3}}, {{1, 2}, {2, 3}, {3, 4}}, {"4,3,2/3/-", "1/2/0"}},
        {"two chains", {{1, 3}, {2, 3}, {3, 3}, {4, 3}}, {{1, 2}, {3, 4}}, {"4,3/3/-", "2,1/3/-"}},
        {"cycle", {{1, 3}, {2, 3}, {3, 3}}, {{1, 2}, {2, 3}, {3, 1}}, {}},
        {"isolated vertex", {{1, 3}}, {}, {}},
        {"empty", {}, {}, {}},
        // An edge to a vertex that does not exist is left out; its end is then an end.
        {"dangling edge", {{1, 3}, {2, 3}, {3, 3}}, {{1, 2}, {2, 3}, {3, 9}}, {"3,2,1/3/-"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const HocWriter writer(MakeGraph(c.vertices, c.edges));
        EXPECT_EQ(Describe(writer), c.sections);
    }
}

TEST(HocWriter, WritesTheSectionsAsHocText)
{
    HocFixture f;
    SWCP::Graph graph;
    graph.vertices = {SWCP::Vertex(1, 3, 0, 0, 0, 1.0f), SWCP::Vertex(2, 3, 10, 0, 0, 1.0f),
                      SWCP::Vertex(3, 3, 20, 5, 0, 0.5f), SWCP::Vertex(4, 3, 20, -5, 0, 0.5f)};
    graph.edges = {SWCP::Edge(1, 2), SWCP::Edge(2, 3), SWCP::Edge(2, 4)};
    HocWriter writer(graph);
    const auto path = f.dir / "neuron.hoc";
    ASSERT_TRUE(writer.Write(path, "Cortex", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}));

    const std::string text = HocFixture::Read(path);
    const std::string stampLine = "//    Export Timestamp = ";
    const size_t stamp = text.find(stampLine) + stampLine.size();
    EXPECT_EQ(text.substr(0, stamp - stampLine.size()), "//  \r\n"
                                                        "//  Exported from Zovista:\r\n"
                                                        "//  \r\n"
                                                        "//    Project = Cortex\r\n");
    EXPECT_TRUE(IsUtcTimestamp(text.substr(stamp, 20))) << text;
    EXPECT_EQ(text.substr(stamp + 20, 10), "\r\n//  \r\n\r\n");
    EXPECT_EQ(HocBody(text), "objref dendrite\r\n"
                          "dendrite = new SectionList()\r\n"
                          "create sections[3]\r\n"
                          "\r\n"
                          "access sections[0]\r\n"
                          "dendrite.append()\r\n"
                          "sections[0] {\r\n"
                          "\tpt3dadd(20, -5, 0, 1) // SWC ID = 4\r\n"
                          "\tpt3dadd(10, 0, 0, 2) // SWC ID = 2\r\n"
                          "}\r\n"
                          "\r\n"
                          "access sections[1]\r\n"
                          "dendrite.append()\r\n"
                          "connect sections[1](0), sections[0](1)\r\n"
                          "sections[1] {\r\n"
                          "\tpt3dadd(20, 5, 0, 1) // SWC ID = 3\r\n"
                          "}\r\n"
                          "\r\n"
                          "access sections[2]\r\n"
                          "dendrite.append()\r\n"
                          "connect sections[2](0), sections[0](1)\r\n"
                          "sections[2] {\r\n"
                          "\tpt3dadd(0, 0, 0, 2) // SWC ID = 1\r\n"
                          "}\r\n"
                          "\r\n");

    // What the export writes, the import reads back as the same sections.
    SWCP::Graph read;
    HocReader reader(read);
    ASSERT_TRUE(reader.Read({path}));
    ASSERT_EQ(read.vertices.size(), 4u);
    EXPECT_EQ(read.vertices[0].x, 0.0); // the last section first
    EXPECT_EQ(read.vertices[0].radius, 1.0f);
    EXPECT_EQ(read.vertices[0].type, 3);
    EXPECT_EQ(ZvTest::EdgePairs(read), (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {1, 2}, {0, 1}}));
}

TEST(HocWriter, NumbersUseSixSignificantDigitsAndTypesTheirNames)
{
    HocFixture f("1:soma;3:basal dendrite");
    SWCP::Graph graph;
    graph.vertices = {SWCP::Vertex(1, 7, 1234567.0, 0.00005, -0.25, 0.1f), SWCP::Vertex(2, 7, 1, 2, 3, 1.0f),
                      SWCP::Vertex(3, 8, 4, 5, 6, 1.0f), SWCP::Vertex(4, 8, 7, 8, 9, 1.0f),
                      SWCP::Vertex(5, 3, 0, 0, 0, 1.0f), SWCP::Vertex(6, 3, 0, 0, 1, 1.0f)};
    graph.edges = {SWCP::Edge(1, 2), SWCP::Edge(3, 4), SWCP::Edge(5, 6)};
    HocWriter writer(graph);
    EXPECT_EQ(writer.GetTypeName(1), "soma");
    EXPECT_EQ(writer.GetTypeName(2), "Unknown");
    const auto path = f.dir / "numbers.hoc";
    // Vertex 2 has no SWC id.
    ASSERT_TRUE(writer.Write(path, "p", {{1, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 2}}));
    const std::string body = HocBody(HocFixture::Read(path));
    // A name with a blank is written as an identifier.
    EXPECT_EQ(writer.GetTypeName(3), "basal_dendrite");
    EXPECT_EQ(body.substr(0, body.find("create")), "objref basal_dendrite\r\n"
                                                   "basal_dendrite = new SectionList()\r\n"
                                                   "objref Unknown\r\n"
                                                   "Unknown = new SectionList()\r\n"
                                                   "objref Unknown\r\n"
                                                   "Unknown = new SectionList()\r\n");
    EXPECT_NE(body.find("\tpt3dadd(1, 2, 3, 2) // SWC ID = 0\r\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tpt3dadd(1.23457e+06, 5e-05, -0.25, 0.2) // SWC ID = 1\r\n"), std::string::npos) << body;
}

TEST(HocWriter, AnEmptySkeletonGivesTheHeaderAndNoSections)
{
    HocFixture f;
    HocWriter writer{SWCP::Graph()};
    const auto path = f.dir / "empty.hoc";
    ASSERT_TRUE(writer.Write(path, "p", {}));
    EXPECT_EQ(HocBody(HocFixture::Read(path)), "create sections[0]\r\n\r\n");
}

TEST(HocWriter, AFileThatCannotBeCreatedIsReported)
{
    HocFixture f;
    ZvTest::LogCapture log;
    HocWriter writer{SWCP::Graph()};
    EXPECT_FALSE(writer.Write(f.dir / "missing" / "out.hoc", "p", {}));
    EXPECT_TRUE(log.Contains("could not be created"));
}

TEST(HocWriter, TheHeaderStaysCommentWhateverTheProjectNameAndTypeSetting)
{
    HocFixture f("1:soma;;bad;");
    ZvTest::LogCapture log;
    SWCP::Graph graph;
    graph.vertices = {SWCP::Vertex(1, 1, 0, 0, 0, 1.0f), SWCP::Vertex(2, 1, 1, 0, 0, 1.0f)};
    graph.edges = {SWCP::Edge(1, 2)};
    HocWriter writer(graph);
    const auto path = f.dir / "named.hoc";
    ASSERT_TRUE(writer.Write(path, "Brain\r\nobjref evil\r\n", {}));
    const std::string text = HocFixture::Read(path);
    const std::string header = text.substr(0, text.find("\r\n\r\n") + 2);
    size_t lines = 0;
    for (size_t at = 0; at < header.size(); at = header.find("\r\n", at) + 2, ++lines)
        EXPECT_EQ(header.compare(at, 2, "//"), 0) << header;
    EXPECT_EQ(lines, 6u) << header;
    EXPECT_NE(header.find("//    Project = Brainobjref evil\r\n"), std::string::npos) << header;
    EXPECT_NE(text.find("objref soma\r\n"), std::string::npos) << text;
}
