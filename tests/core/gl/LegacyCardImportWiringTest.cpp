#include "core/Core.h"

#include "datalibraries/CardManager.h"
#include "support/gl/FullCoreGLTest.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

// An engine started over the earlier notebook's local database shows its views in
// its own card store, and the database is gone once they are there.
namespace
{
class LegacyCardImportWiringTest : public ZvTest::FullCoreGLTest
{
};

TEST_F(LegacyCardImportWiringTest, TheStartingEngineListsTheViewsOfTheEarlierDatabase)
{
    namespace fs = boost::filesystem;
    const fs::path folder = TQ::FileSystem::GetAbsolutePath("", TQ::Location::LocalAppData);
    fs::create_directories(folder / "media");
    std::ofstream(((folder / "media") / "v.png").string(), std::ios::binary) << "picture bytes";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "localdb.sqlite").string().c_str(), &db), SQLITE_OK);
    const char* const sql =
        "CREATE TABLE `OrlithNotebookBackend_volumeattachment` (id, project, renderer, pose, options, frame);"
        "CREATE TABLE `OrlithNotebookBackend_slidertable` (id, name, value, attachment);"
        "CREATE TABLE `OrlithNotebookBackend_card` (c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, "
        "c15, c16);"
        "INSERT INTO `OrlithNotebookBackend_volumeattachment` VALUES (1, 'Brain', 'c', '', '', 2);"
        "INSERT INTO `OrlithNotebookBackend_card` VALUES (1, 'Hippocampus', 'v.png', '', 0, 0, 0, '{}', 0, 0, 'h1', 0, "
        "1, 0, 0, 0, 0);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    Core core(glm::ivec2(96, 96));
    const ProjectCards cards = core.GetCardManager()->GetProjectCards("Brain");
    ASSERT_EQ(cards.count("h1"), 1u);
    EXPECT_EQ(cards.at("h1").m_title, "Hippocampus");
    EXPECT_EQ(cards.at("h1").m_currentFrame, 2);
    EXPECT_FALSE(fs::exists(folder / "localdb.sqlite"));
    EXPECT_FALSE(fs::exists(folder / "media"));
}
} // namespace
