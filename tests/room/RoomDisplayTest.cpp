#include "RoomTestSupport.h"

#include "configsettings/ConfigManager.h"
#include "room/RoomManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include "support/ResourceLists.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The room on a GL context with the engine's assets and a text engine that has the
// style "Regular".
class RoomDisplayTest : public ZvTest::GLTest
{
protected:
    static void SetUpTestSuite()
    {
        ZvTest::EnsureResourcesSearchPath(ZV_ASSETS_DIR);
        ShaderCache::GetInstance().SetFolder("shaders/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
    }

    void SetUp() override
    {
        GLTest::SetUp();
        TextEngine& text = TextEngine::GetInstance();
        if (!text.IsInitialised())
        {
            TypefaceDesc sans;
            sans.paths[0] = std::string(ZV_FONT_DIR) + "/DejaVuSans.ttf";
            sans.paths[1] = std::string(ZV_FONT_DIR) + "/DejaVuSans-Bold.ttf";
            text.InitFreeType({sans});
            text.AddFontStyle("Regular", 20, 0, 0);
        }
        text.SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        ConfigManager::SetIntVariable("skyboxID", 0);
        ConfigManager::SetBoolVariable("useAutoRoomBrightness", true);
        m_factory = std::make_unique<MaterialFactory>();
        m_host.factory = m_factory.get();
        m_room.Init(m_host);
    }

    // The TV picture's pixels (RGBA, bottom row first) and its size.
    std::vector<uint8_t> TVPixels(glm::ivec2& size)
    {
        FBO& tv = m_room.GetTVFrameBuffer();
        size = tv.GetSize();
        tv.BindRead();
        std::vector<uint8_t> pixels = ReadPixels(0, 0, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    // The rows of the TV picture holding any bright pixel, bottom row first, gathered
    // into bands of consecutive rows.
    std::vector<std::pair<int, int>> BrightBands()
    {
        glm::ivec2 size;
        const std::vector<uint8_t> pixels = TVPixels(size);
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; y < size.y; ++y)
        {
            bool bright = false;
            for (int x = 0; x < size.x && !bright; ++x)
                bright = pixels[size_t(4 * (y * size.x + x))] > 128;
            if (!bright)
                continue;
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.emplace_back(y, y);
        }
        return bands;
    }

    ZvTest::ScriptedMessageBoxes m_boxes;
    ZvTest::FakeRoomHost m_host;
    std::unique_ptr<MaterialFactory> m_factory;
    RoomManager m_room;
};

TEST_F(RoomDisplayTest, GreyPictureIsShownAsRgbAtItsOwnSize)
{
    // Three pixels a row: the raster pads its rows, the TV must not.
    Raster picture = Raster::ConstructEmpty(Raster::R8, glm::ivec3(3, 2, 1));
    const uint8_t values[2][3] = {{10, 60, 110}, {160, 210, 250}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.GetScanLinePtr(y, 0, true)[x] = values[y][x];

    m_room.DisplayRaster(picture, true);
    EXPECT_EQ(m_room.GetDisplayState(), 1);
    glm::ivec2 size;
    const std::vector<uint8_t> pixels = TVPixels(size);
    ASSERT_EQ(size, glm::ivec2(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pixels[size_t(4 * (y * 3 + x) + c)], values[y][x]) << x << "," << y << " channel " << c;
    // The TV's texture is the picture, fully lit.
    SceneNode* tv = m_room.GetNode()->FindChild("TV");
    EXPECT_EQ(tv->GetProxies().front().GetMaterialInstance()->GetTextures().front(),
              m_room.GetTVFrameBuffer().GetTexture());
    EXPECT_TRUE(tv->GetProxies().front().IsFullyLit());

    // A picture stays while the display state is 1; state 0 returns to the text.
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetTVFrameBuffer().GetSize(), glm::ivec2(3, 2));
    m_room.SetDisplayState(0);
    EXPECT_FALSE(tv->GetProxies().front().IsFullyLit());
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetTVFrameBuffer().GetSize(), glm::ivec2(RoomManager::kTVWidth, RoomManager::kTVHeight));
}

TEST_F(RoomDisplayTest, PushedLinesShowOneUnderTheOtherForOneFrame)
{
    m_room.PushTextline("First line %d", 1);
    m_room.PushTextline("%s", "Second line");
    EXPECT_EQ(m_room.GetTextLines(), "\nFirst line 1\nSecond line");
    m_room.Update(0.0f);
    EXPECT_TRUE(m_room.GetTextLines().empty());
    const std::vector<std::pair<int, int>> bands = BrightBands();
    ASSERT_EQ(bands.size(), 2u);
    // Bottom row first: the second line is the lower band.
    EXPECT_LT(bands[0].second, bands[1].first);

    m_room.Update(0.0f);
    EXPECT_TRUE(BrightBands().empty());
}

TEST_F(RoomDisplayTest, LongLinesAreCutAndPicturesOfOtherTypesRefused)
{
    const std::string longText(3000, 'x');
    m_room.PushTextline("%s", longText.c_str());
    EXPECT_EQ(m_room.GetTextLines().size(), 1024u);

    Raster wide = Raster::ConstructEmpty(Raster::R16, glm::ivec3(5, 5, 1));
    m_room.DisplayRaster(wide, true);
    EXPECT_EQ(m_room.GetTVFrameBuffer().GetSize(), glm::ivec2(RoomManager::kTVWidth, RoomManager::kTVHeight));
    EXPECT_EQ(m_room.GetDisplayState(), 0);
    m_room.SetDisplayState(1);
    m_room.DisplaySlideRaster();
    EXPECT_EQ(m_room.GetTVFrameBuffer().GetSize(), glm::ivec2(RoomManager::kTVWidth, RoomManager::kTVHeight));
}

// The chairs are one instanced draw per chair mesh, laid out by the table mode.
TEST_F(RoomDisplayTest, ChairsAreDrawnInstancedAtTheirLayout)
{
    FBO target;
    ASSERT_EQ(target.Init(kWindowSize, kWindowSize, true, false, true, false), 0);
    TQ::Camera camera;
    camera.SetNearFar(0.1f, 50.0f);
    camera.SetPerspective(60.0f, 1.0f);
    camera.SetPosition(glm::vec3(0.0f, -0.01f, 6.0f));
    camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.LookAt(glm::vec3(0.0f));
    camera.SetFrustum();
    camera.UpdateMatrices();
    m_host.camera = &camera;

    m_room.SetTableSeating(RoomManager::Interview);
    m_room.Update(0.0f);
    RenderQueue queue;
    const auto greenPixels = [&](bool highlight) -> std::pair<int, int> {
        target.Bind();
        glViewport(0, 0, kWindowSize, kWindowSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        m_room.SetHighlightedChair(false, glm::mat4(1.0f));
        if (highlight)
            m_room.SetHighlightedChair(true, m_room.GetChairTransforms().front());
        m_room.RenderNodes(&queue);
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
        target.Unbind();
        int green = 0;
        int drawn = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            drawn += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
            green += pixels[i] < 30 && pixels[i + 1] > 100 && pixels[i + 2] < 30 ? 1 : 0;
        }
        return std::make_pair(drawn, green);
    };
    const auto plain = greenPixels(false);
    EXPECT_GT(plain.first, 0);
    EXPECT_EQ(plain.second, 0);
    // The pointed-at chair glows in the GUI's teleport green over the plain chairs.
    const auto highlighted = greenPixels(true);
    EXPECT_GT(highlighted.second, 0);
    EXPECT_GE(highlighted.first, plain.first);
    EXPECT_TRUE(m_boxes.Shown().empty());
}
} // namespace
