#include "MultivariateFixture.h"
#include "foundation/multivariatedata/DataTable.h"
#include "foundation/multivariatedata/DataTableRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace MVD;

namespace
{
std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string Float32(float value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string Text(const std::string& text)
{
    return Int32(static_cast<int32_t>(text.size())) + text;
}

// Twelve rows 0 to 11 in three columns: x holds the row number, y its tenfold, and
// label the text "r" followed by it.
DataTable TwelveRows(int firstColumnRows = 12)
{
    auto x = std::make_shared<FloatColumn>("x");
    auto y = std::make_shared<IntegerColumn>("y");
    auto label = std::make_shared<TextColumn>("label");
    for (int i = 0; i < firstColumnRows; ++i)
        x->SetValue(std::to_string(i), std::to_string(i));
    for (int i = 0; i < 12; ++i)
    {
        y->SetValue(std::to_string(i), std::to_string(10 * i));
        label->SetValue(std::to_string(i), "r" + std::to_string(i));
    }
    return DataTable("cells", {x, y, label});
}

class DataTableStore : public ZvTest::MultivariateDatabase
{
protected:
    DataTable RoundTrip(const DataTable& table)
    {
        WriteDataTableRecord(m_db, "default::multivariateData::t", table);
        return ReadDataTableRecord(m_db, "default::multivariateData::t", DataTable());
    }

    std::string Stored(const DataTable& table)
    {
        WriteDataTableRecord(m_db, "default::multivariateData::t", table);
        std::string bytes;
        EXPECT_TRUE(m_db.Get("default::multivariateData::t", &bytes));
        return bytes;
    }

    DataTable ReadBytes(const std::string& bytes)
    {
        m_db.Put("default::multivariateData::raw", bytes);
        return ReadDataTableRecord(m_db, "default::multivariateData::raw", DataTable());
    }
};

const FloatColumn& Floats(const DataTable& table, size_t i)
{
    return dynamic_cast<const FloatColumn&>(*table.GetColumns().at(i));
}
const IntegerColumn& Integers(const DataTable& table, size_t i)
{
    return dynamic_cast<const IntegerColumn&>(*table.GetColumns().at(i));
}
const TextColumn& Texts(const DataTable& table, size_t i)
{
    return dynamic_cast<const TextColumn&>(*table.GetColumns().at(i));
}
} // namespace

TEST(DataTable, CopiesShareColumnsButNotTheirFlags)
{
    DataTable table = TwelveRows();
    EXPECT_EQ(table.GetColumnTypes(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(table.IsModified());

    DataTable copy = table;
    copy.SetModified(true);
    EXPECT_FALSE(table.IsModified());
    copy.GetColumns()[0]->Clear();
    EXPECT_TRUE(Floats(table, 0).GetValues().empty());
}

TEST_F(DataTableStore, WritesTheDocumentedLayout)
{
    auto weight = std::make_shared<FloatColumn>("w");
    weight->SetValue("1", "2.5");
    weight->SetValue("0", "x");
    auto kind = std::make_shared<TextColumn>("k");
    kind->SetValue("0", "b");
    kind->SetValue("1", "a");
    kind->SetValue("2", "b");

    const std::string expected = Int32(2) + Text("t") + Int32(2) + Int32(0) + Int32(2) +
                                 // w: values in row order "0", "1"; max, min; no categories.
                                 Text("w") + Int32(2) + Float32(std::numeric_limits<float>::lowest()) +
                                 Float32(2.5f) + Float32(2.5f) + Float32(2.5f) + Int32(0) +
                                 // k: values, max 1, min 0, categories in text order.
                                 Text("k") + Int32(3) + Text("b") + Text("a") + Text("b") + Float32(1.0f) +
                                 Float32(0.0f) + Int32(2) + Text("a") + Int32(0) + Text("b") + Int32(1);
    EXPECT_EQ(Stored(DataTable("t", {weight, kind})), expected);
    EXPECT_EQ(Stored(DataTable("empty", {})), Int32(0) + Text("empty") + Int32(0));
}

TEST_F(DataTableStore, RoundTripRenumbersRowsInByteWiseOrder)
{
    const DataTable table = RoundTrip(TwelveRows());
    EXPECT_EQ(table.GetName(), "cells");
    EXPECT_EQ(table.GetColumnTypes(), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(table.GetColumns().size(), 3u);
    EXPECT_EQ(table.GetColumns()[2]->GetName(), "label");

    // Written in the order 0, 1, 10, 11, 2, ..., 9, so id 2 now holds what 10 held.
    const std::vector<int> former{0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
    for (size_t k = 0; k < former.size(); ++k)
    {
        const std::string id = std::to_string(k);
        EXPECT_EQ(Floats(table, 0).GetValues().at(id), static_cast<float>(former[k])) << id;
        EXPECT_EQ(Integers(table, 1).GetValues().at(id), 10 * former[k]) << id;
        EXPECT_EQ(Texts(table, 2).GetValues().at(id), "r" + std::to_string(former[k])) << id;
    }
    EXPECT_EQ(table.GetColumns()[0]->GetMax(), 11.0f);
    EXPECT_EQ(table.GetColumns()[1]->GetMin(), 0.0f);
    EXPECT_EQ(table.GetColumns()[2]->GetCategories().size(), 12u);
}

TEST_F(DataTableStore, ColumnsOfUnequalLengthAreRenumberedApart)
{
    const DataTable table = RoundTrip(TwelveRows(13));
    // Ids 0..12 of x sort as 0, 1, 10, 11, 12, 2, ...; those of y as 0, 1, 10, 11, 2, ...
    EXPECT_EQ(Floats(table, 0).GetValues().at("3"), 11.0f);
    EXPECT_EQ(Integers(table, 1).GetValues().at("3"), 110);
    EXPECT_EQ(Floats(table, 0).GetValues().at("4"), 12.0f);
    EXPECT_EQ(Integers(table, 1).GetValues().at("4"), 20);
}

TEST_F(DataTableStore, UnknownTypeCodesReadAsTextAndKeepTheirCode)
{
    const std::string bytes = Int32(1) + Text("odd") + Int32(1) + Int32(7) + Text("c") + Int32(1) + Text("v") +
                              Float32(0.0f) + Float32(0.0f) + Int32(1) + Text("v") + Int32(0);
    const DataTable table = ReadBytes(bytes);
    EXPECT_EQ(table.GetColumnTypes(), (std::vector<int32_t>{7}));
    EXPECT_EQ(Texts(table, 0).GetValues().at("0"), "v");
    EXPECT_EQ(Stored(table), bytes);
}

TEST_F(DataTableStore, AbsentKeysGiveTheFallback)
{
    const DataTable fallback = TwelveRows();
    const DataTable table = ReadDataTableRecord(m_db, "default::multivariateData::none", fallback);
    EXPECT_EQ(table.GetName(), "cells");
    EXPECT_EQ(table.GetColumns()[0], fallback.GetColumns()[0]);
}

TEST_F(DataTableStore, DamagedStreamsThrowInsteadOfReadingOn)
{
    // Every cut of a whole table ends inside some field.
    const std::string whole = Stored(TwelveRows());
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_THROW(ReadBytes(whole.substr(0, size)), std::runtime_error) << size;

    const std::string head = Int32(3) + Text("t");
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"type list shorter than the columns", head + Int32(2) + Int32(0) + Int32(0) + Text("c") + Int32(0) +
                                                   Float32(0) + Float32(0) + Int32(0)},
        {"type list longer than the columns", Int32(0) + Text("t") + Int32(1) + Int32(0)},
        {"negative type count", head + Int32(-1)},
        {"value count beyond the bytes", Int32(1) + Text("t") + Int32(1) + Int32(0) + Text("c") +
                                             Int32(std::numeric_limits<int32_t>::max()) + Float32(1)},
        {"negative value count", Int32(1) + Text("t") + Int32(1) + Int32(1) + Text("c") + Int32(-5)},
        {"category count beyond the bytes", Int32(1) + Text("t") + Int32(1) + Int32(2) + Text("c") + Int32(0) +
                                                Float32(0) + Float32(0) + Int32(1'000'000'000)},
        {"string length beyond the bytes", Int32(0) + Int32(1'000'000'000) + "t"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(ReadBytes(c.bytes), std::runtime_error) << c.what;

    // A negative column count reads as a table without columns.
    EXPECT_TRUE(ReadBytes(Int32(-4) + Text("t") + Int32(0)).GetColumns().empty());
}
