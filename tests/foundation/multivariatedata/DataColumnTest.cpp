#include "foundation/multivariatedata/DataColumn.h"

// The reference matcher below; GCC 12 warns falsely inside the library's regex code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace MVD;

namespace
{
constexpr float kLowest = std::numeric_limits<float>::lowest();
constexpr float kHighest = std::numeric_limits<float>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

void Feed(DataColumn& column, const std::vector<std::string>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
        column.SetValue(std::to_string(i), cells[i]);
}

template <typename Exception>
std::string MessageOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Exception& e)
    {
        return e.what();
    }
    return "nothing thrown";
}

// Every text of up to five characters over an alphabet that reaches every branch of
// the cell patterns.
std::vector<std::string> AllShortTexts()
{
    const std::string alphabet = "+-.eE07a ";
    std::vector<std::string> texts{""};
    for (size_t begin = 0, length = 1; length <= 5; ++length)
    {
        const size_t end = texts.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        begin = end;
    }
    return texts;
}
} // namespace

TEST(CellPatterns, AgreeWithTheirRegularExpressions)
{
    const std::regex decimal("^[-+]?[0-9]*\\.?[0-9]+$");
    const std::regex integer("^[-+]?[0-9]+$");
    const std::regex numeric("^[-+]?[0-9]*\\.?[0-9]*[eE]?\\+?[0-9]*");
    for (const std::string& text : AllShortTexts())
    {
        EXPECT_EQ(IsDecimalNumber(text), std::regex_match(text, decimal)) << '"' << text << '"';
        EXPECT_EQ(IsInteger(text), std::regex_match(text, integer)) << '"' << text << '"';
        EXPECT_EQ(LooksNumeric(text), std::regex_match(text, numeric)) << '"' << text << '"';
    }
}

TEST(CellPatterns, LongCellsAreMatchedWithoutRecursion)
{
    // A million digits would exhaust the stack of a backtracking matcher.
    const std::string digits(1'000'000, '7');
    EXPECT_TRUE(LooksNumeric(digits));
    EXPECT_TRUE(IsInteger(digits));
    EXPECT_TRUE(IsDecimalNumber("." + digits));
    EXPECT_FALSE(LooksNumeric(digits + "x"));
}

TEST(FloatColumn, ConvertsPlainDecimalsAndMarksEverythingElseMissing)
{
    FloatColumn column("area");
    Feed(column, {"", "abc", "1e5", "1.", "+.5", "-3"});

    const std::vector<float> expected{kLowest, kLowest, kLowest, kLowest, 0.5f, -3.0f};
    ASSERT_EQ(column.GetValues().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(column.GetValues().at(std::to_string(i)), expected[i]) << i;
    EXPECT_EQ(column.GetMax(), 0.5f);
    EXPECT_EQ(column.GetMin(), -3.0f);
    EXPECT_EQ(column.GetName(), "area");
    EXPECT_TRUE(column.GetCategories().empty());
}

TEST(FloatColumn, RangeErrorsLeaveTheColumnUnchanged)
{
    FloatColumn column;
    column.SetValue("0", "2");
    const std::string huge = "1" + std::string(39, '0');
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { column.SetValue("1", huge); }), "stof argument out of range");
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { column.SetValue("0", "-" + huge); }), "stof argument out of range");
    EXPECT_EQ(column.GetValues().size(), 1u);
    EXPECT_EQ(column.GetValues().at("0"), 2.0f);
    EXPECT_EQ(column.GetMax(), 2.0f);
    EXPECT_EQ(column.GetMin(), 2.0f);
}

TEST(IntegerColumn, ConvertsDecimalIntegersOnly)
{
    IntegerColumn column;
    Feed(column, {"007", "+5", "5.0", "", "-12"});
    EXPECT_EQ(column.GetValues(), (IntegerColumn::Values{{"0", 7}, {"1", 5}, {"2", kIntMin}, {"3", kIntMin},
                                                         {"4", -12}}));
    EXPECT_EQ(column.GetMax(), 7.0f);
    EXPECT_EQ(column.GetMin(), -12.0f);
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { column.SetValue("0", "99999999999"); }),
              "stoi argument out of range");
    EXPECT_EQ(column.GetValues().at("0"), 7);
}

TEST(TextColumn, CountsRepeatsOfEachText)
{
    TextColumn column;
    Feed(column, {"a", "b", "a"});
    EXPECT_EQ(column.GetCategories(), (std::map<std::string, int32_t>{{"a", 1}, {"b", 0}}));
    EXPECT_EQ(column.GetMax(), 1.0f);
    EXPECT_EQ(column.GetMin(), 0.0f);

    // Replacing a row keeps the old text's category and its count.
    column.SetValue("1", "");
    EXPECT_EQ(column.GetValues().at("1"), "");
    EXPECT_EQ(column.GetCategories(), (std::map<std::string, int32_t>{{"", 0}, {"a", 1}, {"b", 0}}));
    EXPECT_EQ(column.GetMax(), 2.0f);
}

TEST(DataColumn, RangeOfEmptyMissingAndClearedColumns)
{
    FloatColumn empty;
    EXPECT_EQ(empty.GetMax(), 0.0f);
    EXPECT_EQ(empty.GetMin(), 0.0f);

    FloatColumn missing;
    Feed(missing, {"x", ""});
    EXPECT_EQ(missing.GetMax(), kLowest);
    EXPECT_EQ(missing.GetMin(), kHighest);

    TextColumn text("kind");
    Feed(text, {"a", "b"});
    text.Clear();
    EXPECT_TRUE(text.GetValues().empty());
    EXPECT_TRUE(text.GetCategories().empty());
    EXPECT_EQ(text.GetStoredMax(), kLowest);
    EXPECT_EQ(text.GetStoredMin(), kHighest);
    EXPECT_EQ(text.GetName(), "kind");
}

TEST(DataColumn, RowIdsSortByteWise)
{
    FloatColumn column;
    for (const char* id : {"2", "10", "0", "11", "1"})
        column.SetValue(id, id);
    std::vector<std::string> order;
    for (const auto& [id, value] : column.GetValues())
        order.push_back(id);
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "10", "11", "2"}));
}

TEST(DataColumn, ValueAsInt)
{
    FloatColumn floats;
    Feed(floats, {"2.9", "-2.9", "x", "3000000000", "-2147483520"});
    TextColumn texts;
    Feed(texts, {"12abc", " -4", "abc", "99999999999", ""});
    IntegerColumn integers;
    Feed(integers, {"-8", "x"});

    struct Case
    {
        const DataColumn& column;
        const char* rowId;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{floats, "0", 2},
                                           {floats, "1", -2},
                                           {floats, "2", kIntMin},
                                           {floats, "3", kIntMin},
                                           {floats, "4", -2147483520},
                                           {texts, "0", 12},
                                           {texts, "1", -4},
                                           {integers, "0", -8},
                                           {integers, "1", kIntMin}})
        EXPECT_EQ(c.column.GetValueAsInt(c.rowId), c.expected) << c.column.GetType() << " row " << c.rowId;

    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { texts.GetValueAsInt("2"); }), "invalid stoi argument");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { texts.GetValueAsInt("4"); }), "invalid stoi argument");
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { texts.GetValueAsInt("3"); }), "stoi argument out of range");
    for (const DataColumn* column : std::vector<const DataColumn*>{&floats, &texts, &integers})
        EXPECT_EQ(MessageOf<std::out_of_range>([&] { column->GetValueAsInt("9"); }), "Value not found");
}
