#pragma once

#include "ComputeStandIns.h"

#include "cloudcompute/ComputeSession.h"
#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "online/accounts/UserAuthenticator.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

// A signed-in user whose compute role "a:b:c" makes "c" the user id; the account
// backend and both compute services run as stand-ins on the loopback. A login with
// the stored token renews the session token ("ST2" in place of "ST1").
class ComputeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_backend.Url(""));
        ConfigManager::SetStringVariable(ComputeAccount::kRegionSetting, "us-east-2");
        ConfigManager::SetStringVariable(ComputeAccount::kInstanceEndpointSetting, m_services.InstanceEndpoint());
        ConfigManager::SetStringVariable(ComputeAccount::kCommandEndpointSetting, m_services.CommandEndpoint());
        m_services.AcceptKey("AK1", "SK1", "ST1");
        m_services.AcceptKey("AK1", "SK1", "ST2");
        m_backend.HandleOthers([this](const ZvTest::HttpExchange& exchange) {
            const bool renewal = exchange.target.rfind("/loginWithToken/", 0) == 0;
            if (renewal)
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
            return UserAnswer(renewal ? "ST2" : "ST1");
        });
    }

    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    static ZvTest::HttpReply UserAnswer(const std::string& session)
    {
        ZvTest::HttpReply reply;
        reply.contentType = "application/json";
        reply.body = "{\"user_token\":\"tok\",\"user_token_expiration\":\"2999-01-01T00:00:00\","
                     "\"user_email\":\"j@ex.com\",\"aws_key_id\":\"AK1\",\"aws_key_secret\":\"SK1\","
                     "\"aws_key_expiration\":\"2999-01-01T00:00:00\",\"aws_session_token\":\"" +
                     session +
                     "\",\"aws_role_id\":\"a:b:c\",\"aws_key_id_dydb_s3\":\"AKS3\","
                     "\"aws_key_secret_dydb_s3\":\"SKS3\",\"aws_key_expiration_dydb_s3\":\"2999-01-01T00:00:00\","
                     "\"aws_session_token_dydb_s3\":\"STS3\",\"aws_role_id_dydb_s3\":\"x:y\"}";
        return reply;
    }

    void LogIn() { ASSERT_EQ(m_user.LogIn({"j@ex.com", "pw", false}), 0); }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::LoopbackHttpServer m_backend;
    ComputeStandIns m_services;
    std::atomic<int> m_tokenLogins{0};
    std::atomic<bool> m_reloginWorks{true};
    UserAuthenticator m_user;
};
