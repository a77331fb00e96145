#include "HocFixture.h"

#include "foundation/swcmanager/HocReader.h"
#include "foundation/swcmanager/HocReaderLines.h"
#include "foundation/swcmanager/HocTypeNames.h"
#include "support/LogCapture.h"

// The reference matcher below; GCC 12 warns falsely inside the library's regex code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <random>
#include <stdexcept>

using ZvTest::EdgePairs;
using ZvTest::HocFixture;

namespace
{
// The line shapes as ECMAScript expressions: the matchers must find what these find.
struct Oracle
{
    std::regex type{"([a-zA-Z0-9_]+).append"};
    std::regex connect{R"(connect\ssections\[[0-9]+\]\([0-9]+\),\ssections\[([0-9]+)\]\([0-9]+\))"};
    std::regex section{R"(sections\[([0-9]+)\]\s)"};
    std::regex point{R"(([\-0-9.]+(?:[eE][+\-]?[0-9]+)?),\s([\-0-9.]+(?:[eE][+\-]?[0-9]+)?),\s)"
                     R"(([\-0-9.]+(?:[eE][+\-]?[0-9]+)?),\s([\-0-9.]+(?:[eE][+\-]?[0-9]+)?))"};

    void Check(const std::string& line) const
    {
        SCOPED_TRACE("line: [" + line + "]");
        std::smatch m;
        const auto name = HocReaderLines::MatchTypeName(line);
        ASSERT_EQ(name.has_value(), std::regex_search(line, m, type));
        if (name)
        {
            EXPECT_EQ(*name, m[1].str());
        }
        const auto parent = HocReaderLines::MatchConnectParent(line);
        ASSERT_EQ(parent.has_value(), std::regex_search(line, m, connect));
        if (parent)
        {
            EXPECT_EQ(*parent, m[1].str());
        }
        const auto number = HocReaderLines::MatchSectionNumber(line);
        ASSERT_EQ(number.has_value(), std::regex_search(line, m, section));
        if (number)
        {
            EXPECT_EQ(*number, m[1].str());
        }
        const auto values = HocReaderLines::MatchPoint(line);
        ASSERT_EQ(values.has_value(), std::regex_search(line, m, point));
        if (values)
        {
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ((*values)[i], m[i + 1].str());
        }
    }
};

std::vector<int64_t> PointIds(const HocSection& section)
{
    std::vector<int64_t> ids;
    for (const SWCP::Vertex& point : section.points)
        ids.push_back(point.id);
    return ids;
}
} // namespace

TEST(HocReaderLines, FindWhatTheLineExpressionsFind)
{
    const Oracle oracle;
    for (const std::string line :
         {"soma.append()", "  basal dendrite.append()\r", "dendrite_1.append()", "Xaappend", "x\rappend", "append",
          "connect sections[1](0), sections[0](1)", "connect sections[1](0),sections[0](1)",
          "connect\tsections[12](0), sections[345](1)\r", "xconnect sections[1](0), sections[2](1) connect",
          "sections[3]{", "sections[3] {", "  sections[12]\t{", "sections[0] soma.append()", "sections[x] {",
          "\tpt3dadd(1, 2, 3, 4) // SWC ID = 7", "1.5e-05, 2, 3, 4", "1.23457e+06, 2, 3, 4", "-.5, -1, 0., 8\r",
          "1E5, 2e+, 3e-4x, 4", "1e-5-3, 2, 3, 4", "2e5.1, 2, 3, 4",
          "1,2, 3, 4", "1, 2, 3,  4", "-, ., -., 1", "a1, 2, 3, 4, 5, 6", "}", ""})
        oracle.Check(line);

    // And on random lines made of the pieces that matter.
    const char* pieces[] = {"a",    "Z",  ".", "append", "appen", "d",  "-",  "1", "0",         "9",       ",",
                            " ",    "\t", "\r", "(",     ")",     "[",  "]",  "}", "sections[", "connect", "e",
                            "3, ",  "_",  "(0), "};
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i)
    {
        std::string line;
        for (int n = int(random() % 12); n > 0; --n)
            line += pieces[random() % std::size(pieces)];
        oracle.Check(line);
    }
}

TEST(HocReaderLines, ALongLineIsScannedWithoutDeepRecursion)
{
    // A recursive expression engine runs out of stack on runs this long.
    const std::string digits(400000, '7');
    EXPECT_FALSE(HocReaderLines::MatchPoint(digits + ", 1, 2"));
    EXPECT_TRUE(HocReaderLines::MatchPoint(digits + ", 1, 2, 3"));
    EXPECT_FALSE(HocReaderLines::MatchTypeName(std::string(400000, 'a') + ".appenx"));
}

TEST(HocTypeNames, PiecesAreNumberColonNameAndMalformedOnesAreSkipped)
{
    using Names = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(HocTypeNames::Parse("0:undefined;3:basal dendrite;3:dendrite"),
              (Names{{0, "undefined"}, {3, "basal dendrite"}, {3, "dendrite"}}));
    // A name ends at a further ":" and loses its line breaks.
    EXPECT_EQ(HocTypeNames::Parse("7:a:b;8:x\r\ny"), (Names{{7, "a"}, {8, "xy"}}));
    ZvTest::LogCapture log;
    for (const char* bad : {"", "5", "x:soma", ":soma", "3x:soma", "99999999999:big", ";"})
        EXPECT_EQ(HocTypeNames::Parse(bad), Names()) << bad;
    EXPECT_EQ(HocTypeNames::Parse("1:soma;;x:y;2:axon;"), (Names{{1, "soma"}, {2, "axon"}}));
    EXPECT_TRUE(log.Contains("x:y")) << log.Text();
}

TEST(HocTypeNames, NamesBecomeHocIdentifiers)
{
    const struct
    {
        const char* name;
        const char* identifier;
    } cases[] = {{"soma", "soma"},
                 {"basal dendrite", "basal_dendrite"},
                 {"apical_dendrite2", "apical_dendrite2"},
                 {"3rd-order", "_3rd_order"},
                 {"caf\xc3\xa9", "caf__"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(HocTypeNames::Identifier(c.name), c.identifier) << c.name;
}

TEST(HocReader, ReadsSectionsTypesAndParentsOverSeveralFiles)
{
    HocFixture f;
    const auto first = f.Write("first.hoc", "// SWC ID = 1, 2, 3, 4\r\n"
                                            "objref soma\r\n"
                                            "create sections[3]\r\n"
                                            "soma.append()\r\n"
                                            "sections[0] {\r\n"
                                            "\tpt3dadd(0, 0, 0, 4) // SWC ID = 1\r\n"
                                            "\tpt3dadd(1, 0, 0, 3) // SWC ID = 2\r\n"
                                            "}\r\n"
                                            "dendrite.append()\r\n"
                                            "connect sections[1](0), sections[0](1)\r\n"
                                            "sections[1] {\r\n"
                                            "\tpt3dadd(2, 5, 0, 1)\r\n"
                                            "}\r\n"
                                            // The type and parent were used up by the section above.
                                            "sections[2] {\r\n"
                                            "\tpt3dadd(2, -5, 0, 1)\r\n"
                                            "}\r\n");
    // Section numbers are local to their file: sections[0] here is not the one above.
    const auto second = f.Write("second.hoc", "connect sections[1](0), sections[0](1)\n"
                                              "axon.append()\n"
                                              "sections[0] {\n"
                                              "  10, 20, 30, 2\n"
                                              "}\n");
    SWCP::Graph graph;
    graph.meta = {"kept"};
    HocReader reader(graph);
    ASSERT_TRUE(reader.Read({first, second}));

    // The sections come last file first; ids run on across the files.
    const auto& sections = reader.GetSections();
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(PointIds(*sections[0]), (std::vector<int64_t>{4}));
    EXPECT_EQ(PointIds(*sections[1]), (std::vector<int64_t>{3}));
    EXPECT_EQ(PointIds(*sections[2]), (std::vector<int64_t>{2}));
    EXPECT_EQ(PointIds(*sections[3]), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(sections[0]->type, 2);
    EXPECT_EQ(sections[0]->parent, nullptr);
    EXPECT_EQ(sections[1]->type, 0);
    EXPECT_EQ(sections[1]->parent, nullptr);
    EXPECT_EQ(sections[2]->type, 3);
    EXPECT_EQ(sections[2]->parent, sections[3]);
    EXPECT_EQ(sections[3]->type, 1);

    const SWCP::Vertex& point = graph.vertices[0];
    EXPECT_EQ(point.id, 4);
    EXPECT_EQ(point.x, 10.0);
    EXPECT_EQ(point.z, 30.0);
    EXPECT_EQ(point.radius, 1.0f); // half the diameter
    EXPECT_EQ(point.type, 2);
    EXPECT_FALSE(point.visited);
    std::vector<int64_t> order;
    for (const SWCP::Vertex& vertex : graph.vertices)
        order.push_back(vertex.id);
    EXPECT_EQ(order, (std::vector<int64_t>{4, 3, 2, 0, 1}));
    EXPECT_EQ(EdgePairs(graph), (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {0, 1}}));
    EXPECT_EQ(graph.meta, std::vector<std::string>{"kept"});
    EXPECT_EQ(reader.GetSectionMapping(), (std::map<int64_t, int32_t>{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}}));
}

TEST(HocReader, LineRulesApplyAsWritten)
{
    HocFixture f("1:soma;3:dendrite");
    const auto path = f.Write("rules.hoc",
                              // A connect to a section further down sets no parent.
                              "connect sections[1](0), sections[5](1)\n"
                              "sections[1] {\n"
                              "}\n"
                              // Of two type lines the later counts; a new name gets the next number.
                              "soma.append()\n"
                              "spine.append()\n"
                              // No white space after the bracket: a block, but no number.
                              "sections[5]{\n"
                              "1.5e-05, 2, 3, 4\n"
                              "1.23457e+06, 2, 3, 4\n"
                              "}\n"
                              "connect sections[6](0), sections[5](1)\n"
                              "spine.append()\n"
                              // A one-line statement opens a block that runs to the next closing line.
                              "sections[6] soma.append()\n"
                              "\tpt3dadd(1, 2, 3, 4) // SWC ID = 7\n"
                              "  }\n"
                              // A file may end inside a block.
                              "sections[7] {\n"
                              "7, 8, 9, 10");
    SWCP::Graph graph;
    HocReader reader(graph);
    ASSERT_TRUE(reader.Parse({path}));
    const auto& sections = reader.GetSections(); // last read first
    ASSERT_EQ(sections.size(), 4u);
    const HocSection& unnumbered = *sections[2];
    EXPECT_EQ(sections[3]->parent, nullptr);
    EXPECT_EQ(sections[3]->type, 0);
    EXPECT_EQ(unnumbered.index, 0);
    EXPECT_EQ(unnumbered.type, 4);
    ASSERT_EQ(unnumbered.points.size(), 2u);
    EXPECT_EQ(unnumbered.points[0].x, double(1.5e-05f));
    EXPECT_EQ(unnumbered.points[1].x, double(1.23457e+06f));
    EXPECT_EQ(sections[1]->index, 6);
    EXPECT_EQ(sections[1]->type, 1); // the soma of its own line, after the spine
    EXPECT_EQ(sections[1]->parent, nullptr); // sections[5]{ was never numbered
    ASSERT_EQ(sections[1]->points.size(), 1u);
    EXPECT_EQ(sections[1]->points[0].y, 2.0);
    EXPECT_EQ(sections[1]->points[0].radius, 2.0f);
    EXPECT_EQ(sections[0]->index, 7);
    EXPECT_EQ(sections[0]->points.size(), 1u);
}

TEST(HocReader, AFailedReadReportsItAndLeavesTheGraph)
{
    HocFixture f;
    const auto good = f.Write("good.hoc", "sections[0] {\n1, 2, 3, 4\n}\n");
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"sections[0] {\n1, 2, 3, 4\n-, 2, 3, 4\n}\n", "Line 3 of"},
        {"sections[0] {\n1" + std::string(60, '0') + ", 2, 3, 4\n}\n", "Line 2 of"},
        {"connect sections[1](0), sections[99999999999](1)\n", "Line 1 of"},
        {"", "could not be read"}, // a folder
        {"", "could not be read"}, // a missing file
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        boost::filesystem::path bad = f.dir / ("missing" + std::to_string(i));
        if (i < 3)
            bad = f.Write("bad" + std::to_string(i) + ".hoc", cases[i].text);
        else if (i == 3)
            bad = f.dir.Path();
        ZvTest::LogCapture log;
        SWCP::Graph graph;
        graph.vertices.emplace_back(42, 1, 0.0, 0.0, 0.0, 1.0f);
        HocReader reader(graph);
        EXPECT_FALSE(reader.Read({good, bad}));
        EXPECT_TRUE(log.Contains(cases[i].message)) << log.Text();
        ASSERT_EQ(graph.vertices.size(), 1u);
        EXPECT_EQ(graph.vertices[0].id, 42);
    }
}

TEST(HocReader, TypeNamesAreReadAsIdentifiersAndMalformedPiecesSkipped)
{
    HocFixture f("0:undefined;3:basal dendrite;;4:apical dendrite;");
    ZvTest::LogCapture log;
    const auto path = f.Write("types.hoc", "basal_dendrite.append()\nsections[0] {\n1, 2, 3, 4\n}\n"
                                           "apical_dendrite.append()\nsections[1] {\n5, 6, 7, 8\n}\n");
    SWCP::Graph graph;
    HocReader reader(graph);
    ASSERT_TRUE(reader.Read({path}));
    ASSERT_EQ(graph.vertices.size(), 2u);
    EXPECT_EQ(graph.vertices[0].type, 4);
    EXPECT_EQ(graph.vertices[1].type, 3);
}
