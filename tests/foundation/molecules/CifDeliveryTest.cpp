#include "CifTestReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

TEST(CifDelivery, RegisteredCategoriesArriveOncePerOccurrenceAndOthersCostNoCallback)
{
    ZvTest::CifTestReader reader;
    // Mixed case at registration, in the tags, or both.
    reader.Record("Atom_Site", {"id", "Type_Symbol"});
    reader.Record("cell", {"length_a", "length_b"});
    const std::string text = "data_first\n"
                             "_entry.id 1ABC\n"
                             "_CELL.length_a 10.0\n_cell.LENGTH_B 20.0\n_exptl.method X-RAY\n"
                             "loop_\n_atom_site.id\n_atom_site.type_symbol\n1 C\n2 N\n"
                             "loop_\n_struct_conn.id\n_struct_conn.type\ndisulf1 disulf\n"
                             "loop_\n_ATOM_SITE.ID\n_ATOM_SITE.TYPE_SYMBOL\n3 O\n"
                             "data_second\n"
                             "loop_\n_atom_site.type_symbol\nFE\n";
    EXPECT_EQ(reader.Read(text), (Lines{"data_first", "cell:10.0|20.0", "Atom_Site:1|C", "Atom_Site:2|N",
                                        "Atom_Site:3|O", "data_second", "Atom_Site:-|FE"}));
}

TEST(CifDelivery, ACategoryWaitsForItsDependenciesUntilTheEndOfItsBlock)
{
    ZvTest::CifTestReader reader;
    reader.Record("atom_site", {"id"});
    reader.Record("struct_conn", {"id"}, {"ATOM_SITE"});
    reader.Record("pdbx_struct", {"id"}, {"struct_conn"});
    // The dependency comes later in the first block and never in the second; in the
    // third the order already suits.
    const std::string text = "data_one\n"
                             "_pdbx_struct.id p1\n"
                             "loop_\n_struct_conn.id\nc1\nc2\n"
                             "_exptl.method X-RAY\n"
                             "loop_\n_atom_site.id\n1\n"
                             "data_two\n"
                             "loop_\n_struct_conn.id\nc3\n"
                             "data_three\n"
                             "_atom_site.id 2\n_struct_conn.id c4\n_pdbx_struct.id p2\n";
    EXPECT_EQ(reader.Read(text),
              (Lines{"data_one", "atom_site:1", "struct_conn:c1", "struct_conn:c2", "pdbx_struct:p1", "data_two",
                     "struct_conn:c3", "data_three", "atom_site:2", "struct_conn:c4", "pdbx_struct:p2"}));

    // An error inside a category read at the block's end names that category's line.
    EXPECT_EQ(reader.Read("data_one\nloop_\n_struct_conn.id\n_struct_conn.x\nc1\n_atom_site.id 1\n").back(),
              "error: not enough data values, found data name near line 6");
}

TEST(CifDelivery, UndottedTagsFindTheirCategoryAmongTheRegisteredOnes)
{
    ZvTest::CifTestReader reader;
    reader.Record("atom_type", {"symbol", "radius_bond"});
    reader.Record("cell", {"length_a", "angle"});
    const std::string text = "data_x\n"
                             "_cell_length_a 5.0\n_cell_angle 90\n_symmetry_cell_setting cubic\n"
                             "loop_\n_atom_type_symbol\n_atom_type_radius_bond\nC 0.77\nO 0.66\n"
                             // A second loop of a category already delivered is read past.
                             "loop_\n_atom_type_symbol\nN\n";
    EXPECT_EQ(reader.Read(text),
              (Lines{"data_x", "cell:5.0|90", "atom_type:C|0.77", "atom_type:O|0.66"}));
}

TEST(CifDelivery, RegistrationRefusesUnknownDependenciesAndEmptyCallbacks)
{
    CifParser parser;
    try
    {
        parser.RegisterCategory("B", [] {}, {"A"});
        FAIL() << "registered a category with an unknown dependency";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "Reference to unregistered dependency 'a' in category 'b'");
    }
    try
    {
        parser.RegisterCategory("a", nullptr);
        FAIL() << "registered a category without a callback";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "missing category callback");
    }
}

// Starts a parse of its own from inside a callback.
class NestingReader : public ZvTest::CifTestReader
{
public:
    explicit NestingReader(bool catchIt)
    {
        RegisterCategory("a", [this, catchIt] {
            try
            {
                Parse("data_inner\n_a.b 1\n");
            }
            catch (const std::runtime_error& error)
            {
                m_lines.push_back(std::string("nested: ") + error.what());
                if (!catchIt)
                    throw;
            }
        });
        Record("c", {"d"});
    }
};

TEST(CifDelivery, AParseStartedInsideACallbackFailsAndLeavesTheRunningOneIntact)
{
    const std::string text = "data_x\n_a.b 1\n_c.d 2\n";
    NestingReader throwing(false);
    EXPECT_EQ(throwing.Read(text),
              (Lines{"data_x", "nested: Already parsing near line 3", "error: Already parsing near line 3"}));
    // The outer parse goes on when the callback swallows the error.
    NestingReader catching(true);
    EXPECT_EQ(catching.Read(text), (Lines{"data_x", "nested: Already parsing near line 3", "c:2"}));
    EXPECT_EQ(catching.Read(text), (Lines{"data_x", "nested: Already parsing near line 3", "c:2"}));
}
} // namespace
