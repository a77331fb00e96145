// A narration's video waits for the narrator's avatar model; a model that cannot be
// fetched does not hold the video up for ever: it goes on with the face drawn instead.

#include "avatarmanager/AvatarManager.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/CoreCaptureHost.h"
#include "narration/RecordedStreamBuilder.h"
#include "narration/player/NarrationPlayer.h"
#include "startup/IStateProcessor.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/http/LoopbackHttpServer.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

constexpr int kAvatarAddresses = 26;

class NarratorAvatarVideoTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_videos.emplace("XDG_VIDEOS_DIR", (m_environment.Dir() / "Videos").string());
        // Small and short: 96 x 54 at 10 frames a second.
        ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
        ConfigManager::SetIntVariable("videoCaptureResolution", 54);
        ConfigManager::SetIntVariable("captureFrameRate", 10);
        ConfigManager::SetFloatVariable("captureBitRateMbps", 1.0f);
        // The avatar service answers every model address with 404.
        m_models.HandleOthers([](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.status = 404;
            reply.body = "no such model";
            return reply;
        });
    }
    void TearDown() override
    {
        WindowedApplicationTest::TearDown();
        m_videos.reset();
    }

    // Two seconds of a narration whose narrator (slot 0) wears the avatar at the
    // address; the recorded head and viewer place the viewer.
    NarrationTest::Stream Narration(const std::string& avatar) const
    {
        const glm::vec3 eye(0.0f, -3.0f, 1.5f);
        NarrationTest::Stream stream;
        for (int i = 0; i <= 2; ++i)
        {
            NarrationTest::Records records;
            records.Skybox(i % 3)
                .Head(glm::translate(glm::mat4(1.0f), eye))
                .Vec3(IStateProcessor::NarrationViewerPosition, eye)
                .Vec3(IStateProcessor::NarrationViewerLookDirection, glm::vec3(0.0f, 1.0f, 0.0f));
            records.U32(IStateProcessor::UserAvatarURLs).I32(0).I32(int32_t(avatar.size())).Bytes(avatar);
            stream.Entry(double(i), records);
        }
        return stream;
    }

    std::vector<fs::path> Videos() const
    {
        std::vector<fs::path> videos;
        boost::system::error_code error;
        for (fs::recursive_directory_iterator it(m_environment.Dir() / "Videos", error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".mp4")
                videos.push_back(it->path());
        return videos;
    }

    ZvTest::LoopbackHttpServer m_models;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_videos;
};
} // namespace

TEST_F(NarratorAvatarVideoTest, AVideoWhoseNarratorsAvatarCannotBeFetchedGoesOnWithTheFaceAndEnds)
{
    ZvTest::LogCapture quiet;
    NarrationPlayer* player = m_core->GetNarrationPlayer();
    CaptureManager* capture = m_core->GetCaptureManager();
    AvatarManager* avatars = m_core->GetAvatarManager();
    ASSERT_TRUE(player && capture && avatars);
    const std::string avatar = m_models.Url("/models/narrator.glb");
    ASSERT_TRUE(player->PlayPresentation("Tour", Narration(avatar).Handle()));
    player->RecordVideo();
    ASSERT_TRUE(capture->HasCaptureReceiver());

    // The application's frames, until the video is closed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int frames = 0;
    bool waited = false;
    while (capture->HasCaptureReceiver() && std::chrono::steady_clock::now() < end)
    {
        m_app.Update(0.1f);
        m_app.DrawAll();
        ++frames;
        std::vector<std::string> addresses;
        m_core->GetWorldState()->m_dynamicState.GetEntry(kAvatarAddresses, addresses);
        // While the model is on its way, the capture waits for it.
        if (!addresses.empty() && addresses[0] == avatar && !avatars->HasUserAvatarFailed(0))
        {
            EXPECT_FALSE(m_core->GetCaptureHost()->IsFirstUserAvatarReady());
            waited = true;
        }
    }
    EXPECT_FALSE(capture->HasCaptureReceiver()) << "after " << frames << " frames";
    EXPECT_TRUE(waited);
    EXPECT_TRUE(avatars->HasUserAvatarFailed(0));
    EXPECT_FALSE(avatars->HasUserAvatar(0));
    // The address was asked for, once: the next try waits far longer than the video ran.
    ASSERT_EQ(m_models.Received().size(), 1u);
    EXPECT_EQ(m_models.Received()[0].target.rfind("/models/narrator.glb?", 0), 0u);
    // The video holds the narration's two seconds.
    const std::vector<fs::path> videos = Videos();
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_GT(fs::file_size(videos[0]), 0u);
}
