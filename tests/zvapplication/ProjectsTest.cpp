#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class ProjectsWithoutWindow : public ::testing::Test
{
protected:
    ZvTest::StartupTestEnvironment m_environment;
};
} // namespace

// Nothing that is not a project reaches the library or the card manager, also
// when only the attached path is wrong.
TEST_F(ProjectsWithoutWindow, PathsThatAreNotProjectsChangeNothing)
{
    const auto folder = m_environment.Dir().Path();
    const auto project = ZvTest::WriteTinyProject(folder, "tiny");
    const auto text = ZvTest::WriteTextFile(folder, "notes.txt");

    zvApplication app;
    app.SetHasGlfw(false);
    ASSERT_EQ(app.Init(), 0);
    VolumeLibrary* library = app.GetCore()->GetVolumeLibrary();

    struct Case
    {
        std::string path;
        std::string attached;
    };
    const Case cases[] = {
        {text.string(), ""},
        {(folder / "missing.zvg").string(), ""},
        {folder.string(), ""}, // a folder
        {project.string(), text.string()},
        {project.string(), (folder / "missing2.zvg").string()},
    };
    for (const Case& c : cases)
    {
        ZvTest::LogCapture quiet;
        EXPECT_FALSE(app.OpenProjectByPath(c.path, c.attached)) << c.path << " + " << c.attached;
    }
    if (!library)
        GTEST_SKIP() << "this Core has no volume library";
    for (const char* name : {"notes", "missing", "tiny", "missing2"})
        EXPECT_FALSE(library->HasEntry(name)) << name;
}

TEST_F(ProjectsWithoutWindow, NothingHappensBeforeInit)
{
    zvApplication app;
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture quiet;
    EXPECT_FALSE(app.OpenProjectByPath("a.zvg"));
    EXPECT_FALSE(boxes.Shown().empty()); // the precondition is reported
    app.CloseOpenedProject();
    app.OpenProjectList();
    app.OpenHelpMenu();
    app.Update(0.016f);
    EXPECT_EQ(app.GetCore(), nullptr);
}
