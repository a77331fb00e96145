#pragma once

#include "cloudstorage/S3Handler.h"
#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "online/Service.h"
#include "online/accounts/UserAuthenticator.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "support/http/LoopbackObjectStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// What a host's callback object heard.
class RecordingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override
    {
        ++performed;
        if (onPerform)
            onPerform();
    }
    void CancelCallback() override { ++cancelled; }

    std::atomic<int> performed{0};
    std::atomic<int> cancelled{0};
    std::function<void()> onPerform;
};

// A signed-in user: the account backend and the object store as stand-ins on the
// loopback, the user's folders in a temporary folder. The backend grants the
// storage credentials that the store checks every signature against; the role id
// "arn:aws:iam:u-7" makes "u-7" the user id.
class S3HandlerTest : public testing::Test
{
protected:
    static constexpr const char* kBucket = "user-data";
    static constexpr const char* kSecret = "storage/secret+1";
    static constexpr const char* kSession = "storage-session-1";

    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_backend.Url(""));
        ConfigManager::SetStringVariable(S3Handler::kEndpointSetting, m_store.Endpoint());
        ConfigManager::SetStringVariable(S3Handler::kBucketSetting, kBucket);
        ConfigManager::SetStringVariable(S3Handler::kRegionSetting, "us-east-1");
        ConfigManager::SetIntVariable(S3Handler::kRetryLimitSetting, 3);
        m_backend.HandleOthers([this](const ZvTest::HttpExchange& exchange) {
            if (exchange.target.rfind("/loginWithToken/", 0) == 0)
            {
                ++m_tokenLogins;
                if (!m_reloginWorks)
                {
                    ZvTest::HttpReply refused;
                    refused.status = 401;
                    refused.body = "{\"error\":\"token expired\"}";
                    refused.contentType = "application/json";
                    return refused;
                }
            }
            return UserAnswer(m_secret);
        });
    }

    void TearDown() override
    {
        m_handler.reset();
        ConfigManager::SetVariableChangedCallback({});
        WebUtils::Service::GetInstance().Shutdown();
    }

    ZvTest::HttpReply UserAnswer(const std::string& secret) const
    {
        ZvTest::HttpReply reply;
        reply.contentType = "application/json";
        reply.body = std::string("{\"user_token\":\"tok\",\"user_token_expiration\":\"2999-01-01T00:00:00\","
                                 "\"user_email\":\"j@ex.com\",\"aws_key_id\":\"AK1\",\"aws_key_secret\":\"SK1\","
                                 "\"aws_key_expiration\":\"2999-01-01T00:00:00\",\"aws_session_token\":\"ST1\","
                                 "\"aws_role_id\":\"arn:aws:iam:u-7\",\"aws_key_id_dydb_s3\":\"AKS3\","
                                 "\"aws_key_secret_dydb_s3\":\"") +
                     secret +
                     "\",\"aws_key_expiration_dydb_s3\":\"2999-01-01T00:00:00\","
                     "\"aws_session_token_dydb_s3\":\"" +
                     kSession + "\",\"aws_role_id_dydb_s3\":\"arn:aws:iam:u-7\"}";
        return reply;
    }

    // Logs in and builds the handler on the account.
    S3Handler& SignIn()
    {
        EXPECT_EQ(m_user.LogIn({"j@ex.com", "pw", false}), 0);
        m_handler = std::make_unique<S3Handler>(&m_user);
        m_handler->SetCredentials();
        return *m_handler;
    }

    // Runs the handler's frames until the condition holds (at most 30 s).
    bool PumpUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (m_handler)
                m_handler->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    boost::filesystem::path LocalFile(const std::string& name, const std::string& data) const
    {
        const boost::filesystem::path path = m_dir / name;
        std::ofstream(path.string(), std::ios::binary) << data;
        return path;
    }

    size_t RequestsTo(const std::string& method, const std::string& targetPart) const
    {
        size_t count = 0;
        for (const auto& seen : m_store.Requests())
            if (seen.exchange.method == method && seen.exchange.target.find(targetPart) != std::string::npos)
                ++count;
        return count;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::LoopbackHttpServer m_backend;
    ZvTest::LoopbackObjectStore m_store{"AKS3", kSecret, kSession};
    std::string m_secret = kSecret;
    std::atomic<int> m_tokenLogins{0};
    std::atomic<bool> m_reloginWorks{true};
    UserAuthenticator m_user;
    std::unique_ptr<S3Handler> m_handler;
};
