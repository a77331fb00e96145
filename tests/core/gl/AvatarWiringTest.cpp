#include "core/Core.h"

#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarSeats.h"
#include "avatarmanager/AvatarTestModels.h"
#include "core/CoreAudioSceneHost.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreDroneCameraHost.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/gl/FullCoreGLTest.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using AvatarWiringTest = ZvTest::FullCoreGLTest;

constexpr int kAvatarAddresses = 26;

TEST_F(AvatarWiringTest, AVideoWaitsForTheFirstUsersModelAndVoicesSitAtTheSeats)
{
    const boost::filesystem::path file =
        TQ::FileSystem::GetAbsolutePath("avatars/abc.0.glb", TQ::Location::LocalAppData);
    boost::filesystem::create_directories(file.parent_path());
    std::ofstream(file.string(), std::ios::binary) << AvatarTest::GlbBytes(AvatarTest::AvatarModel());

    Core core(glm::ivec2(96, 96));
    AvatarManager* avatars = core.GetAvatarManager();
    ASSERT_NE(avatars, nullptr);
    CoreCaptureHost& capture = *core.GetCaptureHost();
    EXPECT_TRUE(capture.IsFirstUserAvatarReady()) << "no address for slot 0";

    std::vector<std::string> addresses(32);
    addresses[0] = "https://models.example/abc.glb";
    core.GetWorldState()->m_dynamicState.SetEntry(kAvatarAddresses, addresses);
    EXPECT_FALSE(capture.IsFirstUserAvatarReady());
    avatars->AddModel(0, "abc.0.glb");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!avatars->HasUserAvatar(0) && std::chrono::steady_clock::now() < end)
    {
        EXPECT_FALSE(capture.IsFirstUserAvatarReady());
        avatars->Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(avatars->HasUserAvatar(0));
    EXPECT_TRUE(capture.IsFirstUserAvatarReady());
    // The studio camera sees the presenter's own model only once it is loaded.
    EXPECT_FALSE(CoreDroneCameraHost(core).HasUserAvatar(-1));

    // In the ten-chair conference room a remote voice sits where its avatar sits.
    RoomManager& room = *core.GetRoom();
    room.SetTableSeating(RoomManager::Conference);
    room.SetChairCount(10);
    room.Update(0.0f);
    ASSERT_EQ(room.GetChairTransforms().size(), 10u);
    const glm::mat4 head = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 5.0f, 5.0f));
    glm::mat4 expected = head;
    ComputeSeatTransform(expected, 1, 31, &room);
    const glm::mat4 voice = CoreAudioSceneHost(core).ComputeSeatTransform(head, 1, 31);
    EXPECT_EQ(voice, expected);
    EXPECT_NEAR(voice[3].x, 1.0f, 1e-5f);
    EXPECT_NEAR(voice[3].y, 1.0f, 1e-5f);
    EXPECT_NEAR(voice[3].z, 1.1f, 1e-5f);
}
} // namespace
