#include "core/Core.h"

#include "cloudstorage/S3Handler.h"
#include "configsettings/ConfigManager.h"
#include "core/gl/LibraryProjects.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "network/PacketManager.h"
#include "online/Service.h"
#include "online/accounts/UserAuthenticator.h"
#include "support/gl/FullCoreGLTest.h"
#include "support/http/LoopbackHttpServer.h"
#include "support/http/LoopbackObjectStore.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/cameratool/CameraToolHost.h"
#include "vrselector/VRSelector.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
class SilentTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
};

// The account backend grants storage credentials for the user "u-7"; the object
// store checks every signature against them.
class CloudUploadWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        WebUtils::Service::GetInstance().Init(2);
        m_backend.HandleOthers([](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.contentType = "application/json";
            reply.body = "{\"user_token\":\"tok\",\"user_token_expiration\":\"2999-01-01T00:00:00\","
                         "\"user_email\":\"j@ex.com\",\"aws_role_id\":\"arn:aws:iam:u-7\","
                         "\"aws_key_expiration\":\"2999-01-01T00:00:00\",\"aws_key_id_dydb_s3\":\"AKS3\","
                         "\"aws_key_secret_dydb_s3\":\"secret\",\"aws_session_token_dydb_s3\":\"session\","
                         "\"aws_key_expiration_dydb_s3\":\"2999-01-01T00:00:00\","
                         "\"aws_role_id_dydb_s3\":\"arn:aws:iam:u-7\"}";
            return reply;
        });
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_backend.Url(""));
        ConfigManager::SetStringVariable(S3Handler::kEndpointSetting, m_store.Endpoint());
        ConfigManager::SetStringVariable(S3Handler::kBucketSetting, "user-data");
    }

    void TearDown() override
    {
        WebUtils::Service::GetInstance().Shutdown();
        FullCoreGLTest::TearDown();
    }

    ZvTest::LoopbackHttpServer m_backend;
    ZvTest::LoopbackObjectStore m_store{"AKS3", "secret", "session"};
};
} // namespace

TEST_F(CloudUploadWiringTest, ASavedNarrationArrivesInTheUsersFolder)
{
    Core core(glm::ivec2(96, 96));
    MultiplayerClient::TransportFactory transports;
    transports.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> { return std::make_shared<SilentTransport>(); };
    core.GetMultiplayerClient()->SetTransportFactory(transports);
    ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), "brain");
    CardRecord card;
    card.m_projectName = "brain";
    core.GetCardManager()->RestoreState(card);
    TaskManager::GetInstance().RunMainThreadJobs();

    ASSERT_EQ(core.GetUserAuthenticator()->LogIn({"j@ex.com", "pw", false}), 0);
    S3Handler* storage = core.GetS3Handler();
    ASSERT_NE(storage, nullptr);
    storage->SetCredentials();
    core.GetVRSelector()->SetAutoBindSteamVR(true);

    NarrationPlayer& player = *core.GetNarrationPlayer();
    player.RecordWithCountdown("Cloud tour");
    for (int i = 0; i < 12; ++i)
        player.Update(0.25);
    ASSERT_EQ(player.GetState(), NarrationPlayer::Recording);
    for (int i = 0; i < 5; ++i)
        core.GetMultiplayerClient()->Update(0.1f);
    ASSERT_TRUE(player.StopRecording());
    player.SaveRecording();

    std::string key;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (key.empty() && std::chrono::steady_clock::now() < end)
    {
        storage->Update();
        for (const std::string& stored : m_store.Keys("user-data"))
            if (stored.rfind("u-7/", 0) == 0 && stored != "u-7/config.xml")
                key = stored;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(key.find('/', 4), std::string::npos) << key;
    // The library's file of that name, wherever the library keeps it.
    boost::filesystem::path local;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(m_dir.Path()))
        if (entry.path().filename() == key.substr(4))
            local = entry.path();
    ASSERT_FALSE(local.empty()) << key;
    std::ifstream in(local.string(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(m_store.GetObject("user-data", key) == saved) << local;
    for (const auto& seen : m_store.Requests())
        EXPECT_TRUE(seen.signatureValid);
}

// The camera tool's host hands a saved photo to the same queue.
TEST_F(CloudUploadWiringTest, ACameraPhotoQueuedByTheToolsHostArrivesInTheUsersFolder)
{
    Core core(glm::ivec2(96, 96));
    Tool tool(&core, "CameraTool");
    CoreCameraToolHost host(&tool);
    EXPECT_EQ(host.GetUserID(), "") << "not signed in";

    ASSERT_EQ(core.GetUserAuthenticator()->LogIn({"j@ex.com", "pw", false}), 0);
    S3Handler* storage = core.GetS3Handler();
    ASSERT_NE(storage, nullptr);
    storage->SetCredentials();
    EXPECT_EQ(host.GetUserID(), "u-7");

    const boost::filesystem::path photo = m_dir.Path() / "2026-12-17_03-20-00.png";
    std::ofstream(photo.string(), std::ios::binary) << "photo bytes";
    host.AddUploadTask(photo.string(), "u-7/2026-12-17_03-20-00.png");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string stored;
    while (stored.empty() && std::chrono::steady_clock::now() < end)
    {
        storage->Update();
        stored = m_store.GetObject("user-data", "u-7/2026-12-17_03-20-00.png").value_or("");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string keys;
    for (const std::string& key : m_store.Keys("user-data"))
        keys += key + " ";
    EXPECT_EQ(stored, "photo bytes") << keys;
}
