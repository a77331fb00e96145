#include "tqframework/splashscreen/SplashScreen.h"

#include "platform/splashwindow/SplashWindow.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
void WritePicture(const boost::filesystem::path& path)
{
    std::vector<uint8_t> pixels(4 * 16 * 8, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 16;
    image.height = 8;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(SplashScreen, WithoutThePictureNothingShowsAndWithItShowAndHideLogOnce)
{
    ZvTest::LogCapture log;
    {
        SplashScreen missing;
        EXPECT_FALSE(missing.IsLoaded());
        missing.Show();
        missing.Hide();
    }
    EXPECT_FALSE(log.Contains("SplashScreen")) << log.Text();

    ZvTest::TempDir resources;
    WritePicture(resources / "SplashScreen.png");
    TQ::FileSystem::AddResourcesSearchPath(resources.Path().string() + "/");

    SplashScreen splash;
    ASSERT_TRUE(splash.IsLoaded());
    splash.Hide();
    EXPECT_TRUE(splash.IsHidden());
    EXPECT_FALSE(log.Contains("Hide SplashScreen")) << "Hide before Show does nothing";

    splash.Show();
    EXPECT_FALSE(splash.IsHidden());
    splash.Show();
    splash.Hide();
    splash.Hide();
    splash.Show();
    EXPECT_EQ(Count(log.Text(), "Show SplashScreen"), 1u) << log.Text();
    EXPECT_EQ(Count(log.Text(), "Hide SplashScreen"), 1u) << log.Text();
}

TEST(SplashWindow, ThePictureIsCentredInTheWorkArea)
{
    int left = 0;
    int top = 0;
    // A task bar of 40 pixels at the bottom of a 1920 x 1080 screen.
    TQ::Platform::SplashWindow::Centre(0, 0, 1920, 1040, 600, 301, left, top);
    EXPECT_EQ(left, 660);
    EXPECT_EQ(top, 369);
    // A task bar on the left of a second monitor.
    TQ::Platform::SplashWindow::Centre(1960, 0, 1880, 1080, 600, 300, left, top);
    EXPECT_EQ(left, 2600);
    EXPECT_EQ(top, 390);
}
