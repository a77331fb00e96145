#include "zvapplication/zvApplication.h"

#include "cloudstorage/S3Handler.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "online/accounts/UserAuthenticator.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "support/http/LoopbackObjectStore.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace
{
// The running application with a signed-in user whose cloud folder is a loopback
// object store; the account backend grants its credentials.
class CloudFrame : public ZvTest::WindowedApplicationTest
{
protected:
    void SignIn()
    {
        m_backend.HandleOthers([](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.contentType = "application/json";
            reply.body = "{\"user_token\":\"tok\",\"user_token_expiration\":\"2999-01-01T00:00:00\","
                         "\"aws_role_id\":\"arn:aws:iam:u-7\",\"aws_key_expiration\":\"2999-01-01T00:00:00\","
                         "\"aws_key_id_dydb_s3\":\"AKS3\",\"aws_key_secret_dydb_s3\":\"secret\","
                         "\"aws_session_token_dydb_s3\":\"session\","
                         "\"aws_key_expiration_dydb_s3\":\"2999-01-01T00:00:00\","
                         "\"aws_role_id_dydb_s3\":\"arn:aws:iam:u-7\"}";
            return reply;
        });
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_backend.Url(""));
        ConfigManager::SetStringVariable(S3Handler::kEndpointSetting, m_store.Endpoint());
        ConfigManager::SetStringVariable(S3Handler::kBucketSetting, "user-data");
        ASSERT_EQ(m_core->GetUserAuthenticator()->LogIn({"j@ex.com", "pw", false}), 0);
        m_core->GetS3Handler()->SetCredentials();
    }

    boost::filesystem::path LocalFile(const std::string& name, const std::string& data) const
    {
        const boost::filesystem::path path = m_files / name;
        std::ofstream(path.string(), std::ios::binary) << data;
        return path;
    }

    ZvTest::TempDir m_files;
    ZvTest::LoopbackHttpServer m_backend;
    ZvTest::LoopbackObjectStore m_store{"AKS3", "secret", "session"};
};
} // namespace

TEST_F(CloudFrame, EachFrameStartsTheNextQueuedTransfer)
{
    SignIn();
    S3Handler& storage = *m_core->GetS3Handler();
    storage.AddUploadTask(LocalFile("a.bin", "first"), "u-7/a.bin");
    storage.AddUploadTask(LocalFile("b.bin", "second"), "u-7/b.bin");
    EXPECT_FALSE(storage.GetIsInProgress());
    EXPECT_TRUE(m_store.Requests().empty());

    m_app.Update(0.016f);
    EXPECT_TRUE(storage.GetIsInProgress() || m_store.GetObject("user-data", "u-7/a.bin").has_value());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m_store.GetObject("user-data", "u-7/b.bin") && std::chrono::steady_clock::now() < end)
        m_app.Update(0.016f);
    EXPECT_EQ(m_store.GetObject("user-data", "u-7/a.bin"), std::optional<std::string>("first"));
    EXPECT_EQ(m_store.GetObject("user-data", "u-7/b.bin"), std::optional<std::string>("second"));
}
