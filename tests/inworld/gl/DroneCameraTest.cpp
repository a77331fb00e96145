#include "inworld/DroneCamera.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "inworld/Teleprompter.h"
#include "inworld/gl/FakeStudioHost.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "capture/CaptureReciever.h"
#include "capture/DroneCaptureReceiver.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqscene/SceneNode.h"

#include "support/GlmExpect.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::FakeStudioHost;

Raster Filled(Raster::DataType type, int width, int height, uint8_t value)
{
    Raster raster = Raster::ConstructEmpty(type, glm::ivec3(width, height, 1));
    std::memset(raster.GetData(), value, raster.GetDataSize());
    return raster;
}

class DroneCameraTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        ConfigManager::SetVec3Variable("lastDronePosition", glm::vec3(0.0f, -2.0f, 1.5f));
        ConfigManager::SetFloatVariable("mirrorSize", 1.0f);
        m_teleprompter = std::make_unique<Teleprompter>(m_host);
        m_camera = std::make_unique<DroneCamera>(m_host, m_images, *m_teleprompter);
    }

    void TearDown() override
    {
        m_camera.reset();
        m_teleprompter.reset();
        m_host.lastRaster = Raster();
        InWorldGLTest::TearDown();
    }

    std::shared_ptr<ImagePanel> Mirror() const
    {
        const auto panels = m_images.GetPanelsOfLayer(ImageRender::kCameraLayer);
        return panels.empty() ? nullptr : panels.front().second;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_config{"XDG_CONFIG_HOME", (m_dir / "config").string()};
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    FakeStudioHost m_host;
    ImageRender m_images{m_host};
    std::unique_ptr<Teleprompter> m_teleprompter;
    std::unique_ptr<DroneCamera> m_camera;
};

TEST_F(DroneCameraTest, StartsOffAtTheStoredPositionWithItsMirrorOnTheCameraLayer)
{
    EXPECT_FALSE(m_camera->GetIsDroneEnabled());
    ZvTest::ExpectNear(m_camera->GetDronePosition(), glm::vec3(0.0f, -2.0f, 1.5f));
    ASSERT_NE(Mirror(), nullptr);
    EXPECT_EQ(Mirror()->GetInteractiveObject(), nullptr);
    ASSERT_NE(m_camera->GetNode(), nullptr);
    m_camera->Update();
    EXPECT_FALSE(m_camera->GetNode()->IsVisible());
    EXPECT_FALSE(Mirror()->IsVisible());
}

TEST_F(DroneCameraTest, AZeroCaptureSizeBecomesTheDefaultForBothSizesAndTheReceiver)
{
    struct Case
    {
        TQ::ScreenBufferSizes given;
        TQ::ScreenBufferSizes expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, {870, 546, 870, 546}},
        {{640, 0, 640, 480}, {870, 546, 870, 546}},
        {{640, 360, 1280, 720}, {640, 360, 1280, 720}},
    };
    m_camera->SetDroneEnabled(true);
    auto receiver = std::dynamic_pointer_cast<DroneCaptureReceiver>(m_camera->GetCaptureReceiver());
    ASSERT_NE(receiver, nullptr);
    // Switched on before any size was reported: it films at the default at once.
    EXPECT_EQ(receiver->GetSize(), glm::ivec2(870, 546));
    for (const Case& test : cases)
    {
        m_camera->SetCaptureSize(test.given);
        m_camera->Update();
        const TQ::ScreenBufferSizes size = m_camera->GetCaptureSize();
        EXPECT_EQ(glm::ivec4(size.framebufferWidth, size.framebufferHeight, size.windowWidth, size.windowHeight),
                  glm::ivec4(test.expected.framebufferWidth, test.expected.framebufferHeight,
                             test.expected.windowWidth, test.expected.windowHeight));
        EXPECT_EQ(receiver->GetSize(), glm::ivec2(test.expected.framebufferWidth, test.expected.framebufferHeight));
    }
}

TEST_F(DroneCameraTest, AKeyFrameCaptureKeepsTheCaptureManagersReceiver)
{
    m_host.keyFrameCapture = true;
    m_camera->SetDroneEnabled(true);
    EXPECT_FALSE(m_camera->GetIsDroneEnabled());
    EXPECT_EQ(m_host.receiver, nullptr);

    m_host.keyFrameCapture = false;
    m_camera->SetDroneEnabled(true);
    ASSERT_TRUE(m_camera->GetIsDroneEnabled());
    ASSERT_NE(m_host.receiver, nullptr);
    EXPECT_EQ(m_host.receiver, m_camera->GetCaptureReceiver());

    m_host.keyFrameCapture = true;
    m_camera->SetDroneEnabled(false);
    EXPECT_FALSE(m_camera->GetIsDroneEnabled());
    EXPECT_NE(m_host.receiver, nullptr);

    m_host.keyFrameCapture = false;
    m_camera->SetDroneEnabled(true);
    m_camera->SetDroneEnabled(false);
    EXPECT_EQ(m_host.receiver, nullptr);
}

TEST_F(DroneCameraTest, SwitchingOnAtTheNextUpdateDoesNothingElseThatFrame)
{
    m_camera->SetShouldEnableDrone();
    m_camera->Update();
    EXPECT_TRUE(m_camera->GetIsDroneEnabled());
    EXPECT_EQ(m_host.fakeHead, glm::vec3(-1.0f));

    // The next frame steers the view and the level of detail to the camera.
    m_camera->Update();
    ZvTest::ExpectNear(m_host.fakeHead, m_camera->GetDronePosition());
    ZvTest::ExpectNear(m_host.camera.GetPosition(), m_camera->GetDronePosition());
    ZvTest::ExpectNear(m_host.camera.GetDirection(), glm::normalize(m_host.head - m_camera->GetDronePosition()));
    ZvTest::ExpectNear(m_camera->GetFocusPoint(), m_host.head);
    const glm::mat4 transform = m_camera->GetTransform();
    ZvTest::ExpectNear(glm::vec3(transform[2]), glm::normalize(m_host.head - m_camera->GetDronePosition()));
    EXPECT_NEAR(transform[0].z, 0.0f, 1e-6f);
    EXPECT_GT(transform[1].z, 0.0f);
    ZvTest::ExpectNear(m_camera->GetNode()->GetLocalMatrices()[0], transform);

    // Focus on the data: its origin, or the point kept without a project.
    m_camera->SetFocusPoint(glm::vec3(5.0f, 5.0f, 5.0f));
    m_camera->SetFocusMode(1);
    m_camera->Update();
    ZvTest::ExpectNear(m_camera->GetFocusPoint(), glm::vec3(5.0f, 5.0f, 5.0f));
    m_host.hasProject = true;
    m_host.dataOrigin = glm::vec3(1.0f, 1.0f, 1.0f);
    m_camera->Update();
    ZvTest::ExpectNear(m_camera->GetFocusPoint(), glm::vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(DroneCameraTest, PositionsSetWhileRecordingAreUndoneAtTheNextUpdate)
{
    m_camera->SetDroneEnabled(true);
    m_camera->Update();
    const glm::vec3 held = m_camera->GetDronePosition();
    m_host.narrationState = 1;
    m_camera->SetDronePosition(glm::vec3(3.0f, 0.0f, 1.0f));
    m_camera->Update();
    ZvTest::ExpectNear(m_camera->GetDronePosition(), held);
    ZvTest::ExpectNear(m_host.camera.GetPosition(), held);

    m_host.narrationState = 0;
    m_camera->SetDronePosition(glm::vec3(3.0f, 0.0f, 1.0f));
    m_camera->Update();
    ZvTest::ExpectNear(m_camera->GetDronePosition(), glm::vec3(3.0f, 0.0f, 1.0f));
}

TEST_F(DroneCameraTest, MovingTheCameraCarriesTheTeleprompterAlong)
{
    m_camera->SetFocusPoint(glm::vec3(0.0f, 0.0f, 2.0f));
    m_camera->SetDronePosition(glm::vec3(0.0f, -2.0f, 2.0f));

    // Along the line of sight the view does not turn: the page moves with the lens.
    m_teleprompter->SetPosition(glm::vec3(0.5f, -1.5f, 2.2f));
    m_camera->SetDronePosition(glm::vec3(0.0f, -1.0f, 2.0f));
    ZvTest::ExpectNear(m_teleprompter->GetPosition(), glm::vec3(0.5f, -0.5f, 2.2f));

    // Around the focus: same distance, same angle to the line of sight.
    const glm::vec3 focus(0.0f, 0.0f, 2.0f);
    const auto seen = [&](const glm::vec3& lens) {
        const glm::vec3 offset = m_teleprompter->GetPosition() - lens;
        return glm::vec2(glm::length(offset), glm::dot(glm::normalize(offset), glm::normalize(focus - lens)));
    };
    const glm::vec2 before = seen(m_camera->GetDronePosition());
    const glm::vec3 moved(1.0f, 0.5f, 1.0f);
    m_camera->SetDronePosition(moved);
    ZvTest::ExpectNear(seen(moved), before, 1e-4f);

    // A page at the lens stays at the lens, and a vertical view counts as no turn.
    m_teleprompter->SetPosition(moved);
    m_camera->SetDronePosition(glm::vec3(0.0f, 0.0f, 0.5f));
    ZvTest::ExpectNear(m_teleprompter->GetPosition(), glm::vec3(0.0f, 0.0f, 0.5f));
    m_teleprompter->SetPosition(glm::vec3(0.2f, 0.0f, 0.5f));
    m_camera->SetDronePosition(glm::vec3(0.0f, -1.0f, 2.0f));
    const glm::vec3 page = m_teleprompter->GetPosition();
    EXPECT_TRUE(std::isfinite(page.x) && std::isfinite(page.y) && std::isfinite(page.z));
    EXPECT_NEAR(glm::length(page - glm::vec3(0.0f, -1.0f, 2.0f)), 0.2f, 1e-5f);

    // A position that is not finite is refused.
    m_camera->SetDronePosition(glm::vec3(NAN, 0.0f, 0.0f));
    ZvTest::ExpectNear(m_camera->GetDronePosition(), glm::vec3(0.0f, -1.0f, 2.0f));
}

TEST_F(DroneCameraTest, ModelAndMirrorVanishNearTheHead)
{
    m_camera->SetDroneEnabled(true);
    struct Step
    {
        glm::vec3 head;
        bool shown;
    };
    const glm::vec3 lens = m_camera->GetDronePosition();
    for (const Step& step : {Step{lens + glm::vec3(0.0f, 0.0f, 0.3f), false}, Step{lens + glm::vec3(0.0f, 0.5f, 0.0f), true},
                             Step{lens + glm::vec3(0.39f, 0.0f, 0.0f), false}})
    {
        m_host.head = step.head;
        m_camera->Update();
        m_camera->Update();
        EXPECT_EQ(m_camera->GetIsNearHead(), !step.shown);
        EXPECT_EQ(m_camera->GetNode()->IsVisible(), step.shown);
        EXPECT_EQ(Mirror()->IsVisible(), step.shown);
    }
}

TEST_F(DroneCameraTest, TheMirrorShowsTheLastFrameAndKeepsItForFramesItCannotShow)
{
    m_camera->SetDroneEnabled(true);
    m_host.lastRaster = Filled(Raster::RGB8, 4, 2, 200);
    m_camera->Update();
    // The placement reads the height the panel had in the frame before.
    m_camera->Update();
    const std::shared_ptr<TQ::Texture> picture = Mirror()->GetTexture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Mirror()->GetSize(), glm::vec2(4.0f, 2.0f));

    // Below the lens, facing along the camera's axis.
    const glm::mat4 transform = m_camera->GetTransform();
    const glm::vec3 expected = m_camera->GetDronePosition() - 0.075f * glm::vec3(transform[1]) +
                               (0.01f - Mirror()->GetHeightVector().z) * glm::vec3(transform[2]);
    ZvTest::ExpectNear(Mirror()->GetPosition(), expected);

    for (Raster unusable : {Raster(), Filled(Raster::R16, 4, 2, 7), Filled(Raster::RGB8, 1, 1, 0)})
    {
        if (unusable.GetDataType() == Raster::RGB8)
            unusable.SetDataType(Raster::RGBAF); // bytes too few for its size and type
        m_host.lastRaster = unusable;
        m_camera->Update();
        EXPECT_EQ(Mirror()->GetTexture(), picture);
        EXPECT_EQ(Mirror()->GetSize(), glm::vec2(4.0f, 2.0f));
    }
}

TEST_F(DroneCameraTest, AOneChannelFrameOfOddWidthShowsAsGrey)
{
    m_camera->SetDroneEnabled(true);
    Raster grey = Raster::ConstructEmpty(Raster::R8, glm::ivec3(7, 3, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            grey.GetScanLinePtr(y, 0, true)[x] = uint8_t(10 * y + x + 1);
    m_host.lastRaster = grey;
    m_camera->Update();

    const std::shared_ptr<TQ::Texture>& texture = Mirror()->GetTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetWidth(), 7u);
    ASSERT_EQ(texture->GetHeight(), 3u);
    const std::vector<uint8_t> pixels = TexturePixels(*texture);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
        {
            const uint8_t value = uint8_t(10 * y + x + 1);
            const uint32_t grey3 = PixelAt(pixels, 7, x, y) & 0xFFFFFFu;
            EXPECT_EQ(grey3, uint32_t(value) | uint32_t(value) << 8 | uint32_t(value) << 16) << x << "," << y;
        }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(DroneCameraTest, ThePresentersFaceTakesTheAccentColourOrTheAvatarMesh)
{
    m_camera->SetDroneEnabled(true);
    m_camera->Update();
    EXPECT_EQ(m_host.facesDrawn, 1);
    EXPECT_FLOAT_EQ(m_host.faceMouth, 0.5f);
    EXPECT_FALSE(m_camera->GetShouldDrawAvatarMesh());

    // Recording: the avatar's colour from the configuration.
    ConfigManager::SetIntVariable("avatarColorARGB", int(0xFF123456u));
    m_host.narrationState = 1;
    m_camera->Update();
    EXPECT_EQ(m_host.faceColour, glm::ivec3(0x12, 0x34, 0x56));

    m_host.hasAvatar = true;
    m_camera->Update();
    EXPECT_EQ(m_host.facesDrawn, 2);
    EXPECT_TRUE(m_camera->GetShouldDrawAvatarMesh());
    EXPECT_FLOAT_EQ(m_camera->GetAvatarMouthOpen(), 0.5f);
}

TEST_F(DroneCameraTest, DestructionStoresThePosition)
{
    m_camera->SetDronePosition(glm::vec3(1.0f, 2.0f, 3.0f));
    m_camera.reset();
    ZvTest::ExpectNear(ConfigManager::GetVec3Variable("lastDronePosition"), glm::vec3(1.0f, 2.0f, 3.0f));
}
} // namespace
