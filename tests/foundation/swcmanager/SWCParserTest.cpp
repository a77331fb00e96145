#include "foundation/swcmanager/SWCParser.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
struct Parsed
{
    bool ok;
    SWCP::Graph graph;
    std::string errors;
};

Parsed Parse(const std::string& text)
{
    SWCP::Parser parser;
    Parsed parsed;
    parsed.ok = parser.ReadSWC(text.c_str(), parsed.graph);
    parsed.errors = parser.GetErrorMessage();
    return parsed;
}

std::vector<int64_t> Ids(const SWCP::Graph& graph)
{
    std::vector<int64_t> ids;
    for (const SWCP::Vertex& vertex : graph.vertices)
        ids.push_back(vertex.id);
    return ids;
}

std::vector<std::pair<int64_t, int64_t>> Edges(const SWCP::Graph& graph)
{
    std::vector<std::pair<int64_t, int64_t>> edges;
    for (const SWCP::Edge& edge : graph.edges)
        edges.emplace_back(edge.idParent, edge.idChild);
    return edges;
}
} // namespace

TEST(SWCParser, ReadsRecordsCommentsAndRootsInAnyLineEndConvention)
{
    for (const char* end : {"\n", "\r\n", "\r"})
    {
        const std::string e = end;
        const Parsed p = Parse("# a comment" + e + "#  spaced" + e + e + "  1 1 0.5 -2 3e1 0.25 -1" + e +
                               "\t2 3 0x10 inf 0 1.5 1" + e);
        ASSERT_TRUE(p.ok) << p.errors;
        EXPECT_EQ(p.graph.meta, (std::vector<std::string>{" a comment", "  spaced"}));
        EXPECT_EQ(p.graph.rootIDs, (std::vector<int64_t>{1}));
        EXPECT_EQ(Edges(p.graph), (std::vector<std::pair<int64_t, int64_t>>{{1, 2}}));
        ASSERT_EQ(p.graph.vertices.size(), 2u);
        EXPECT_DOUBLE_EQ(p.graph.vertices[0].z, 30.0);
        EXPECT_DOUBLE_EQ(p.graph.vertices[1].x, 16.0);
        EXPECT_TRUE(std::isinf(p.graph.vertices[1].y));
        EXPECT_EQ(p.graph.vertices[1].type, 3);
        EXPECT_FALSE(p.graph.vertices[1].visited);
    }

    const Parsed empty = Parse("");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.graph.vertices.empty() && empty.graph.meta.empty());

    // Integers follow the C rules: a leading 0 is octal, 0x hexadecimal. A record
    // may run on over a line end; a comment may follow a record on its line.
    const Parsed numbers = Parse("010 1 0 0\n0 1 -1 # tail\n0x1f 0 0 0 0 1e300 8");
    ASSERT_TRUE(numbers.ok) << numbers.errors;
    EXPECT_EQ(Ids(numbers.graph), (std::vector<int64_t>{8, 31}));
    // A radius beyond single precision becomes infinite.
    EXPECT_TRUE(std::isinf(numbers.graph.vertices[1].radius));
    EXPECT_EQ(numbers.graph.meta, (std::vector<std::string>{" tail"}));
}

// Numbers beyond the double range read as the C library reads them, as infinity or
// as zero with their sign, like those beyond the float range of the radius.
TEST(SWCParser, NumbersBeyondTheDoubleRangeReadAsTheCLibraryReadsThem)
{
    const Parsed p = Parse("1 0 1e400 -1e400 1e-400 1e39 -1\n"
                           "2 0 -1e-400 0x1p5000 0x1p-2000 1e-400 1\n"
                           "3 0 0.00001e-320 123456e-330 1.797693134862316e308 -2e-324 2\n");
    ASSERT_TRUE(p.ok) << p.errors;
    ASSERT_EQ(p.graph.vertices.size(), 3u);
    const auto& v = p.graph.vertices;
    const double inf = HUGE_VAL;
    EXPECT_EQ(v[0].x, inf);
    EXPECT_EQ(v[0].y, -inf);
    EXPECT_EQ(v[0].z, 0.0);
    EXPECT_EQ(v[0].radius, HUGE_VALF);
    EXPECT_EQ(v[1].x, 0.0);
    EXPECT_TRUE(std::signbit(v[1].x));
    EXPECT_EQ(v[1].y, inf);
    EXPECT_EQ(v[1].z, 0.0);
    EXPECT_EQ(v[1].radius, 0.0f);
    EXPECT_EQ(v[2].x, 0.0);
    EXPECT_EQ(v[2].y, 0.0);
    EXPECT_EQ(v[2].z, inf);
    EXPECT_EQ(v[2].radius, -0.0f);
    EXPECT_TRUE(std::signbit(v[2].radius));
    EXPECT_EQ(Edges(p.graph), (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {2, 3}}));
}

TEST(SWCParser, ReportsTheLineAndFieldThatStoppedIt)
{
    const struct
    {
        std::string text;
        std::string errors;
        size_t vertices;
    } cases[] = {
        {"1 soma 0 0 0 1 -1\n",
         "Error at line: 1, wrong coordinates. You need to specify type as an integer value.\n"
         "Error at line: 1, unexpected symbol:s\n",
         0},
        {"1 1 0 0 0 1 -1\n2 1 0 x 0 1 1\n",
         "Error at line: 2, wrong coordinates. You need to specify coordinates as three double values.\n"
         "Error at line: 2, unexpected symbol:x\n",
         1},
        {"1 1 0 0 0 r -1", "Error at line: 1, wrong radius. You need to specify a radius as a float value.\n"
                           "Error at line: 1, unexpected symbol:r\n",
         0},
        {"1 1 0 0 0 1", "Error at line: 1, wrong parent. You need to specify an id of a perent, or -1 if there is no "
                        "parent.\n",
         0},
        {"1 1 0 0 0 1\n", "Error at line: 1, wrong parent. You need to specify an id of a perent, or -1 if there is "
                          "no parent.\nError at line: 1, unexpected symbol:\n\n",
         0},
        {"a", "Error at line: 1, unexpected symbol:a\n", 0},
        {"\xEF\xBB\xBF" "1 1 0 0 0 1 -1", "Error at line: 1, unexpected symbol:\xEF\n", 0},
        {"1 1 0 0 0 1 -1 ; x\n", "Error at line: 1, unexpected symbol:;\n", 1},
    };
    for (const auto& c : cases)
    {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.errors, c.errors) << c.text;
        EXPECT_EQ(p.graph.vertices.size(), c.vertices) << c.text;
    }

    // The error text only grows.
    SWCP::Parser parser;
    SWCP::Graph graph;
    EXPECT_FALSE(parser.ReadSWC("a", graph));
    EXPECT_FALSE(parser.ReadSWC("b", graph));
    EXPECT_EQ(parser.GetErrorMessage(),
              "Error at line: 1, unexpected symbol:a\nError at line: 1, unexpected symbol:b\n");
}

TEST(SWCParser, ReadsStreamsAndFilesAndReportsAnUnopenableFile)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "cell.swc").string();
    std::string text = "# big\n";
    for (int i = 1; i <= 3000; ++i)
        text += std::to_string(i) + " 0 1 2 3 1 " + std::to_string(i - 1 == 0 ? -1 : i - 1) + "\n";
    std::ofstream(path, std::ios::binary) << text;

    SWCP::Parser parser;
    SWCP::Graph graph;
    ASSERT_TRUE(parser.ReadSWCFromFile(path.c_str(), graph));
    EXPECT_EQ(graph.vertices.size(), 3000u);
    std::istringstream stream(text);
    SWCP::Graph fromStream;
    ASSERT_TRUE(parser.ReadSWC(stream, fromStream));
    EXPECT_EQ(fromStream.edges.size(), 2999u);

    const std::string missing = (dir / "missing.swc").string();
    EXPECT_FALSE(parser.ReadSWCFromFile(missing.c_str(), graph));
    EXPECT_EQ(parser.GetErrorMessage(), "Error: Can not open file: " + missing + "\n");
    EXPECT_EQ(graph.vertices.size(), 3000u);
}

TEST(SWCGenerator, GivesEachVertexOneParentAndWritesTheFixedLineForm)
{
    SWCP::Graph graph;
    graph.meta = {" made by hand"};
    graph.vertices = {SWCP::Vertex(1, 1, 0.1, 2, -3, 0.1f), SWCP::Vertex(2, 3, 0, 0, 0, 1),
                      SWCP::Vertex(3, 3, 0, 0, 0, 1)};
    graph.rootIDs = {2};
    // Vertex 2 is entered twice: 3 is hung below 2 instead.
    graph.edges = {{1, 2}, {3, 2}};
    SWCP::Generator generator;
    std::string text;
    ASSERT_TRUE(generator.Write(text, graph));
    EXPECT_EQ(text, "# made by hand\n"
                    " 1 1 0.1 2 -3 0.1 -1\n"
                    " 2 3 0 0 0 1 1\n"
                    " 3 3 0 0 0 1 2\n");
    EXPECT_EQ(generator.GetErrorMessage(), "");

    // A chain that comes back to itself keeps its first parents and reports the loop.
    graph.meta.clear();
    graph.edges = {{1, 2}, {2, 3}, {3, 2}};
    ASSERT_TRUE(generator.Write(text, graph));
    EXPECT_EQ(text, " 1 1 0.1 2 -3 0.1 -1\n 2 3 0 0 0 1 1\n 3 3 0 0 0 1 2\n");
    EXPECT_EQ(generator.GetErrorMessage(), "Loop detected!\n");

    // Written and read again, the graph keeps its values.
    SWCP::Parser parser;
    SWCP::Graph back;
    ASSERT_TRUE(parser.ReadSWC(text.c_str(), back));
    EXPECT_DOUBLE_EQ(back.vertices[0].x, 0.1);
    EXPECT_FLOAT_EQ(back.vertices[0].radius, 0.1f);

    ZvTest::TempDir dir;
    const std::string path = (dir / "out.swc").string();
    ASSERT_TRUE(generator.WriteToFile(path.c_str(), graph));
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), text);
    const std::string bad = (dir / "no" / "out.swc").string();
    EXPECT_FALSE(generator.WriteToFile(bad.c_str(), graph));
    EXPECT_NE(generator.GetErrorMessage().find("Error: Can not open file: " + bad + "\n"), std::string::npos);
}
