#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuStateMachine.h"
#include "misc/Base64.h"
#include "projects/voxelproject/VoxelProject.h"
#include "taskmanager/taskmanager.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/gl/WindowedApplication.h"
#include "zvapplication/zvApplication.h"

#include <gtest/gtest.h>
#include <png.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A picture as libpng reads it: RGBA rows from the top.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

Picture DecodePng(const std::string& png)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return picture;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba = std::move(pixels);
    return picture;
}

// The running application with a project open and the tools shown in pictures, so
// that an open menu would be in any picture taken.
class ThumbnailPictureTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_tools = ConfigManager::GetBoolVariable("RenderToolsForScreenshot");
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", true);
        // The sunny sky, bright wherever it would show.
        m_skybox = ConfigManager::GetIntVariable("skyboxID");
        ConfigManager::SetIntVariable("skyboxID", 1);
    }

    void TearDown() override
    {
        ConfigManager::SetBoolVariable("RenderToolsForScreenshot", m_tools);
        ConfigManager::SetIntVariable("skyboxID", m_skybox);
        WindowedApplicationTest::TearDown();
    }

    // Opens a project of that stack and runs frames until it is the current one.
    VoxelProject* OpenStack(const glm::ivec3& size)
    {
        const auto path = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "stack", size);
        if (!m_app.OpenProjectByPath(path.string()))
            return nullptr;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_core->GetCurrentProject() && std::chrono::steady_clock::now() < end)
            m_app.Update(0.016f);
        return m_core->GetCurrentProject();
    }

    // Saves the view of the project while the project list has no picture of it, and
    // draws frames until the list holds the new one; empty after 30 frames.
    Picture SaveViewAndReadThumbnail(VoxelProject& project)
    {
        VolumeLibrary& library = *m_core->GetVolumeLibrary();
        const std::string name = project.GetProjectName();
        VolumeLibrary::LibraryEntry entry = library.GetEntry(name);
        EXPECT_EQ(entry.name, name) << "the project is listed";
        entry.thumbnail.clear();
        library.PutEntry(entry, "", true);
        EXPECT_TRUE(project.SaveSettings());
        EXPECT_TRUE(m_core->GetCaptureManager()->GetIsThumbnailCapture());
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        for (int frame = 0; frame < 30; ++frame)
        {
            m_app.DrawAll();
            m_app.Update(0.016f);
            TaskManager::GetInstance().WaitUntilIdle();
            const std::string text = library.GetEntry(name).thumbnail;
            if (!text.empty())
                return DecodePng(Base64Decode(text));
        }
        ADD_FAILURE() << "no thumbnail after 30 frames";
        return {};
    }

    bool m_tools = false;
    int m_skybox = 0;
};

// The project list's picture of a project saved with its menu open shows the data
// alone: the same picture as with the menus closed, and the background around the
// data without the sky or the room.
TEST_F(ThumbnailPictureTest, ShowsTheDataWithoutTheOpenMenuOrTheSky)
{
    // Thinnest along x and long along y: seen from the side, a low band across the
    // picture with background above and below it.
    VoxelProject* project = OpenStack(glm::ivec3(4, 64, 8));
    ASSERT_NE(project, nullptr);
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    if (menus.IsEmpty())
        menus.PushEmptyState();

    menus.SetMenusOpen(false);
    const Picture alone = SaveViewAndReadThumbnail(*project);
    menus.SetMenusOpen(true);
    const Picture withMenu = SaveViewAndReadThumbnail(*project);
    ASSERT_EQ(alone.width, 135);
    ASSERT_EQ(alone.height, 135);
    ASSERT_EQ(withMenu.width, 135);
    ASSERT_EQ(withMenu.height, 135);

    int differing = 0;
    int bright = 0;
    int lit = 0;
    for (int y = 0; y < 135; ++y)
        for (int x = 0; x < 135; ++x)
        {
            const uint8_t* a = alone.At(x, y);
            const uint8_t* b = withMenu.At(x, y);
            // Two renders of the data differ by a few levels; a menu's label by far more.
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > 16)
                {
                    ++differing;
                    break;
                }
            const int level = std::max({int(b[0]), int(b[1]), int(b[2])});
            bright += level > 100 ? 1 : 0;
            // The upper third lies above the data: background only.
            if (y < 45)
                lit += level > 8 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0) << "the open menu shows in the thumbnail";
    EXPECT_GT(bright, 135) << "the data is in the thumbnail";
    EXPECT_EQ(lit, 0) << "the sky or the room shows above the data";
}
} // namespace
