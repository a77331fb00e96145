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
#include <zlib.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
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

// How often a piece stands in what the log caught.
int Occurrences(const ZvTest::LogCapture& log, const std::string& piece)
{
    const std::string text = log.Text();
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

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

    // A failed download is tried again only in a later frame in which the state changed,
    // once its wait is over.
    ASSERT_TRUE(RunUntil(avatars, [&] { return Targets().size() == 1; }));
    Settle(avatars);
    EXPECT_EQ(avatars.GetDownloadingSlots(), 0u);
    EXPECT_EQ(Targets().size(), 1u);
    m_files["/models/late.glb"] = m_files["/models/abc.glb"];
    avatars.Update(float(AvatarManager::kFirstRetrySeconds));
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
    avatars.Update(float(AvatarManager::kFirstRetrySeconds));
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
        EXPECT_TRUE(avatars.HasUserAvatarFailed(slot));
        // The broken file goes, to be fetched once more after the wait.
        EXPECT_FALSE(IsCached(std::string(c.name) + ".0.glb"));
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

TEST_F(AvatarManagerTest, WhatKeepsFailingIsTriedAgainAtGrowingIntervalsNotEveryFrame)
{
    AvatarManager avatars(m_host, nullptr);
    Publish(2, m_server.Url("/models/missing.glb"), 0);
    // Frames of half a second in which the shared state changed; each attempt runs to
    // its end before the next frame, so that the manager's clock tells when it started.
    ZvTest::LogCapture log;
    std::vector<double> starts;
    for (int frame = 0; frame < 200 && starts.size() < 4; ++frame)
    {
        m_host.state.m_hasChanged = true;
        avatars.Update(0.5f);
        if (avatars.GetDownloadingSlots() == 0)
            continue;
        starts.push_back(avatars.GetClockSeconds());
        const auto end = std::chrono::steady_clock::now() + kAvatarPatience;
        while (avatars.GetDownloadingSlots() != 0 && std::chrono::steady_clock::now() < end)
        {
            m_host.state.m_hasChanged = false;
            avatars.Update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(avatars.GetDownloadingSlots(), 0u);
        EXPECT_TRUE(avatars.HasUserAvatarFailed(2));
    }
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(Targets().size(), 4u);
    // 5, 10 and 20 seconds between the attempts, each failure logged once with its wait.
    const double waits[] = {5.0, 10.0, 20.0};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(starts[i + 1] - starts[i], waits[i], 1e-6) << i;
    for (const char* wait : {"5 s", "10 s", "20 s", "40 s"})
        EXPECT_EQ(Occurrences(log, std::string("The avatar model \"missing.0.glb\" could not be downloaded; it is tried "
                                        "again in ") + wait),
                  1)
            << wait;
    EXPECT_FALSE(avatars.HasUserAvatar(2));

    // The wait stops growing at its longest: 80, 160, then 300 s.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        m_host.state.m_hasChanged = true;
        avatars.Update(float(AvatarManager::kLongestRetrySeconds));
        ASSERT_NE(avatars.GetDownloadingSlots(), 0u) << attempt;
        const auto end = std::chrono::steady_clock::now() + kAvatarPatience;
        while (avatars.GetDownloadingSlots() != 0 && std::chrono::steady_clock::now() < end)
        {
            m_host.state.m_hasChanged = false;
            avatars.Update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(Occurrences(log, "it is tried again in 300 s"), 2) << log.Text();

    // Once the file is there, the next try brings the model and the slot is no longer failed.
    m_files["/models/missing.glb"] = m_files["/models/abc.glb"];
    avatars.Update(float(AvatarManager::kLongestRetrySeconds));
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(2); }));
    EXPECT_FALSE(avatars.HasUserAvatarFailed(2));
}

TEST_F(AvatarManagerTest, ACachedFileThatDoesNotLoadIsDeletedAndFetchedOnceMore)
{
    WriteCached("fixed.0.glb", "not a model");
    m_files["/models/fixed.glb"] = m_files["/models/abc.glb"];
    AvatarManager avatars(m_host, nullptr);
    Publish(2, m_server.Url("/models/fixed.glb"), 0);
    ZvTest::LogCapture log;
    ASSERT_TRUE(RunUntil(avatars, [&] { return log.Contains("Failed to load the avatar.\n"); }));
    EXPECT_FALSE(IsCached("fixed.0.glb"));
    EXPECT_TRUE(avatars.HasUserAvatarFailed(2));
    // Frames in which the state changes neither read it again nor fetch it during the wait.
    for (int frame = 0; frame < 20; ++frame)
    {
        m_host.state.m_hasChanged = true;
        avatars.Update(0.2f);
    }
    Settle(avatars);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(Occurrences(log, "Failed to load the avatar.\n"), 1);
    EXPECT_EQ(Occurrences(log, "The avatar model \"fixed.0.glb\" could not be loaded; it is tried again in 5 s"), 1);

    avatars.Update(1.0f);
    ASSERT_TRUE(RunUntil(avatars, [&] { return avatars.HasUserAvatar(2); }));
    EXPECT_EQ(Targets().size(), 1u);
    EXPECT_TRUE(IsCached("fixed.0.glb"));
    EXPECT_FALSE(avatars.HasUserAvatarFailed(2));
}

TEST_F(AvatarManagerTest, AFailedDownloadKeepsTheFilesThatWereThere)
{
    AvatarManager avatars(m_host, nullptr);
    const std::string address = m_server.Url("/models/abc.glb");
    ASSERT_TRUE(avatars.DownloadAvatar(address));
    const std::string own = m_files["/models/abc.glb"];
    // The server now answers with an error or with more than may be downloaded.
    m_files.erase("/models/abc.glb");
    EXPECT_FALSE(avatars.DownloadAvatar(address));
    ConfigManager::SetIntVariable("avatarMaxDownloadBytes", 100);
    m_files["/models/abc.glb"] = own;
    EXPECT_FALSE(avatars.DownloadAvatar(address));
    const boost::filesystem::path file =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path("avatars") / "avatar.glb", TQ::Location::LocalAppData);
    std::ifstream in(file.string(), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == own);
    EXPECT_EQ(ConfigManager::GetIntVariable("avatarGlbVersion"), 0);
    // Nothing of the failed writes stays in the cache.
    for (const auto& entry : boost::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "avatar.glb");
}

// A grey PNG of the given size whose pixels are all zero: a few bytes per row once
// compressed, whatever it takes decoded.
std::string ZeroPng(uint32_t width, uint32_t height, uint8_t bitDepth = 8)
{
    const auto bigEndian = [](uint32_t value) {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return std::string(bytes, 4);
    };
    const auto chunk = [&bigEndian](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        return bigEndian(uint32_t(data.size())) + body + bigEndian(uint32_t(crc));
    };
    const std::string header = bigEndian(width) + bigEndian(height) + std::string(1, char(bitDepth)) +
                               std::string("\0\0\0\0", 4);
    // Each row: the filter byte, then the samples.
    const std::string raw(size_t(height) * (1 + size_t(width) * (bitDepth / 8)), '\0');
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", "");
}

// A model whose only content is the pictures, each a texture of its own.
std::string ModelWithPictures(const std::vector<std::string>& pictures)
{
    std::string bin;
    std::string views;
    std::string images;
    std::string textures;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const std::string separator = i == 0 ? "" : ",";
        views += separator + R"({"buffer":0,"byteOffset":)" + std::to_string(bin.size()) + R"(,"byteLength":)" +
                 std::to_string(pictures[i].size()) + "}";
        images += separator + R"({"bufferView":)" + std::to_string(i) + R"(,"mimeType":"image/png"})";
        textures += separator + R"({"source":)" + std::to_string(i) + "}";
        bin += pictures[i];
        while (bin.size() % 4 != 0)
            bin += '\0';
    }
    return AvatarTest::GlbFromJson(R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[]}],"buffers":[{"byteLength":)" +
                                       std::to_string(bin.size()) + R"(}],"bufferViews":[)" + views +
                                       R"(],"images":[)" + images + R"(],"textures":[)" + textures + "]}",
                                   bin);
}

// The largest resident set the process has had, in bytes.
uint64_t PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024u;
}

TEST(AvatarModelFileTest, PicturesAreMeasuredBeforeTheyAreDecoded)
{
    const std::string sideOk = ZeroPng(4096, 8);
    struct Case
    {
        const char* what;
        std::string model;
        std::string error;
        uint64_t budget = AvatarModelFile::kMaxPictureBytes;
    };
    const Case cases[] = {
        // 36 million pixels: 144 MB once decoded to four channels, from a file of some 40 KB.
        {"too wide and too high", ModelWithPictures({ZeroPng(6000, 6000)}),
         "image[0] is 6000 x 6000 pixels; an avatar's pictures are at most 4096 pixels a side."},
        {"too high", ModelWithPictures({ZeroPng(1, 5000)}), "image[0] is 1 x 5000 pixels"},
        {"not a picture", ModelWithPictures({std::string("\x89PNG but no more", 17)}),
         "image[0] is not a picture that can be read."},
        // Each fits; together they go beyond what the model's pictures may take: the
        // 16-bit one takes 512 x 256 x 4 x 2 bytes, a mebibyte, of a budget of two.
        {"too many together", ModelWithPictures({ZeroPng(512, 256, 16), ZeroPng(512, 512), ZeroPng(1, 1)}),
         "image[2] would take the model's pictures beyond their limit of decoded bytes.", uint64_t(2) << 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.model.size(), size_t(1) << 20);
        const uint64_t before = PeakResidentBytes();
        tinygltf::Model model;
        std::string warning;
        std::string error;
        EXPECT_FALSE(AvatarModelFile::LoadFromMemory(c.model, model, warning, error, c.budget));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_LT(PeakResidentBytes() - before, uint64_t(64) << 20);
    }

    // Pictures within the limits decode as before.
    tinygltf::Model model;
    std::string warning;
    std::string error;
    ASSERT_TRUE(AvatarModelFile::LoadFromMemory(ModelWithPictures({sideOk, ZeroPng(8, 4096)}), model, warning, error))
        << error;
    ASSERT_EQ(model.images.size(), 2u);
    EXPECT_EQ(model.images[0].width, 4096);
    EXPECT_EQ(model.images[0].component, 4);
    EXPECT_EQ(model.images[1].image.size(), size_t(8 * 4096 * 4));
}
} // namespace
