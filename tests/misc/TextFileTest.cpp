#include "misc/TextFile.h"

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// Line ends and bytes beyond ASCII pass unchanged both ways.
TEST(TextFile, WritesAndReadsTheBytesAsTheyAre)
{
    ZvTest::TempDir dir;
    const auto path = dir / "a.csv";
    const std::string text("x\r\ny\n\0\xff", 7);
    ZvTest::WriteFile(path, "an older, longer content");
    ASSERT_TRUE(WriteTextFile(path, text, "points"));
    EXPECT_EQ(ZvTest::ReadFile(path), text);
    EXPECT_EQ(ReadTextFile(path, "points"), text);
}

TEST(TextFile, FailuresAreLoggedWithWhatAndWhere)
{
    ZvTest::TempDir dir;
    const auto missing = dir / "no" / "such.csv";
    ZvTest::LogCapture log;
    EXPECT_FALSE(ReadTextFile(missing, "counting points").has_value());
    EXPECT_TRUE(log.Contains("The counting points could not be read from " + missing.string() + ".")) << log.Text();
    boost::filesystem::ifstream file;
    EXPECT_FALSE(OpenTextFile(missing, "skeleton", file));
    EXPECT_TRUE(log.Contains("The skeleton could not be read from " + missing.string() + ".")) << log.Text();
    EXPECT_FALSE(WriteTextFile(missing, "x", "measurements"));
    EXPECT_TRUE(log.Contains("The measurements could not be written to " + missing.string() + ".")) << log.Text();
}
