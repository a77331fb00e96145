#include "MetaFixture.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MetaOnly = ZvTest::RecordsMeta;


TEST(ProjectMeta, FreshProjectHasTheDefaultExperiment)
{
    ZvTest::TempDir dir;
    MetaOnly meta(dir / "db");
    EXPECT_EQ(meta.GetCurrentExperiment(), "default");
    EXPECT_EQ(meta.DB().GetDirectories(), std::vector<std::string>{"default"});
    EXPECT_TRUE(meta.Select("default"));
}

TEST(ProjectMeta, SelectingAnUnknownExperimentReportsAndChangesNothing)
{
    ZvTest::TempDir dir;
    MetaOnly meta(dir / "db");
    meta.AddExperiment("first");
    meta.SetExperiment("first");

    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    EXPECT_FALSE(meta.Select("missing"));
    EXPECT_TRUE(log.Contains("Specified dbAccessor directory does not exist")) << log.Text();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(meta.DB().GetExperiment(), "first");
    EXPECT_EQ(meta.GetCurrentExperiment(), "first");

    // A selection that succeeds also persists.
    EXPECT_TRUE(meta.Select("default"));
    EXPECT_EQ(meta.GetCurrentExperiment(), "default");
}

TEST(ProjectMeta, CopyExperimentReplacesTheTargetButDoesNotListIt)
{
    ZvTest::TempDir dir;
    MetaOnly meta(dir / "db");
    meta.AddExperiment("a");
    auto& db = meta.DB();
    db.Put("a::countingPoints::1", "p");
    db.Put("a::labels::1", "l");
    db.Put("b::tracking::7", "old");
    db.Put("ab::countingPoints::1", "neighbour");
    db.WriteString("citation", "global");

    EXPECT_TRUE(meta.CopyExperiment("a", "b"));
    EXPECT_EQ(meta.Keys("b::"), (std::vector<std::string>{"b::countingPoints::1", "b::labels::1"}));
    EXPECT_EQ(meta.Keys("ab::"), std::vector<std::string>{"ab::countingPoints::1"});
    EXPECT_EQ(db.ReadString("citation", ""), "global");

    {
        ZvTest::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(meta.Select("b"));
    }
    meta.AddExperiment("b");
    EXPECT_TRUE(meta.Select("b"));

    ZvTest::LogCapture log;
    EXPECT_FALSE(meta.CopyExperiment("", "b"));
    EXPECT_FALSE(meta.CopyExperiment("a", "x::y"));
    EXPECT_EQ(meta.Keys("b::").size(), 2u);
}

TEST(ProjectMeta, CopyAnnotationsTouchesOneFamily)
{
    ZvTest::TempDir dir;
    MetaOnly meta(dir / "db");
    auto& db = meta.DB();
    db.Put("a::countingPoints::1", "p1");
    db.Put("a::meshColors::m", "red");
    db.Put("b::countingPoints::5", "old");
    db.Put("b::meshColors::n", "blue");

    EXPECT_TRUE(meta.CopyAnnotations("countingPoints::", "a", "b"));
    EXPECT_EQ(meta.Keys("b::"), (std::vector<std::string>{"b::countingPoints::1", "b::meshColors::n"}));
}

TEST(ProjectMeta, DeleteExperimentKeepsTheCurrentSelection)
{
    ZvTest::TempDir dir;
    MetaOnly meta(dir / "db");
    meta.AddExperiment("c");
    meta.SetExperiment("c");
    meta.DB().Put("c::x", "1");
    EXPECT_TRUE(meta.DeleteExperiment("c"));
    EXPECT_TRUE(meta.Keys("c::").empty());
    EXPECT_EQ(meta.GetCurrentExperiment(), "c");
    EXPECT_EQ(meta.DB().GetDirectories(), std::vector<std::string>{"default"});
}
