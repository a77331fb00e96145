#include "DrawProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "inworld/HUD.h"
#include "support/LogCapture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>

#include <cstdint>

namespace
{
using OffscreenRenderTest = ZvTest::DrawProjectFixture;

// Red byte of pixel (x, y) of an RGB8 or RGBA8 picture.
int Red(const Raster& picture, int x, int y)
{
    return picture.GetScanLinePtr(y, 0, true)[size_t(x) * picture.GetBytesPerVoxel()];
}

TEST_F(OffscreenRenderTest, TheProjectFillsItsProjectedBoxOnAnEmptyBackground)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case
    {
        bool msaa;
        bool alpha;
    };
    // The window's size is never set here: the multisampled target must still be
    // resolved whole. It goes first, while the plain target holds no earlier picture.
    for (const Case& c : {Case{true, false}, Case{false, false}, Case{false, true}})
    {
        ConfigManager::SetBoolVariable("useMSAA", c.msaa);
        const Raster picture = m_app.OffScreenRender(glm::ivec2(64, 48), c.alpha, 45.0f);
        ASSERT_TRUE(picture.Valid()) << c.msaa;
        EXPECT_EQ(picture.GetSize(), glm::ivec3(64, 48, 1));
        EXPECT_EQ(picture.GetDataType(), c.alpha ? Raster::RGBA8 : Raster::RGB8);
        EXPECT_GT(Red(picture, 32, 24), 20) << "msaa " << c.msaa;
        for (const glm::ivec2 corner : {glm::ivec2(1, 1), glm::ivec2(62, 46), glm::ivec2(1, 46), glm::ivec2(62, 1)})
            EXPECT_EQ(Red(picture, corner.x, corner.y), 0) << "msaa " << c.msaa << " " << corner.x << "," << corner.y;
        EXPECT_EQ(m_app.GetVRViewportSize().framebufferWidth, 64);
        EXPECT_EQ(m_app.GetVRViewportSize().windowHeight, 48);
    }
    ConfigManager::SetBoolVariable("useMSAA", false);
}

TEST_F(OffscreenRenderTest, StereoPanoramasLookForwardAtTheProjectFromBothEyes)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* mode;
        int width;
        int side;     // of the result
        int eyeRows;  // of one eye's panorama
    };
    for (const Case& c : {Case{"Stereo for PC", 64, 64, 32}, Case{"Stereo for Phone", 32, 32, 16}})
    {
        ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
        PlaceCamera(glm::vec3(0.0f, -4.0f, 0.0f));
        // The height asked for plays no part.
        const Raster picture = m_app.OffScreenRenderStereoVR(glm::ivec2(c.width, 7), true);
        ASSERT_TRUE(picture.Valid()) << c.mode;
        EXPECT_EQ(picture.GetSize(), glm::ivec3(c.side, c.side, 1));
        EXPECT_EQ(picture.GetDataType(), Raster::RGB8);
        // Forward (the project) is the middle column at the horizon of each eye;
        // the far left column looks sideways or behind, at nothing.
        for (const int eyeTop : {0, c.eyeRows})
        {
            EXPECT_GT(Red(picture, c.side / 2, eyeTop + c.eyeRows / 2), 20) << c.mode << " eye at " << eyeTop;
            EXPECT_EQ(Red(picture, 0, eyeTop + c.eyeRows / 2), 0) << c.mode << " eye at " << eyeTop;
        }
        const TQ::Camera* camera = m_app.GetCore()->GetCamera();
        EXPECT_EQ(camera->GetPosition(), glm::vec3(0.0f, 1.0f, 2.0f));
        EXPECT_NEAR(camera->GetDirection().y, 1.0f, 1e-6f);
    }
    ConfigManager::SetStringVariable("videoCaptureMode", "Mono");
}

// Whether row y of a picture of that height lies in its top or bottom eighth, where
// the test project, in the middle, never reaches.
bool InEdgeRows(int y, int height)
{
    return y < height / 8 || y >= height - height / 8;
}

// Pixels of the left third of the picture, in its edge rows, in which two pictures of
// one size differ.
int CornerDifferences(const Raster& a, const Raster& b)
{
    int count = 0;
    const glm::ivec3 size = a.GetSize();
    for (int y = 0; y < size.y; ++y)
    {
        if (!InEdgeRows(y, size.y))
            continue;
        for (int x = 0; x < size.x / 3; ++x)
        {
            const uint8_t* p = a.GetScanLinePtr(y, 0, true) + size_t(x) * a.GetBytesPerVoxel();
            const uint8_t* q = b.GetScanLinePtr(y, 0, true) + size_t(x) * b.GetBytesPerVoxel();
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                ++count;
        }
    }
    return count;
}

// The edge rows of the picture's left third in which two pictures differ, leaving
// out the rows of a bar (rows in which a fifth of the corner's width differs): the
// height of what stands beside a bar.
int RowsBesideABar(const Raster& a, const Raster& b)
{
    int rows = 0;
    const glm::ivec3 size = a.GetSize();
    for (int y = 0; y < size.y; ++y)
    {
        if (!InEdgeRows(y, size.y))
            continue;
        int differing = 0;
        for (int x = 0; x < size.x / 3; ++x)
        {
            const uint8_t* p = a.GetScanLinePtr(y, 0, true) + size_t(x) * a.GetBytesPerVoxel();
            const uint8_t* q = b.GetScanLinePtr(y, 0, true) + size_t(x) * b.GetBytesPerVoxel();
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                ++differing;
        }
        if (differing > 0 && differing < size.x / 15)
            ++rows;
    }
    return rows;
}

// The typefaces that the packed assets hold beside "fonts/fonts.xml", as resources
// from the test's folder (the fixture's assets are the source folder, which has only
// the description), and the text shader that the application gives the text engine.
// Before Core is built, which reads the typefaces.
void ProvideText(const boost::filesystem::path& folder)
{
    const boost::filesystem::path fonts = folder / "typefaces" / "fonts";
    boost::filesystem::create_directories(fonts);
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"})
        boost::filesystem::copy_file(boost::filesystem::path(ZV_FONT_DIR) / face, fonts / face);
    TQ::FileSystem::AddResourcesSearchPath((folder / "typefaces").string());
    TextEngine::GetInstance().SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
}

// The bar and its label lie in the lower-left corner, away from the project: the
// label as tall as a reader needs (its billboard once took less than a pixel), and
// neither of them in the next picture (they once stayed queued for it).
TEST_F(OffscreenRenderTest, PicturesShowTheScaleBarWithItsLabelWhenItIsOn)
{
    ProvideText(m_dir.Path());
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ConfigManager::SetBoolVariable("useMSAA", false);
    const glm::ivec2 size(640, 480);

    ConfigManager::SetBoolVariable("renderScaleBar", false);
    const Raster plain = m_app.OffScreenRender(size, false, 60.0f);
    ConfigManager::SetBoolVariable("renderScaleBar", true);
    const Raster withBar = m_app.OffScreenRender(size, false, 60.0f);
    ConfigManager::SetBoolVariable("renderScaleBar", false);
    const Raster after = m_app.OffScreenRender(size, false, 60.0f);
    ASSERT_TRUE(plain.Valid());
    ASSERT_TRUE(withBar.Valid());
    ASSERT_TRUE(after.Valid());

    EXPECT_GT(CornerDifferences(plain, withBar), 40) << "the bar";
    EXPECT_GE(RowsBesideABar(plain, withBar), 7) << "the label's rows";
    EXPECT_EQ(CornerDifferences(plain, after), 0) << "a bar left in the next picture";
    const HUD* hud = m_app.GetCore()->GetHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->GetScaleBarText().empty());
    EXPECT_TRUE(hud->GetScaleBarTexture());
    ConfigManager::SetBoolVariable("renderScaleBar", true);
}

TEST_F(OffscreenRenderTest, AStereoRenderWithoutFacesIsEmpty)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ZvTest::LogCapture log;
    for (const char* mode : {"Stereo for PC", "Stereo for Phone"})
    {
        ConfigManager::SetStringVariable("videoCaptureMode", mode);
        const int width = std::string(mode) == "Stereo for PC" ? 3 : 1;
        EXPECT_FALSE(m_app.OffScreenRenderStereoVR(glm::ivec2(width, 512), false).Valid()) << mode;
    }
    ConfigManager::SetStringVariable("videoCaptureMode", "Mono");
    EXPECT_TRUE(log.Contains("Stereo render of width 3 skipped")) << log.Text();
}
} // namespace
