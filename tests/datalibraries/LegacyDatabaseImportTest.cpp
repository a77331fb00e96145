#include "LibraryFolderFixture.h"
#include "capture/PictureDecoding.h"
#include "support/LogCapture.h"

#include "capture/ImageEncoding.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/LegacyDatabaseImport.h"
#include "misc/Base64.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace LegacyDatabaseImportTests
{
namespace fs = boost::filesystem;

// The three tables as the earlier notebook laid them out, by column position.
const char* const kSchema =
    "CREATE TABLE `OrlithNotebookBackend_volumeattachment` (id INTEGER, project TEXT, renderer TEXT, "
    "scene_pose TEXT, options TEXT, frame INTEGER);"
    "CREATE TABLE `OrlithNotebookBackend_slidertable` (id INTEGER, name TEXT, value REAL, attachment INTEGER);"
    "CREATE TABLE `OrlithNotebookBackend_card` (id INTEGER, title TEXT, image TEXT, description TEXT, c4 TEXT, "
    "c5 TEXT, c6 TEXT, pose TEXT, c8 TEXT, c9 TEXT, card_id TEXT, c11 TEXT, attachment INTEGER, c13 TEXT, "
    "c14 TEXT, c15 TEXT, c16 TEXT);";

const char* const kCameraPose =
    R"({"position": {"X": 1, "Y": 2, "Z": 3}, "rotation": {"W": 0.5, "X": 0.5, "Y": 0.5, "Z": 0.5}})";

std::string CardRow(int row, const std::string& title, const std::string& image, const std::string& cardId,
                    const std::string& attachment)
{
    return "INSERT INTO `OrlithNotebookBackend_card` VALUES (" + std::to_string(row) + ", " + title + ", '" + image +
           "', 'notes', '', '', '', '" + kCameraPose + "', '', '', '" + cardId + "', '', " + attachment +
           ", '', '', '', '');";
}

class LegacyDatabaseImportTest : public ZvTest::LibraryFolderTest
{
protected:
    fs::path AppData() const { return m_dir / "data" / "Zovista"; }
    fs::path Database() const { return AppData() / "localdb.sqlite"; }
    fs::path Media() const { return AppData() / "media"; }

    void Execute(const std::string& sql, const fs::path& path)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(result, SQLITE_OK) << message;
    }

    void MakeDatabase(const std::string& rows) { Execute(std::string(kSchema) + rows, Database()); }

    // A PNG of the size whose pixels differ, in "media".
    std::string WritePicture(const std::string& name, int width, int height)
    {
        Raster picture = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(width, height, 1));
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = picture.GetScanLinePtr(y, 0, true);
            for (int x = 0; x < width * 4; ++x)
                row[x] = uint8_t(x * 3 + y);
        }
        const std::vector<unsigned char> png = Raster2PNG(picture);
        const std::string bytes(png.begin(), png.end());
        WriteText(Media() / name, bytes);
        return bytes;
    }

    static CardRecord Stored(const std::string& project, const std::string& id)
    {
        CardManager cards;
        return cards.GetCard(project, id);
    }

    static std::string SettingsOf(const std::string& renderer, const std::string& options, const std::string& sliders)
    {
        return R"({"ActiveRenderer":")" + renderer + R"(","Renders":{")" + renderer + R"(":{"EnabledOptions":)" +
               options + R"(,"Sliders":)" + sliders + "}}}";
    }
};

// The example of the earlier notebook's documentation, written by Python's sqlite3
// module as the notebook wrote it.
TEST_F(LegacyDatabaseImportTest, AViewBecomesACardWithItsSettingsAndThumbnailAndTheFilesGo)
{
    const std::string picture = WritePicture("view.png", 100, 60);
    const char* const script = R"py(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript(sys.argv[2])
db.execute("INSERT INTO `OrlithNotebookBackend_volumeattachment` VALUES (?, ?, ?, ?, ?, ?)",
           (7, "P", "s", '{"position": {"X": 4, "Y": 5, "Z": 6}, "scale": {"X": 2, "Y": 2, "Z": 2}}', ",contours,shadows", 3))
for i, (name, value) in enumerate([("intensityR", 0.5), ("intensityG", 0.25), ("gamma", 2.0), ("intensityB", 1.0)]):
    db.execute("INSERT INTO `OrlithNotebookBackend_slidertable` VALUES (?, ?, ?, 7)", (i, name, value))
db.execute("INSERT INTO `OrlithNotebookBackend_card` VALUES (1, ?, ?, ?, 0, 0, 0, ?, 0, 0, ?, 0, 7, 0, 0, 0, 0)",
           ("Cortex", "view.png", "Layer 5", sys.argv[3], "C"))
db.commit()
)py";
    WriteText(m_dir / "write_notebook_db.py", script);
    const std::string command = "/usr/bin/python3 '" + (m_dir / "write_notebook_db.py").string() + "' '" +
                                Database().string() + "' '" + kSchema + "' '" + kCameraPose + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ImportLegacyLocalDatabase();

    const CardRecord card = Stored("P", "C");
    EXPECT_EQ(card.m_title, "Cortex");
    EXPECT_EQ(card.m_description, "Layer 5");
    EXPECT_EQ(card.m_imageFilename, "view.png");
    EXPECT_EQ(card.m_projectName, "P");
    EXPECT_EQ(card.m_currentFrame, 3);
    EXPECT_TRUE(card.m_hasPose);
    EXPECT_EQ(card.m_user_position, glm::vec3(1, 2, 3));
    EXPECT_EQ(card.m_user_rotation, glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(card.m_scene_position, glm::vec3(4, 5, 6));
    EXPECT_EQ(card.m_scene_scale, glm::vec3(2, 2, 2));
    EXPECT_EQ(card.m_shaderSettings,
              SettingsOf("Surface", R"(["contours","shadows"])",
                         R"({"u_gamma":2.0,"u_intensity_rgb":"0.500000 0.250000 1.000000"})"));
    EXPECT_EQ(card.m_imageDataFull,
              Base64Encode(reinterpret_cast<const unsigned char*>(picture.data()), unsigned(picture.size())));
    const std::string thumbnail = Base64Decode(card.m_imageDataThumbnail);
    const ZvTest::DecodedPicture small = ZvTest::DecodePng({thumbnail.begin(), thumbnail.end()});
    EXPECT_EQ(small.width, 25);
    EXPECT_EQ(small.height, 15);
    EXPECT_EQ(small.channels, 4);
    EXPECT_FALSE(fs::exists(Database()));
    EXPECT_FALSE(fs::exists(Media()));
}

TEST_F(LegacyDatabaseImportTest, RendererLettersOptionsAndAMissingAttachment)
{
    WritePicture("p.png", 8, 8);
    MakeDatabase("INSERT INTO `OrlithNotebookBackend_volumeattachment` VALUES (1, 'A', 'm', '', 'contours', 0),"
                 " (2, 'B', 'x', '', ',a,,b', 1), (3, 'C', '', '', '', 2), (4, 'D', 'c', '', NULL, 3);"
                 "INSERT INTO `OrlithNotebookBackend_slidertable` VALUES (1, 'gamma', 1.0, 4), (2, 'gamma', 0.5, 4);" +
                 CardRow(1, "'a'", "p.png", "1", "1") + CardRow(2, "'b'", "p.png", "2", "2") +
                 CardRow(3, "'c'", "p.png", "3", "3") + CardRow(4, "'d'", "p.png", "4", "4") +
                 CardRow(5, "NULL", "p.png", "5", "99"));
    ImportLegacyLocalDatabase();

    const struct
    {
        const char* project;
        const char* id;
        std::string settings;
    } cases[] = {
        {"A", "1", SettingsOf("MultipurposeShader", "[]", R"({"u_intensity_rgb":""})")},
        {"B", "2", SettingsOf("MultipurposeShader", R"(["a","b"])", R"({"u_intensity_rgb":""})")},
        {"C", "3", SettingsOf("MultipurposeShader", "[]", R"({"u_intensity_rgb":""})")},
        {"D", "4", SettingsOf("Cinematic", "[]", R"({"u_gamma":0.5,"u_intensity_rgb":""})")},
        {"", "5", SettingsOf("", "[]", R"({"u_intensity_rgb":""})")},
    };
    for (const auto& c : cases)
    {
        const CardRecord card = Stored(c.project, c.id);
        EXPECT_EQ(card.m_shaderSettings, c.settings) << c.project << "::" << c.id;
    }
    const CardRecord orphan = Stored("", "5");
    EXPECT_EQ(orphan.m_title, "") << "a NULL title reads as empty";
    EXPECT_EQ(orphan.m_currentFrame, 0);
    EXPECT_FALSE(fs::exists(Database()));
}

// Nothing the user had is lost: what cannot be read stays for the next start, and
// a partial import sets the database aside with its pictures.
TEST_F(LegacyDatabaseImportTest, WhatCannotBeImportedIsKept)
{
    // No database: nothing happens.
    WriteText(Media() / "keep.png", "x");
    ImportLegacyLocalDatabase();
    EXPECT_TRUE(fs::exists(Media() / "keep.png"));

    const struct
    {
        const char* what;
        std::string content; // empty: a database with the tables but no card table
    } unreadable[] = {
        {"not a database", "this is not a database file, it only has its name"},
        {"no card table", ""},
    };
    for (const auto& c : unreadable)
    {
        if (c.content.empty())
            Execute("CREATE TABLE `OrlithNotebookBackend_volumeattachment` (id INTEGER, a, b, c, d, e);"
                    "CREATE TABLE `OrlithNotebookBackend_slidertable` (id INTEGER, a, b, c);",
                    Database());
        else
            WriteText(Database(), c.content);
        ZvTest::LogCapture log;
        ImportLegacyLocalDatabase();
        EXPECT_TRUE(fs::exists(Database())) << c.what;
        EXPECT_TRUE(fs::exists(Media() / "keep.png")) << c.what;
        EXPECT_TRUE(log.Contains("is read again at the next start")) << c.what;
        fs::remove(Database());
    }

    // A database that another program holds locked.
    MakeDatabase(CardRow(1, "'a'", "keep.png", "1", "0"));
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(Database().string().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
        ImportLegacyLocalDatabase();
        sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    EXPECT_TRUE(fs::exists(Database())) << "locked";
    EXPECT_TRUE(Stored("", "1").m_title.empty()) << "nothing imported while locked";

    // A cards store held by a running engine: the database waits.
    {
        CardManager running;
        ImportLegacyLocalDatabase();
    }
    EXPECT_TRUE(fs::exists(Database())) << "store in use";

    // The next start imports it.
    ImportLegacyLocalDatabase();
    EXPECT_EQ(Stored("", "1").m_title, "a");
    EXPECT_FALSE(fs::exists(Database()));
}

TEST_F(LegacyDatabaseImportTest, MissingOrEscapingPicturesSetTheDatabaseAsideAndBrokenOnesKeepTheCard)
{
    WritePicture("good.png", 12, 12);
    WriteText(Media() / "broken.png", "not a picture");
    WriteText(AppData() / "secret.png", "outside the picture folder");
    MakeDatabase(CardRow(1, "'good'", "good.png", "1", "0") + CardRow(2, "'missing'", "gone.png", "2", "0") +
                 CardRow(3, "'escaping'", "../secret.png", "3", "0") +
                 CardRow(4, "'broken'", "broken.png", "4", "0"));
    // An earlier set-aside database stays as it is.
    WriteText(AppData() / "localdb.sqlite.imported", "earlier");
    ZvTest::LogCapture log;
    ImportLegacyLocalDatabase();

    EXPECT_EQ(Stored("", "1").m_title, "good");
    EXPECT_TRUE(Stored("", "2").m_title.empty());
    EXPECT_TRUE(Stored("", "3").m_title.empty()) << "no picture is read outside the picture folder";
    const CardRecord broken = Stored("", "4");
    EXPECT_EQ(broken.m_title, "broken");
    EXPECT_EQ(Base64Decode(broken.m_imageDataFull), "not a picture");
    EXPECT_TRUE(broken.m_imageDataThumbnail.empty());

    EXPECT_FALSE(fs::exists(Database()));
    EXPECT_EQ(ReadText(AppData() / "localdb.sqlite.imported"), "earlier");
    EXPECT_TRUE(fs::exists(AppData() / "localdb.sqlite.imported-2"));
    EXPECT_TRUE(fs::exists(Media() / "good.png"));
    EXPECT_TRUE(log.Contains("2 of the 4 saved views of the earlier local database could not be imported"));
}
} // namespace LegacyDatabaseImportTests
