#include "CifTestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

TEST(CifRows, LoopsGiveRowsUntilTheirValuesRunOut)
{
    ZvTest::CifTestReader reader;
    reader.Record("a", {"y", "x", "absent"});
    // Five values for two items: two rows, then the fifth value lacks its partner.
    EXPECT_EQ(reader.Read("data_d\nloop_\n_a.x\n_a.y\n1 2\n3 4\n5\n_b.c 1\n"),
              (Lines{"data_d", "a:2|1|-", "a:4|3|-", "error: not enough data values, found data name near line 8"}));
    EXPECT_EQ(reader.Read("data_d\nloop_\n_a.x\n_a.y\n1 2 3"),
              (Lines{"data_d", "a:2|1|-", "error: not enough data values, found End of input near line 5"}));
    // A loop without values gives no row.
    EXPECT_EQ(reader.Read("data_d\nloop_\n_a.x\n_a.y\nloop_\n_b.c\n1\n"), (Lines{"data_d"}));
    // Name/value pairs are one row.
    EXPECT_EQ(reader.Read("data_d\n_a.x 1\n_a.y 'two words'\n"), (Lines{"data_d", "a:two words|1|-"}));
}

// Reads the callback's own way: value callbacks, absent items, a second row request.
class ColumnReader : public CifParser
{
public:
    ColumnReader()
    {
        RegisterCategory("a", [this] {
            std::vector<CifColumn> columns{
                CifColumn(GetColumn("absent", false), CifColumn::ValueCallback([](const char*) {
                              throw std::logic_error("an absent item's callback was called");
                          })),
                CifColumn(GetColumn("X", true), CifColumn::ValueCallback([this](const char* start) {
                              m_numbers.push_back(std::strtol(start, nullptr, 10));
                          })),
            };
            while (ParseRow(columns))
                ++m_rows;
            m_rowsAfterEnd += ParseRow(columns) ? 1 : 0;
            // The category is over: its columns are gone.
            try
            {
                GetColumn("x", false);
            }
            catch (const std::runtime_error& error)
            {
                m_afterEnd = error.what();
            }
        });
    }

    std::vector<long> m_numbers;
    int m_rows = 0;
    int m_rowsAfterEnd = 0;
    std::string m_afterEnd;
};

TEST(CifRows, ColumnsAreFoundByNameAndAbsentOnesAreNeverCalled)
{
    ColumnReader loop;
    loop.Parse("data_d\nloop_\n_a.y\n_a.x\n7 12\n8 -34\n");
    EXPECT_EQ(loop.m_numbers, (std::vector<long>{12, -34}));
    EXPECT_EQ(loop.m_rows, 2);
    EXPECT_EQ(loop.m_rowsAfterEnd, 0);
    EXPECT_EQ(loop.m_afterEnd, "must be parsing a table before getting a column position");

    ColumnReader pairs;
    pairs.Parse("data_d\n_a.x 56\n_a.y 1\n");
    EXPECT_EQ(pairs.m_numbers, (std::vector<long>{56}));
    EXPECT_EQ(pairs.m_rows, 1);
    EXPECT_EQ(pairs.m_rowsAfterEnd, 0);

    const auto failure = [](const auto& action) -> std::string {
        try
        {
            action();
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "no error";
    };
    // A required item that is missing ends the parse, naming the item as asked.
    ColumnReader missing;
    EXPECT_EQ(failure([&] { missing.Parse("data_d\nloop_\n_a.y\n1\n"); }), "Missing column 'X' near line 4");

    // Outside a category there is nothing to ask for.
    CifParser idle;
    EXPECT_EQ(failure([&] { idle.GetColumn("x", false); }),
              "must be parsing a table before getting a column position");
    std::vector<CifColumn> none;
    EXPECT_EQ(failure([&] { idle.ParseRow(none); }), "no values available near line 1");
}

// An atom_site loop whose rows all have the same length, each column at the same
// offset; the fourth row's name holds a quote that is not its last.
const char* const s_fixedRows[] = {
    "ATOM   1 N       10.500",
    "ATOM   2 CA      11.250",
    "HETATM 3 \"O5'\"   9.000 ",
    "ATOM   4 'N' 1'  12.000",
};

std::string StyledFile(const std::string& declaration, const std::vector<std::string>& rows,
                       const std::string& lineEnd = "\n", const std::string& after = "#\n")
{
    std::string text = "data_test" + lineEnd + "#" + lineEnd + declaration;
    for (const char* line : {"loop_", "_atom_site.group_PDB", "_atom_site.id", "_atom_site.label_atom_id",
                             "_atom_site.Cartn_x"})
        text += line + lineEnd;
    for (const std::string& row : rows)
        text += row + lineEnd;
    return text + after;
}

const std::string s_pdbx53 =
    "_audit_conform.dict_name mmcif_pdbx.dic\n_audit_conform.dict_version 5.3\n#\n";

TEST(CifRows, DeclaredPdbxLoopsAreCutAtTheFirstRowsColumnOffsets)
{
    const std::vector<std::string> rows(std::begin(s_fixedRows), std::end(s_fixedRows));
    const Lines expected{"data_test",
                         "atom_site:ATOM|1|N|10.500",
                         "atom_site:ATOM|2|CA|11.250",
                         "atom_site:HETATM|3|O5'|9.000",
                         "atom_site:ATOM|4|N' 1|12.000",
                         "next:5"};
    for (const std::string lineEnd : {"\n", "\r\n"})
    {
        SCOPED_TRACE(lineEnd.size());
        ZvTest::CifTestReader reader;
        reader.RegisterStylingCategories();
        reader.Record("atom_site", {"group_PDB", "id", "label_atom_id", "Cartn_x"});
        reader.Record("next", {"x"});
        EXPECT_EQ(reader.Read(StyledFile(s_pdbx53, rows, lineEnd, "#" + lineEnd + "_next.x 5" + lineEnd)), expected);
    }

    // Read token by token, the same fourth row has one value too many.
    ZvTest::CifTestReader reader;
    reader.RegisterStylingCategories();
    reader.Record("atom_site", {"group_PDB", "id", "label_atom_id", "Cartn_x"});
    EXPECT_EQ(reader.Read(StyledFile("", rows)).back(), "error: not enough data values, found End of input near line 13");
}

TEST(CifRows, OnlyADeclaredLayoutIsReadByOffsetsAndARowOfAnotherLengthLosesIt)
{
    // The second row is one byte shorter.
    const std::vector<std::string> rows{s_fixedRows[0], "ATOM   2 CA      11.25", s_fixedRows[2]};
    const Lines tokens{"data_test", "atom_site:ATOM|1|N|10.500", "atom_site:ATOM|2|CA|11.25",
                       "atom_site:HETATM|3|O5'|9.000"};
    // What runs past the short row is handed over empty, and the row after it fails.
    const Lines styled{"data_test", "atom_site:ATOM|1|N|10.500", "atom_site:ATOM|2|CA|",
                       "error: PDBx/mmCIF styling lost"};
    struct Case
    {
        std::string declaration;
        Lines expected;
    };
    const Case cases[] = {
        {"", tokens},
        {s_pdbx53, styled},
        {"_audit_conform.dict_name mmcif_pdbx.dic\n_audit_conform.dict_version 4.0\n#\n", tokens},
        {"_audit_conform.dict_name mmcif_pdbx.dic\n_audit_conform.dict_version 4.5\n#\n", styled},
        {"_audit_conform.dict_name mmcif_std.dic\n_audit_conform.dict_version 5.3\n#\n", tokens},
        {"_audit_conform.dict_name mmcif_pdbx.dic\n#\n", tokens},
        {"loop_\n_audit_conform.dict_name\n_audit_conform.dict_version\nmmcif_pdbx.dic 5.3\nmmcif_pdbx.dic 1.0\n#\n",
         styled},
        // A syntax declaration after it switches the layout off again, or names the
        // loops itself.
        {s_pdbx53 + "_audit_syntax.case_sensitive_flag N\n#\n", tokens},
        {s_pdbx53 + "_audit_syntax.fixed_width 'atom_site_anisotrop'\n#\n", tokens},
        {"_audit_syntax.case_sensitive_flag Y\n_audit_syntax.fixed_width 'entity  ATOM_SITE'\n#\n", styled},
        {"_audit_syntax.case_sensitive_flag Y\n_audit_syntax.fixed_width entity\n#\n", tokens},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.declaration);
        ZvTest::CifTestReader reader;
        reader.RegisterStylingCategories();
        reader.Record("atom_site", {"group_PDB", "id", "label_atom_id", "Cartn_x"});
        Lines expected = c.expected;
        // The error's line moves with the declaration's lines.
        if (expected.back().rfind("error:", 0) == 0)
            expected.back() = "error: PDBx/mmCIF styling lost near line " +
                              std::to_string(10 + std::count(c.declaration.begin(), c.declaration.end(), '\n'));
        EXPECT_EQ(reader.Read(StyledFile(c.declaration, rows)), expected);
    }
}

TEST(CifRows, FixedWidthColumnsWithoutAValueAreHandedOverEmpty)
{
    struct Case
    {
        std::vector<std::string> rows;
        std::string after;
        Lines expected;
    };
    const Case cases[] = {
        // A quote that never closes in its column, and a column of blanks.
        {{s_fixedRows[0], "ATOM   2 'CA     11.250", "ATOM   3         12.000"},
         "#\n",
         {"atom_site:ATOM|2||11.250", "atom_site:ATOM|3||12.000"}},
        // A last row cut short by the end of the input.
        {{s_fixedRows[0], "ATOM   2 CA"}, "", {"atom_site:ATOM|2||", "error: PDBx/mmCIF styling lost near line 12"}},
        // A loop followed directly by a tag, a keyword or the end of the input.
        {{s_fixedRows[0], s_fixedRows[1]}, "_next.x 5\n", {"atom_site:ATOM|2|CA|11.250", "next:5"}},
        {{s_fixedRows[0], s_fixedRows[1]}, "loop_\n_next.x\n6\n", {"atom_site:ATOM|2|CA|11.250", "next:6"}},
        {{s_fixedRows[0], s_fixedRows[1]}, "data_more\n", {"atom_site:ATOM|2|CA|11.250", "data_more"}},
        {{s_fixedRows[0], s_fixedRows[1]}, "", {"atom_site:ATOM|2|CA|11.250"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows.back() + c.after);
        ZvTest::CifTestReader reader;
        reader.RegisterStylingCategories();
        reader.Record("atom_site", {"group_PDB", "id", "label_atom_id", "Cartn_x"});
        reader.Record("next", {"x"});
        std::string text = StyledFile(s_pdbx53, c.rows, "\n", c.after);
        // Without a line end after the last row.
        if (c.after.empty())
            text.pop_back();
        Lines expected{"data_test", "atom_site:ATOM|1|N|10.500"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(reader.Read(text), expected);
    }
}

TEST(CifRows, StylizedInputPassesOverUnwantedLinesWithoutReadingThem)
{
    ZvTest::CifTestReader reader;
    reader.RegisterStylingCategories();
    reader.Record("atom_site", {"id"});
    reader.Record("struct_conn", {"id"});
    // Lines of an unwanted text field that look like tags and keywords are not
    // taken for them, unwanted rows are not tokenised, and once every category has
    // arrived the rest of the block, even malformed, is passed over up to the next
    // block.
    const std::string text = "data_one\n" + s_pdbx53 +
                             "_audit_syntax.case_sensitive_flag Y\n_audit_syntax.fixed_width atom_site\n#\n"
                             "_struct.title\n;\n_atom_site.id fake\nloop_\ndata_fake\n;\n#\n"
                             "loop_\n_atom_site.id\n1\n2\n#\n"
                             "loop_\n_entity.id\n_entity.details\n1\n;\n_struct_conn.id fake\nloop_\n;\n#\n"
                             "loop_\n_other.x\n1\n'unterminated\n#\n"
                             "_struct_conn.id c1\nstray 'unterminated\n_atom_site.id 99\n"
                             "data_two\n"
                             "_struct_conn.id c2\n#\n";
    EXPECT_EQ(reader.Read(text),
              (Lines{"data_one", "atom_site:1", "atom_site:2", "struct_conn:c1", "data_two", "struct_conn:c2"}));
}
} // namespace
