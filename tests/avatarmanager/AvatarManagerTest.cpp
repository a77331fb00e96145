#include "AvatarTestModels.h"

#include "avatarmanager/AvatarGpu.h"
#include "avatarmanager/AvatarHost.h"
#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarModelFile.h"
#include "avatarmanager/AvatarModelKey.h"
#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
constexpr auto kAvatarPatience = std::chrono::seconds(20);
constexpr int kAvatarUrls = 26;

// The session as the avatar manager sees it, over a live world state.
class FakeAvatarHost : public IAvatarHost
{
public:
    int GetUserId() const override { return ownId; }
    uint32_t GetClientSlots() const override { return slots; }
    int GetNarrationState() const override { return narrationState; }
    const StateSync::WorldState* GetWorldState() const override { return &state; }

    int ownId = 1;
    uint32_t slots = 0;
    int narrationState = 0;
    StateSync::WorldState state;
};

class AvatarManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetIntVariable("avatarMaxDownloadBytes", 0);
        ConfigManager::SetStringVariable("avatarGlbURL", "");
        ConfigManager::SetIntVariable("avatarGlbVersion", 0);
        m_server.HandleOthers([this](const HttpExchange& exchange) {
            const std::string path = exchange.target.substr(0, exchange.target.find('?'));
            const auto found = m_files.find(path);
            HttpReply reply;
            if (found == m_files.end())
            {
                reply.status = 404;
                reply.body = "missing";
                return reply;
            }
            reply.body = found->second;
            reply.contentType = "model/gltf-binary";
            return reply;
        });
    }

    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    // Publishes a user's model address and version in the shared state.
    void Publish(int slot, const std::string& address, uint8_t version)
    {
        std::vector<std::string> urls;
        m_host.state.m_dynamicState.GetEntry(kAvatarUrls, urls);
        urls.resize(32);
        urls[size_t(slot)] = address;
        m_host.state.m_dynamicState.SetEntry(kAvatarUrls, urls);
        m_host.state.GetGlobalBytes()[offsetof(StateSync::GlobalState, userAvatarVersions) + size_t(slot)] =
            static_cast<char>(version);
        if (slot > 0)
            m_host.slots |= 1u << slot;
    }

    // Runs frames in which the shared state changed until the condition holds.
    bool RunUntil(AvatarManager& avatars, const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + kAvatarPatience;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            m_host.state.m_hasChanged = true;
            avatars.Update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Lets running work finish and its completions run, without a scan.
    void Settle(AvatarManager& avatars)
    {
        for (int i = 0; i < 40; ++i)
        {
            m_host.state.m_hasChanged = false;
            avatars.Update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const HttpExchange& exchange : m_server.Received())
            targets.push_back(exchange.target);
        return targets;
    }

    static bool IsCached(const std::string& name)
    {
        return boost::filesystem::is_regular_file(
            TQ::FileSystem::GetAbsolutePath(boost::filesystem::path("avatars") / name, TQ::Location::LocalAppData));
    }

    static void WriteCached(const std::string& name, const std::string& bytes)
    {
        const boost::filesystem::path path =
            TQ::FileSystem::GetAbsolutePath(boost::filesystem::path("avatars") / name, TQ::Location::LocalAppData);
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary) << bytes;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_home{"HOME", m_dir.Path().string()};
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_config{"XDG_CONFIG_HOME", (m_dir / "config").string()};
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    ZvTest::ScriptedMessageBoxes m_boxes;
    ZvTest::LoopbackHttpServer m_server;
    std::map<std::string, std::string> m_files{{"/models/abc.glb", AvatarTest::GlbBytes(AvatarTest::AvatarModel())}};
    FakeAvatarHost m_host;
};

TEST(AvatarModelKeyTest, KeysStayOneFileNameInsideTheCache)
{
    struct Case
    {
        std::string address;
        unsigned version;
        std::string key;
    };
    const Case cases[] = {
        {"https://models.example/abc.glb", 3, "abc.3.glb"},
        {"https://models.example/abc", 3, "abc3.glb"},
        {"https://models.example/v1.2/abc", 0, "abc0.glb"},
        {"https://models.example/abc.glb?x=1", 7, "abc.7.glb"},
        {"..\\..\\evil.glb", 1, "evil.1.glb"},
        {"https://models.example/../..", 2, "..2.glb"},
        {"https://models.example/", 255, "255.glb"},
        {"plain", 4, "plain4.glb"},
    };
    for (const Case& c : cases)
    {
        const std::string key = AvatarModelKey(c.address, c.version);
        EXPECT_EQ(key, c.key) << c.address;
        EXPECT_EQ(key.find_first_of("/\\"), std::string::npos) << c.address;
    }
    EXPECT_TRUE(IsFetchableAvatarAddress("https://models.example/abc.glb"));
    EXPECT_TRUE(IsFetchableAvatarAddress("HTTP://127.0.0.1:8080/abc.glb"));
    for (const char* refused : {"file:///etc/passwd", "ftp://models.example/abc.glb", "abc.glb", "https://", ""})
        EXPECT_FALSE(IsFetchableAvatarAddress(refused)) << refused;
}

TEST_F(AvatarManagerTest, UsersWithOneAddressShareOneDownloadAndOneModel)
{
    AvatarManager avatars(m_host, nullptr);
    const std::string address = m_server.Url("/models/abc.glb");
    Publish(2, address, 3);
    Publish(3, address, 3);
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(2) && avatars.HasUserAvatar(3); }));

    const std::vector<std::string> targets = Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "/models/abc.glb?useHands=false&morphTargets=mouthOpen,mouthSmile,eyesClosed,"
                          "mouthShrugLower,browInnerUp,browOuterUpLeft,browOuterUpRight");
    EXPECT_TRUE(IsCached("abc.3.glb"));
    EXPECT_EQ(avatars.GetUserModelName(2), "abc.3.glb");
    EXPECT_EQ(avatars.GetUserModelName(3), "abc.3.glb");
    EXPECT_FALSE(avatars.HasUserAvatar(1));

    // A new version of the same address is a new file; the old one stays.
    Publish(2, address, 4);
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.GetUserModelName(2) == "abc.4.glb"; }));
    EXPECT_EQ(Targets().size(), 2u);
    EXPECT_TRUE(IsCached("abc.3.glb"));
    EXPECT_TRUE(IsCached("abc.4.glb"));
    EXPECT_EQ(avatars.GetUserModelName(3), "abc.3.glb");

    // A fourth user of a cached, loaded model gets it without a download or a load.
    Publish(4, address, 3);
    m_host.state.m_hasChanged = true;
    avatars.Update(0.0f);
    EXPECT_EQ(avatars.GetUserModelName(4), "abc.3.glb");
    EXPECT_EQ(avatars.GetLoadingSlots(), 0u);
    EXPECT_EQ(Targets().size(), 2u);
}

TEST_F(AvatarManagerTest, ScanRunsOnlyInSessionFramesInWhichTheStateChanged)
{
    AvatarManager avatars(m_host, nullptr);
    const std::string missing = m_server.Url("/models/late.glb");
    Publish(2, missing, 0);

    // A failed download is tried again only in a later frame in which the state changed.
    ASSERT_TRUE(RunUntil(avatars, [&] { return Targets().size() == 1; }));
    Settle(avatars);
    EXPECT_EQ(avatars.GetDownloadingSlots(), 0u);
    EXPECT_EQ(Targets().size(), 1u);
    m_files["/models/late.glb"] = m_files["/models/abc.glb"];
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(2); }));
    EXPECT_EQ(Targets().size(), 2u);

    // Outside a session nothing is scanned, even when addresses change.
    m_host.ownId = 0;
    Publish(3, m_server.Url("/models/abc.glb"), 9);
    for (int i = 0; i < 5; ++i)
    {
        m_host.state.m_hasChanged = true;
        avatars.Update(0.01f);
    }
    Settle(avatars);
    EXPECT_EQ(Targets().size(), 2u);
    EXPECT_FALSE(avatars.HasUserAvatar(3));

    // A narration that plays shows the narrator's model on slot 0, which needs no
    // occupied bit and is forgotten when its address goes.
    m_host.narrationState = 2;
    m_host.slots = 0;
    Publish(0, m_server.Url("/models/abc.glb"), 3);
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(0); }));
    EXPECT_FALSE(avatars.HasUserAvatar(3));
    Publish(0, "", 0);
    m_host.state.m_hasChanged = true;
    avatars.Update(0.0f);
    EXPECT_FALSE(avatars.HasUserAvatar(0));
}

TEST_F(AvatarManagerTest, OnlyWebAddressesAreFetchedAndLargeAnswersAreRefused)
{
    AvatarManager avatars(m_host, nullptr);
    Publish(2, "file:///etc/passwd", 0);
    Publish(3, m_server.Url("/models/abc.glb"), 1);
    ConfigManager::SetIntVariable("avatarMaxDownloadBytes", 512);
    ASSERT_TRUE(RunUntil(avatars, [&] { return Targets().size() == 1; }));
    Settle(avatars);
    EXPECT_FALSE(IsCached("passwd0.glb"));
    EXPECT_FALSE(IsCached("abc.1.glb"));
    EXPECT_FALSE(avatars.HasUserAvatar(2));
    EXPECT_FALSE(avatars.HasUserAvatar(3));

    // A file in the cache beyond the limit is not parsed either.
    WriteCached("abc.1.glb", m_files["/models/abc.glb"]);
    ZvTest::LogCapture log;
    ASSERT_TRUE(RunUntil(avatars, [&] { return log.Contains("Failed to load the avatar."); }));
    EXPECT_FALSE(avatars.HasUserAvatar(3));
}

TEST_F(AvatarManagerTest, HostileModelsAreRefusedAndTheSlotKeepsItsFace)
{
    tinygltf::Model pastCount = AvatarTest::AvatarModel();
    // The sparse index names vertex 9 of four.
    const int sparseIndices = pastCount.accessors.back().sparse.indices.bufferView;
    const tinygltf::BufferView& indices = pastCount.bufferViews[size_t(sparseIndices)];
    pastCount.buffers[0].data[indices.byteOffset] = 9;
    tinygltf::Model beyondVertices = AvatarTest::AvatarModel();
    const tinygltf::BufferView& triangles = beyondVertices.bufferViews[3];
    beyondVertices.buffers[0].data[triangles.byteOffset] = 200;
    tinygltf::Model cyclic = AvatarTest::AvatarModel();
    cyclic.nodes[1].children.push_back(0);

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"sparse", AvatarTest::GlbBytes(pastCount)},
        {"indices", AvatarTest::GlbBytes(beyondVertices)},
        {"cycle", AvatarTest::GlbBytes(cyclic)},
        {"source", AvatarTest::GlbFromJson(
                       R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[]}],"textures":[{"source":-1}]})")},
        {"external", AvatarTest::GlbFromJson(
                         R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[]}],)"
                         R"("buffers":[{"uri":"../../secret.bin","byteLength":4}]})")},
        {"truncated", m_files["/models/abc.glb"].substr(0, 100)},
    };
    // A file the model names must never be read.
    std::ofstream(((m_dir / "data") / "secret.bin").string()) << "abcd";
    AvatarManager avatars(m_host, nullptr);
    int slot = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteCached(std::string(c.name) + ".0.glb", c.bytes);
        Publish(slot, m_server.Url(std::string("/models/") + c.name + ".glb"), 0);
        ZvTest::LogCapture log;
        ASSERT_TRUE(RunUntil(avatars, [&] { return log.Contains("Failed to load the avatar.\n"); }));
        EXPECT_FALSE(avatars.HasUserAvatar(slot));
        Publish(slot, "", 0);
        ++slot;
    }
    EXPECT_TRUE(Targets().empty());
}

TEST_F(AvatarManagerTest, LocalUserDownloadsAndDeletesTheirOwnAvatar)
{
    AvatarManager avatars(m_host, nullptr);
    const std::string address = m_server.Url("/models/abc.glb");
    ConfigManager::SetStringVariable("avatarGlbURL", address);
    ConfigManager::SetIntVariable("avatarGlbVersion", 255);
    int changes = 0;
    ConfigManager::SetVariableChangedCallback([&changes] { ++changes; });

    ASSERT_TRUE(avatars.DownloadAvatar(address));
    EXPECT_EQ(ConfigManager::GetIntVariable("avatarGlbVersion"), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(IsCached("avatar.glb"));
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(-1); }));

    const std::string other = m_server.Url("/models/other.glb");
    m_files["/models/other.glb"] = m_files["/models/abc.glb"];
    ASSERT_TRUE(avatars.DownloadAvatar(other));
    EXPECT_EQ(ConfigManager::GetStringVariable("avatarGlbURL"), other);
    EXPECT_EQ(ConfigManager::GetIntVariable("avatarGlbVersion"), 0);
    EXPECT_EQ(changes, 3);

    EXPECT_FALSE(avatars.DownloadAvatar(m_server.Url("/models/none.glb")));
    EXPECT_EQ(ConfigManager::GetStringVariable("avatarGlbURL"), other);

    WriteCached("other.0.glb", "cached");
    AvatarManager::DeleteAvatar();
    EXPECT_FALSE(IsCached("avatar.glb"));
    EXPECT_FALSE(IsCached("other.0.glb"));
    EXPECT_EQ(ConfigManager::GetStringVariable("avatarGlbURL"), "");
    EXPECT_EQ(ConfigManager::GetIntVariable("avatarGlbVersion"), 0);
    EXPECT_EQ(changes, 5);
    ConfigManager::SetVariableChangedCallback({});
}

TEST_F(AvatarManagerTest, FacesFollowTheEmotionAndBlinkUnlessAngryOrInactive)
{
    AvatarManager avatars(m_host, nullptr);
    Publish(2, m_server.Url("/models/abc.glb"), 3);
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(2); }));

    struct Case
    {
        Avatar::Emotion emotion;
        std::array<int, 4> targets;
        glm::vec4 weights;
    };
    // The blink timer at 0.2 s closes the eyes fully where the face blinks.
    const Case cases[] = {
        {Avatar::Neutral, {0, 6, 0, 0}, {2.0f, 1.0f, 0.0f, 0.0f}},
        {Avatar::Happy, {0, 6, 1, 0}, {2.0f, 1.0f, 0.45f, 0.0f}},
        {Avatar::Party, {0, 6, 1, 0}, {2.0f, 1.0f, 0.45f, 0.0f}},
        {Avatar::Sad, {0, 6, 5, 2}, {2.0f, 1.0f, 0.5f, 0.5f}},
        {Avatar::Angry, {0, 5, 3, 4}, {2.0f, 0.75f, 0.5f, 0.5f}},
        {Avatar::Inactive, {0, 6, 0, 0}, {2.0f, 1.0f, 0.0f, 0.0f}},
        {Avatar::Emotion(9), {0, 6, 0, 0}, {2.0f, 1.0f, 0.0f, 0.0f}},
    };
    // The first draw of a slot creates its timer and shows no blink.
    avatars.Draw(nullptr, 2, glm::mat4(1.0f), 0.0f, Avatar::Neutral);
    EXPECT_GE(avatars.GetBlinkTimer(2), 5.0f);
    EXPECT_LE(avatars.GetBlinkTimer(2), 15.0f);
    EXPECT_EQ(avatars.GetMorphWeights().y, 0.0f);
    for (const Case& c : cases)
    {
        avatars.SetBlinkTimer(2, 0.2f);
        avatars.Draw(nullptr, 2, glm::mat4(1.0f), 0.0f, c.emotion);
        EXPECT_EQ(avatars.GetMorphTargetIndices(), c.targets) << int(c.emotion);
        EXPECT_EQ(avatars.GetMorphWeights(), c.weights) << int(c.emotion);
    }
    // Angry and inactive keep their eyes whatever the timer says.
    avatars.SetBlinkTimer(2, 0.3f);
    avatars.Draw(nullptr, 2, glm::mat4(1.0f), 0.0f, Avatar::Neutral);
    EXPECT_NEAR(avatars.GetMorphWeights().y, 0.5f, 1e-6f);

    // Update counts the timers down and re-arms an expired one at 5 to 15 s.
    avatars.SetBlinkTimer(2, 0.5f);
    avatars.Update(0.25f);
    EXPECT_NEAR(avatars.GetBlinkTimer(2), 0.25f, 1e-6f);
    avatars.SetBlinkTimer(2, -0.1f);
    avatars.Update(0.0f);
    EXPECT_GE(avatars.GetBlinkTimer(2), 5.0f);
    EXPECT_LE(avatars.GetBlinkTimer(2), 15.0f);
}

TEST(AvatarModelFileTest, ServiceModelsAreDrawableAndSelfContained)
{
    tinygltf::Model model;
    std::string warning;
    std::string error;
    ASSERT_TRUE(AvatarModelFile::LoadFromMemory(AvatarTest::GlbBytes(AvatarTest::AvatarModel()), model, warning, error))
        << error;
    std::string why;
    EXPECT_TRUE(AvatarModelFile::IsDrawable(model, why)) << why;
    ASSERT_EQ(model.images.size(), 2u);
    EXPECT_EQ(model.images[0].width, 2);
    EXPECT_EQ(model.images[0].image.size(), 16u);
}
} // namespace
