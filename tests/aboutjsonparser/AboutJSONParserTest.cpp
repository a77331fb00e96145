#include "aboutjsonparser/AboutJSONParser.h"

#include "support/LogCapture.h"
#include "support/gl/ResourceFolder.h"

#include <gtest/gtest.h>

namespace
{
// One resource folder for the process: the file name is fixed.
ZvTest::ResourceFolder& Resources()
{
    static ZvTest::ResourceFolder folder;
    return folder;
}

void WriteLicenses(const std::string& json)
{
    Resources().Write(AboutJSONParser::kFileName, json);
}

using Entry = AboutJSONParser::AboutLicenseEntry;

bool Same(const Entry& a, const Entry& b)
{
    return a.name == b.name && a.license == b.license && a.website == b.website;
}

const char* const kTwoLibraries = R"({
  "version": "3",
  "revisionDate": "2026-01-01",
  "ZovistaLibs": [
    {"name": "GLFW", "license": "zlib", "website": "https://www.glfw.org"},
    {"website": "https://github.com/zeux/pugixml", "name": "pugixml", "license": "MIT"}
  ]
})";
} // namespace

TEST(AboutJSONParserTest, ReadsTheEntriesInFileOrderAndAParseAgainReplacesThem)
{
    WriteLicenses(kTwoLibraries);
    AboutJSONParser parser;
    ZvTest::LogCapture log;
    parser.ParseAboutInfo();
    EXPECT_TRUE(log.Contains("I: Reading Licenses JSON file: licenses.json"));
    parser.ParseAboutInfo();

    const AboutLicenseList list = parser.GetLicenseList();
    ASSERT_EQ(list.size(), 2u) << "a second parse must not append";
    EXPECT_TRUE(Same(list[0], {"GLFW", "zlib", "https://www.glfw.org"}));
    EXPECT_TRUE(Same(list[1], {"pugixml", "MIT", "https://github.com/zeux/pugixml"}));

    WriteLicenses(R"({"ZovistaLibs": [{"name": "zlib", "license": "zlib", "website": "https://zlib.net"}]})");
    parser.ParseAboutInfo();
    ASSERT_EQ(parser.GetLicenseList().size(), 1u);
    EXPECT_EQ(parser.GetLicenseList()[0].name, "zlib");
}

TEST(AboutJSONParserTest, LookupIsExactAndTakesTheFirstOfDuplicates)
{
    WriteLicenses(R"({"ZovistaLibs": [
        {"name": "Boost", "license": "BSL-1.0", "website": "first"},
        {"name": "boost", "license": "other", "website": "lower"},
        {"name": "Boost", "license": "changed", "website": "second"}]})");
    AboutJSONParser parser;
    parser.ParseAboutInfo();
    EXPECT_EQ(parser.GetLicenseList().size(), 3u);

    const struct
    {
        const char* name;
        Entry expected;
    } cases[] = {
        {"Boost", {"Boost", "BSL-1.0", "first"}},
        {"boost", {"boost", "other", "lower"}},
        {"BOOST", {}},
        {"Boost ", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Same(parser.GetLicenseEntry(c.name), c.expected)) << "'" << c.name << "'";
}

TEST(AboutJSONParserTest, OddContentGivesEntriesWithoutFailing)
{
    const struct
    {
        const char* json;
        std::vector<Entry> expected;
    } cases[] = {
        {R"({"ZovistaLibs": []})", {}},
        {R"({"version": "1"})", {}},
        {R"({"ZovistaLibs": [{"name": "only a name"}]})", {{"only a name", "", ""}}},
        {"// comments are read past\n{\"ZovistaLibs\": [{\"name\": \"a\"}]}", {{"a", "", ""}}},
        // Numbers and booleans read as text; arrays, objects and non-object elements do not stop the list.
        {R"({"ZovistaLibs": [{"name": 7, "license": true, "website": ["x"]}, 3, {"name": "next"}]})",
         {{"7", "true", ""}, {"next", "", ""}}},
        {R"({"ZovistaLibs": {"name": "not a list"}})", {}},
        {R"([1, 2])", {}},
    };
    for (const auto& c : cases)
    {
        WriteLicenses(c.json);
        AboutJSONParser parser;
        parser.ParseAboutInfo();
        const AboutLicenseList list = parser.GetLicenseList();
        ASSERT_EQ(list.size(), c.expected.size()) << c.json;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(Same(list[i], c.expected[i])) << c.json << " entry " << i;
    }
}

TEST(AboutJSONParserTest, MissingOrBrokenFileLeavesAnEarlierListEmptyWithOneWarning)
{
    const struct
    {
        const char* json; // null: no file
        const char* warning;
    } cases[] = {
        {nullptr, "W: Missing About JSON file: licenses.json"},
        {R"({"ZovistaLibs": [ {"name": "cut off")", "W: Failed to parse licenses.json: "},
        {"", "W: Failed to parse licenses.json: "},
    };
    for (const auto& c : cases)
    {
        WriteLicenses(kTwoLibraries);
        AboutJSONParser parser;
        parser.ParseAboutInfo();
        ASSERT_EQ(parser.GetLicenseList().size(), 2u);

        if (c.json)
            WriteLicenses(c.json);
        else
            Resources().Remove(AboutJSONParser::kFileName);
        ZvTest::LogCapture log;
        parser.ParseAboutInfo();
        EXPECT_TRUE(parser.GetLicenseList().empty()) << (c.json ? c.json : "missing");
        EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
        EXPECT_TRUE(log.Contains("line:")) << "the location line follows the warning";
    }
}
