#include "MultivariateFixture.h"
#include "foundation/multivariatedata/mvdloader.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace MVD;

namespace
{
constexpr float kMissing = std::numeric_limits<float>::lowest();
const char kNotice[] = "CSV must contain at least 3 columns, delimited by commas.";

class LoaderTest : public ZvTest::MultivariateDatabase
{
protected:
    boost::filesystem::path Write(const std::string& fileName, const std::string& text)
    {
        const boost::filesystem::path path = m_dir / fileName;
        std::ofstream(path.string(), std::ios::binary) << text;
        return path;
    }

    // Ingests the text as a file of that name and reads the table back.
    DataTable Ingest(const std::string& text, bool header = true, const std::string& fileName = "cells.csv")
    {
        EXPECT_TRUE(Loader(m_db).IngestFromCSV(Write(fileName, text), header));
        return Loader(m_db).LoadFromProject(boost::filesystem::path(fileName).stem().string());
    }

    int Count() const { return m_db.ReadRawInt("default::mvdCount", -1); }

    std::vector<std::string> Names(const DataTable& table) const
    {
        std::vector<std::string> names;
        for (const DataColumnPtr& column : table.GetColumns())
            names.push_back(column->GetName());
        return names;
    }

    ZvTest::ScriptedMessageBoxes m_boxes;
};

template <typename Column>
const typename Column::Values& ValuesOf(const DataTable& table, size_t i)
{
    return dynamic_cast<const Column&>(*table.GetColumns().at(i)).GetValues();
}
} // namespace

TEST_F(LoaderTest, ColumnKindsNamesAndCounts)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool header;
        std::vector<int32_t> types;
        std::vector<std::string> names;
        int count;
    };
    const std::vector<Case> cases{
        {"header cells are trimmed", "Name, X ,Y\ncell 7,1.5,2\ncell 8,2,3", true, {2, 0, 0}, {"Name", "X", "Y"}, 2},
        {"numbers make float columns", "a,b,c\n1,2,3", true, {0, 0, 0}, {"a", "b", "c"}, 1},
        {"an exponent looks numeric", "a,b,c\n1e5,2,a\n1e5,3,b", true, {0, 0, 2}, {"a", "b", "c"}, 2},
        {"empty and sign-only cells look numeric", "a,b,c,d\n,+,e,1e-5", true, {0, 0, 0, 2}, {"a", "b", "c", "d"}, 1},
        {"columns beyond the header stay unnamed", "a\n1,2,x", true, {0, 0, 2}, {"a", "", ""}, 1},
        {"header names beyond the columns are dropped", "a,b,c,d\n1,2,3", true, {0, 0, 0}, {"a", "b", "c"}, 1},
        {"without a header the first line is a row", "1,x,2\n3,y,4", false, {0, 2, 0}, {"", "", ""}, 2},
        {"quotes do not protect commas", "\"a,b\",c,d", false, {2, 2, 2, 2}, {"", "", "", ""}, 1},
        {"a final line feed adds no row", "1,2,3\n", false, {0, 0, 0}, {"", "", ""}, 1},
        {"blank lines are no rows", "1,2,3\n\n  \n4,5,6\n", false, {0, 0, 0}, {"", "", ""}, 2},
        {"a longer line is skipped, a shorter one counted", "1,2,3\n4,5,6,7\n8", false, {0, 0, 0}, {"", "", ""}, 2},
        {"a header line alone gives an empty table", "a,b,c", true, {}, {}, 0},
        {"an empty file gives an empty table", "", true, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        const DataTable table = Ingest(c.text, c.header);
        EXPECT_EQ(table.GetName(), "cells") << c.what;
        EXPECT_EQ(table.GetColumnTypes(), c.types) << c.what;
        EXPECT_EQ(Names(table), c.names) << c.what;
        EXPECT_EQ(Count(), c.count) << c.what;
    }
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(LoaderTest, CellsGoUnderTheirLineIndex)
{
    const DataTable table = Ingest("id,x,y\n a , 1.5 ,2\nb,1e5,3,4\nc\n\n", true);
    // Lines 0 (a) and 2 (c, padded); line 1 is too long, lines 3 and 4 are blank.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(ValuesOf<TextColumn>(table, 0), (TextColumn::Values{{"0", "a"}, {"1", "c"}}));
    EXPECT_EQ(ValuesOf<FloatColumn>(table, 1), (FloatColumn::Values{{"0", 1.5f}, {"1", kMissing}}));
    EXPECT_EQ(ValuesOf<FloatColumn>(table, 2), (FloatColumn::Values{{"0", 2.0f}, {"1", kMissing}}));

    const DataTable exponents = Ingest("a,b,c\n1e5,2,a\n1e5,3,b\n7,4,a");
    EXPECT_EQ(ValuesOf<FloatColumn>(exponents, 0), (FloatColumn::Values{{"0", kMissing}, {"1", kMissing}, {"2", 7}}));
    EXPECT_EQ(exponents.GetColumns()[0]->GetMax(), 7.0f);
    EXPECT_EQ(exponents.GetColumns()[2]->GetCategories(), (std::map<std::string, int32_t>{{"a", 1}, {"b", 0}}));
}

// Stored row ids are renumbered per column in their byte-wise order (0, 1, 10, 11, 2,
// ...): rows survive the round trip only when every column holds the same ids.
TEST_F(LoaderTest, RowsStayWholeAcrossColumnsAfterReload)
{
    std::string twelve = "n,twice,name\n";
    for (int i = 0; i < 12; ++i)
        twelve += std::to_string(i) + "," + std::to_string(2 * i) + ",row" + std::to_string(i) + "\n";
    const std::string ragged = "n,twice,name\n0,0,row0\n1\n\n" + twelve.substr(twelve.find('\n') + 1);

    for (const std::string& text : {twelve, ragged})
    {
        const DataTable table = Ingest(text);
        const auto& n = ValuesOf<FloatColumn>(table, 0);
        const auto& twice = ValuesOf<FloatColumn>(table, 1);
        const auto& name = ValuesOf<TextColumn>(table, 2);
        ASSERT_EQ(n.size(), twice.size());
        ASSERT_EQ(n.size(), name.size());
        EXPECT_EQ(Count(), int(n.size()));
        for (const auto& [row, value] : n)
        {
            if (twice.at(row) == kMissing)
            {
                // The one-cell line "1" of the ragged file: its other cells are missing.
                EXPECT_EQ(value, 1.0f);
                EXPECT_EQ(name.at(row), "");
                continue;
            }
            EXPECT_EQ(twice.at(row), 2 * value) << "row " << row;
            EXPECT_EQ(name.at(row), "row" + std::to_string(int(value))) << "row " << row;
        }
    }
}

// Python's csv module writes with its default dialect: "\r\n" after every row,
// including the last, and numbers as Python prints them.
TEST_F(LoaderTest, AFileFromPythonsCsvWriterReadsBackRowForRow)
{
    const boost::filesystem::path path = m_dir / "python.csv";
    const std::string script = "import csv,sys\n"
                               "w = csv.writer(open(sys.argv[1], 'w', newline=''))\n"
                               "w.writerow(['cell', 'area', 'label'])\n"
                               "for i in range(15): w.writerow([i, i * 0.25, 'c%d' % (i % 4)])\n";
    std::ofstream((m_dir / "write.py").string()) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (m_dir / "write.py").string() + "' '" + path.string() + "'").c_str()),
              0);
    ASSERT_TRUE(Loader(m_db).IngestFromCSV(path, true));
    EXPECT_EQ(Count(), 15);
    const DataTable table = Loader(m_db).LoadFromProject("python");
    EXPECT_EQ(Names(table), (std::vector<std::string>{"cell", "area", "label"}));
    const auto& cell = ValuesOf<FloatColumn>(table, 0);
    const auto& area = ValuesOf<FloatColumn>(table, 1);
    const auto& label = ValuesOf<TextColumn>(table, 2);
    ASSERT_EQ(cell.size(), 15u);
    for (const auto& [row, value] : cell)
    {
        EXPECT_EQ(area.at(row), value * 0.25f) << row;
        EXPECT_EQ(label.at(row), "c" + std::to_string(int(value) % 4)) << row;
    }
}

TEST_F(LoaderTest, WindowsLineEndsGiveTheSameTable)
{
    const std::string unix = "Name,X,Y\ncell 7,1.5,2\ncell 8,,x\n";
    std::string windows;
    for (char c : unix)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);

    std::string fromUnix;
    std::string fromWindows;
    Ingest(unix);
    ASSERT_TRUE(m_db.Get("default::multivariateData::cells", &fromUnix));
    const int unixCount = Count();
    Ingest(windows);
    ASSERT_TRUE(m_db.Get("default::multivariateData::cells", &fromWindows));
    EXPECT_EQ(fromWindows, fromUnix);
    EXPECT_EQ(Count(), unixCount);
}

TEST_F(LoaderTest, RefusedFilesStoreNothing)
{
    ZvTest::LogCapture log;
    EXPECT_FALSE(Loader(m_db).IngestFromCSV(m_dir / "absent.csv", true));
    EXPECT_TRUE(log.Contains("Path provided to MVD::Loader::IngestFromCSV could not be used to open file."));
    EXPECT_TRUE(m_boxes.Shown().empty());

    struct Case
    {
        const char* what;
        std::string text;
        bool header;
    };
    for (const Case& c : std::vector<Case>{{"two cells", "1,2\n3,4,5", false},
                                           {"a header and a final line feed", "a,b,c\n", true},
                                           {"an empty file without a header", "", false}})
    {
        const size_t shown = m_boxes.Shown().size();
        EXPECT_FALSE(Loader(m_db).IngestFromCSV(Write("short.csv", c.text), c.header)) << c.what;
        ASSERT_EQ(m_boxes.Shown().size(), shown + 1) << c.what;
        EXPECT_EQ(m_boxes.Shown().back().text.rfind(kNotice, 0), 0u) << c.what;
    }
    EXPECT_FALSE(Has("default::multivariateData::absent"));
    EXPECT_FALSE(Has("default::multivariateData::short"));
    EXPECT_FALSE(Has("default::mvdCount"));
}

TEST_F(LoaderTest, FloatOverflowRefusesTheFileAndKeepsTheStoredTable)
{
    Ingest("a,b,c\n1,2,3", true, "cells.csv");
    const std::string huge = "1" + std::string(39, '0');
    const boost::filesystem::path path = Write("cells.csv", "a,b,c\n5,6,7\n" + huge + ",1,2");
    ZvTest::LogCapture log;
    EXPECT_FALSE(Loader(m_db).IngestFromCSV(path, true));
    EXPECT_TRUE(log.Contains("line 3, column 1 could not be read"));

    const DataTable kept = Loader(m_db).LoadFromProject("cells");
    EXPECT_EQ(ValuesOf<FloatColumn>(kept, 0), (FloatColumn::Values{{"0", 1.0f}}));
    EXPECT_EQ(Count(), 1);
}

TEST_F(LoaderTest, DamagedStoredTablesLoadEmptyWithAWarning)
{
    Ingest("a,b,c\n1,2,3\n4,5,6", true, "cells.csv");
    std::string stored;
    ASSERT_TRUE(m_db.Get("default::multivariateData::cells", &stored));

    std::string hugeCount = stored;
    hugeCount[0] = '\xff';
    hugeCount[1] = '\xff';
    hugeCount[2] = '\xff';
    hugeCount[3] = '\x7f';
    for (const std::string& damaged : {std::string(), stored.substr(0, 3), stored.substr(0, stored.size() / 2),
                                       hugeCount})
    {
        m_db.Put("default::multivariateData::cells", damaged);
        ZvTest::LogCapture log;
        const DataTable table = Loader(m_db).LoadFromProject("cells");
        EXPECT_TRUE(table.GetColumns().empty());
        EXPECT_TRUE(log.Contains("The stored multivariate table \"cells\" is damaged"));
    }
}

TEST_F(LoaderTest, TablesOfEachFileStayAndTheCountFollowsTheLast)
{
    Ingest("a,b,c\n1,2,3\n4,5,6", true, "a.csv");
    Ingest("a,b,c\n7,8,9", true, "b.csv");
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(ValuesOf<FloatColumn>(Loader(m_db).LoadFromProject("a"), 0),
              (FloatColumn::Values{{"0", 1.0f}, {"1", 4.0f}}));
    EXPECT_EQ(ValuesOf<FloatColumn>(Loader(m_db).LoadFromProject("b"), 0), (FloatColumn::Values{{"0", 7.0f}}));

    // Another experiment sees neither.
    m_db.AddExperiment("second");
    m_db.SetExperiment("second");
    EXPECT_TRUE(Loader(m_db).LoadFromProject("a").GetColumns().empty());

    m_db.SetExperiment("default");
    for (const std::string& name : {std::string(), std::string("never"), std::string(2000, 'n')})
    {
        const DataTable table = Loader(m_db).LoadFromProject(name);
        EXPECT_TRUE(table.GetColumns().empty());
        EXPECT_TRUE(table.GetName().empty());
    }
}
