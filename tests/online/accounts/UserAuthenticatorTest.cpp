#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "online/Service.h"
#include "online/accounts/SealedCredentialsFile.h"
#include "online/accounts/UserAuthenticator.h"
#include "support/LittleEndianText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using WebUtils::SealedCredentialsFile;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;
using Fields = UserAuthenticator::LoginFields;

namespace
{
constexpr const char* kToken = "tok/en:42";
constexpr const char* kFuture = "2999-01-01T00:00:00";

HttpReply JsonReply(const std::string& body, int status = 200)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "application/json";
    return reply;
}

// A full login answer; "extra" lands inside the object.
HttpReply UserAnswer(const std::string& extra = "", const std::string& computeExpiry = kFuture)
{
    return JsonReply(std::string("{\"user_token\":\"") + kToken + "\",\"user_token_expiration\":\"" + kFuture +
                "\",\"user_email\":\"j.doe@ex.com\",\"last_name\":\"Doe\",\"user_role\":\"admin\","
                "\"aws_key_id\":\"AK1\",\"aws_key_secret\":\"SK1\",\"aws_key_expiration\":\"" +
                computeExpiry +
                "\",\"aws_session_token\":\"ST1\",\"aws_role_id\":\"arn:role:u-7\","
                "\"aws_key_id_dydb_s3\":\"AK2\",\"aws_key_secret_dydb_s3\":\"SK2\","
                "\"aws_key_expiration_dydb_s3\":\"" +
                kFuture + "\",\"aws_session_token_dydb_s3\":\"ST2\",\"aws_role_id_dydb_s3\":\"R2\","
                "\"admin_id\":\"adm\"" +
                extra + "}");
}

std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Text(const std::string& text)
{
    return ZvTest::Le32(static_cast<uint32_t>(text.size())) + text;
}

class CountingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override { ++calls; }
    void PerformVoidCallbackStringArg(const char*) override {}
    std::atomic<int> calls{0};
};

// The backend and the account service as stand-ins on the loopback, and the
// program-data folder in a temporary folder.
class UserAuthenticatorTest : public testing::Test
{
protected:
    static constexpr const char* kLoginPath = "/login/ai5kb2VAZXguY29tOj4-Pj8_Pw==/";

    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(UserAuthenticator::kBackendAddressSetting, m_backend.Url(""));
        ConfigManager::SetStringVariable(UserAuthenticator::kAccountServiceSetting, m_accounts.Url(""));
        ConfigManager::SetStringVariable(UserAuthenticator::kAccountIdSetting, "acct-1");
    }

    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    static Fields Login(bool rememberMe)
    {
        // Its standard Base64 has "+", "/" and "==" padding.
        return Fields{"j.doe@ex.com", ">>>???", rememberMe};
    }

    boost::filesystem::path CredentialsPath() const
    {
        return TQ::FileSystem::GetAbsolutePath(UserAuthenticator::kCredentialsFile, TQ::Location::ProgramData);
    }

    std::string DecryptedRecord() const
    {
        std::string bytes;
        EXPECT_EQ(SealedCredentialsFile(UserAuthenticator::kCredentialsFile).Load(bytes),
                  SealedCredentialsFile::LoadResult::Sealed);
        return bytes;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", m_dir.Path().string()};
    ZvTest::LoopbackHttpServer m_backend;
    ZvTest::LoopbackHttpServer m_accounts;
};
} // namespace

TEST_F(UserAuthenticatorTest, LogInSendsUrlSafeBase64AndStoresTheAnswer)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) { return UserAnswer(",\"first_name\":\"Jo\""); });
    UserAuthenticator auth;
    ASSERT_EQ(auth.LogIn(Login(false)), 0);

    const std::vector<HttpExchange> sent = m_backend.Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].Header("Accept"), "application/vnd.api+json");
    EXPECT_TRUE(sent[0].body.empty());

    EXPECT_TRUE(auth.IsLoggedIn());
    EXPECT_EQ(auth.GetUserToken(), kToken);
    EXPECT_EQ(auth.GetFirstName(), "Jo");
    EXPECT_EQ(auth.GetAdminID(), "adm");
    EXPECT_EQ(auth.GetAwsTokenID(), "AK1");
    EXPECT_EQ(auth.GetAwsRoleID(), "arn:role:u-7");
    EXPECT_EQ(auth.GetAwsTokenSecret_DYDB_S3(), "SK2");
    EXPECT_EQ(auth.GetAwsRoleID_DYDB_S3(), "R2");
    // Remember-me off: logged in, nothing on disk.
    EXPECT_FALSE(boost::filesystem::exists(CredentialsPath()));
}

TEST_F(UserAuthenticatorTest, LoginAnswersGiveTheirResultCodes)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
        int result;
        const char* tokenAfter; // the earlier log-in's token stays unless the answer grants one
        const char* firstNameAfter;
    };
    const std::vector<Case> cases = {
        {"refused with JSON", JsonReply("{\"message\":\"Unauthorized\"}", 401), 2, "old", "Old"},
        {"a page, not JSON", HttpReply{200, "<html>down</html>", "text/html", {}, 0, false}, 5, "old", "Old"},
        {"empty JSON object", JsonReply("{}"), 5, "old", "Old"},
        {"no first name", UserAnswer(), 0, kToken, ""},
        {"fields that are arrays and objects", UserAnswer(",\"first_name\":[1,2],\"admin_id\":{\"a\":1}"), 0, kToken,
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<bool> first{true};
        m_backend.Handle(kLoginPath, [&](const HttpExchange&) {
            if (first.exchange(false))
                return JsonReply(std::string("{\"user_token\":\"old\",\"first_name\":\"Old\"}"));
            return c.reply;
        });
        UserAuthenticator auth;
        ASSERT_EQ(auth.LogIn(Login(true)), 0);
        ASSERT_TRUE(boost::filesystem::exists(CredentialsPath()));

        EXPECT_EQ(auth.LogIn(Login(true)), c.result);
        EXPECT_EQ(auth.GetUserToken(), c.tokenAfter);
        EXPECT_EQ(auth.GetFirstName(), c.firstNameAfter);
        // The file stays only after a granted log-in.
        EXPECT_EQ(boost::filesystem::exists(CredentialsPath()), c.result == 0);
        auth.LogOut();
    }
}

TEST_F(UserAuthenticatorTest, TokenLogInEncodesItsPartsAndTellsTheHost)
{
    std::string target;
    // The stand-in matches the decoded path.
    m_backend.Handle("/loginWithToken/a/b:c/u 7/", [&](const HttpExchange& exchange) {
        target = exchange.target;
        return UserAnswer(",\"first_name\":\"Jo\"");
    });
    UserAuthenticator auth;
    CountingCallback callback;
    auth.SetLoginStatusBarCallback(&callback);

    EXPECT_EQ(auth.LogInWithToken("a/b:c", "u 7"), 0);
    EXPECT_EQ(target, "/loginWithToken/a%2Fb%3Ac/u%207/");
    EXPECT_EQ(auth.GetFirstName(), "Jo");
    EXPECT_EQ(callback.calls.load(), 1);

    // A refusal does not tell the host.
    m_backend.Handle("/loginWithToken/x/y/", [](const HttpExchange&) { return JsonReply("{\"error\":1}"); });
    EXPECT_EQ(auth.LogInWithToken("x", "y"), 2);
    EXPECT_EQ(callback.calls.load(), 1);
}

TEST_F(UserAuthenticatorTest, RefreshRenewsOnlyTheCredentialsAndKeepsTheUserFields)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) { return UserAnswer(",\"first_name\":\"Jo\""); });
    // The user id is the part of the compute role after its last ":".
    m_backend.Handle(std::string("/loginWithToken/tok/en:42/u-7/"), [](const HttpExchange&) {
        return JsonReply("{\"user_token\":\"new\",\"aws_key_id\":\"AK9\",\"admin_id\":\"adm9\"}");
    });
    UserAuthenticator auth;
    ASSERT_EQ(auth.LogIn(Login(false)), 0);
    ASSERT_EQ(auth.LogInWithToken(), 0);
    EXPECT_EQ(auth.GetUserToken(), kToken);
    EXPECT_EQ(auth.GetFirstName(), "Jo");
    EXPECT_EQ(auth.GetAwsTokenID(), "AK9");
    EXPECT_EQ(auth.GetAwsRoleID(), "");
    EXPECT_EQ(auth.GetAdminID(), "adm9");
}

TEST_F(UserAuthenticatorTest, ExpiryIsReachedAtTheCurrentUtcSecond)
{
    const auto format = [](std::time_t t) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[32];
        std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
        return std::string(text);
    };
    const std::time_t now = std::time(nullptr);
    struct Case
    {
        std::string text;
        bool expired;
    };
    const std::vector<Case> cases = {
        {"2020-01-01T00:00:00", true},  {format(now), true},      {format(now - 3600), true},
        {format(now + 3600), false},    {kFuture, false},         {"2999-01-01T00:00:00.123Z", false},
        {"", true},                     {"soon", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserAuthenticator::IsExpired(c.text), c.expired) << c.text;
}

TEST_F(UserAuthenticatorTest, RefreshWithAnExpiredTokenLogsOutWithoutAsking)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) {
        return JsonReply("{\"user_token\":\"t\",\"user_token_expiration\":\"2020-01-01T00:00:00\"}");
    });
    UserAuthenticator auth;
    ASSERT_EQ(auth.LogIn(Login(true)), 0);
    ASSERT_TRUE(boost::filesystem::exists(CredentialsPath()));

    EXPECT_EQ(auth.LogInWithToken(), 1);
    EXPECT_EQ(m_backend.Received().size(), 1u);
    EXPECT_FALSE(auth.IsLoggedIn());
    EXPECT_FALSE(boost::filesystem::exists(CredentialsPath()));
}

TEST_F(UserAuthenticatorTest, RememberedUserSurvivesARestart)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) { return UserAnswer(",\"first_name\":\"Jo\""); });
    {
        UserAuthenticator auth;
        ASSERT_EQ(auth.LogIn(Login(true)), 0);
    }
    UserAuthenticator restarted;
    EXPECT_TRUE(restarted.IsLoggedIn());
    EXPECT_EQ(restarted.GetUserToken(), kToken);
    EXPECT_EQ(restarted.GetFirstName(), "Jo");
    EXPECT_EQ(restarted.GetEmail(), "j.doe@ex.com");
    EXPECT_EQ(restarted.GetAwsSessionToken_DYDB_S3(), "ST2");
    // Both credential sets were still valid: no refresh.
    EXPECT_EQ(m_backend.Received().size(), 1u);
}

TEST_F(UserAuthenticatorTest, StartWithExpiredOrMissingCloudCredentialsRefreshes)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) { return UserAnswer("", ""); });
    std::atomic<int> refreshes{0};
    m_backend.Handle("/loginWithToken/tok/en:42/u-7/", [&](const HttpExchange&) {
        ++refreshes;
        return UserAnswer();
    });
    {
        UserAuthenticator auth;
        ASSERT_EQ(auth.LogIn(Login(true)), 0);
        ASSERT_EQ(auth.GetAwsTokenExpiration(), "");
    }
    UserAuthenticator restarted;
    EXPECT_EQ(refreshes.load(), 1);
    EXPECT_EQ(restarted.GetAwsTokenExpiration(), kFuture);
}

TEST_F(UserAuthenticatorTest, CredentialsFileIsSealedOwnerOnlyAndInFieldOrder)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) {
        return JsonReply("{\"user_token\":\"T\",\"user_token_expiration\":\"E\",\"first_name\":\"F\",\"last_name\":\"L\","
                    "\"user_role\":\"R\",\"user_email\":\"M\",\"aws_key_id\":\"a\",\"aws_key_secret\":\"b\","
                    "\"aws_key_expiration\":\"c\",\"aws_session_token\":\"d\",\"aws_role_id\":\"e\","
                    "\"aws_key_id_dydb_s3\":\"f\",\"aws_key_secret_dydb_s3\":\"g\","
                    "\"aws_key_expiration_dydb_s3\":\"h\",\"aws_session_token_dydb_s3\":\"i\","
                    "\"aws_role_id_dydb_s3\":\"j\",\"admin_id\":\"A\"}");
    });
    const auto expected = [](uint32_t version) {
        std::string bytes = ZvTest::Le32(version);
        for (const char* text : {"M", "T", "E", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "F", "L", "R", "A"})
            bytes += Text(text);
        return bytes + '\x01';
    };
    UserAuthenticator auth;
    ASSERT_EQ(auth.LogIn(Login(true)), 0);
    EXPECT_EQ(DecryptedRecord(), expected(1));

    struct stat info{};
    ASSERT_EQ(::stat(CredentialsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(TQ::FileSystem::GetAbsolutePath(SealedCredentialsFile::kKeyFileName, TQ::Location::ProgramData)
                         .c_str(),
                     &info),
              0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string raw = ReadFile(CredentialsPath());
    EXPECT_EQ(raw.find("\x01\0\0\0T", 0, 5), std::string::npos);
    EXPECT_EQ(raw.find(expected(1).substr(4)), std::string::npos);
    EXPECT_FALSE(boost::filesystem::exists(CredentialsPath().string() + ".tmp"));

    auth.LogOut();
    EXPECT_FALSE(boost::filesystem::exists(CredentialsPath()));
    ASSERT_EQ(auth.LogIn(Login(true)), 0);
    EXPECT_EQ(DecryptedRecord(), expected(0));
}

TEST_F(UserAuthenticatorTest, DamagedFileStartsLoggedOutAndAnOlderPlainFileIsSealed)
{
    m_backend.Handle(kLoginPath, [](const HttpExchange&) { return UserAnswer(); });
    {
        UserAuthenticator auth;
        ASSERT_EQ(auth.LogIn(Login(true)), 0);
    }
    const std::string sealed = ReadFile(CredentialsPath());
    const auto writeFile = [&](const std::string& bytes) {
        std::ofstream out(CredentialsPath().string(), std::ios::binary | std::ios::trunc);
        out << bytes;
    };

    std::string tampered = sealed;
    tampered[tampered.size() / 2] ^= 0x20;
    UserAuthenticator::UserCredentials plainRecord;
    plainRecord.userToken = "plainTok";
    plainRecord.userTokenExpiration = kFuture;
    plainRecord.ec2_ssm_creds.awsTokenExpiration = kFuture;
    plainRecord.dydb_s3_creds.awsTokenExpiration = kFuture;
    plainRecord.rememberMe = true;
    const std::string plain = UserAuthenticator::WriteCredentials(plainRecord);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : std::vector<Case>{{"tampered", tampered},
                                           {"sealed, cut short", sealed.substr(0, sealed.size() - 3)},
                                           {"plain, cut short", plain.substr(0, plain.size() - 1)},
                                           {"empty", ""}})
    {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        UserAuthenticator auth;
        EXPECT_FALSE(auth.IsLoggedIn());
        EXPECT_FALSE(boost::filesystem::exists(CredentialsPath()));
    }

    writeFile(plain);
    UserAuthenticator upgraded;
    EXPECT_EQ(upgraded.GetUserToken(), "plainTok");
    EXPECT_EQ(DecryptedRecord(), plain);
    EXPECT_EQ(ReadFile(CredentialsPath()).find("plainTok"), std::string::npos);
}

TEST_F(UserAuthenticatorTest, CreateNewUserSendsTheDocumentAndReadsTheErrorCode)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
        int result;
    };
    const std::vector<Case> cases = {
        {"created", JsonReply("{\"data\":{\"id\":\"1\"}}", 201), 0},
        {"invalid", JsonReply("{\"errors\":[{\"code\":\"EMAIL_INVALID\"}]}", 422), 3},
        {"taken", JsonReply("{\"errors\":[{\"code\":\"EMAIL_TAKEN\"},{\"code\":\"X\"}]}", 422), 4},
        {"other code", JsonReply("{\"errors\":[{\"code\":\"PASSWORD_WEAK\"}]}", 422), 5},
        {"error without code", JsonReply("{\"errors\":[\"bad\"]}", 422), 5},
        {"a page", HttpReply{502, "<html>bad gateway</html>", "text/html", {}, 0, false}, 5},
    };
    const UserAuthenticator::NewUserFields fields{"Jo", "Doe", "j.doe@ex.com", "pw\"1"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_accounts.Handle("/v1/accounts/acct-1/users/", [&](const HttpExchange&) { return c.reply; });
        EXPECT_EQ(UserAuthenticator::CreateNewUser(fields), c.result);
    }
    const std::vector<HttpExchange> sent = m_accounts.Received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].body, "{\"data\":{\"attributes\":{\"email\":\"j.doe@ex.com\",\"firstName\":\"Jo\","
                            "\"lastName\":\"Doe\",\"password\":\"pw\\\"1\"},\"type\":\"users\"}}\n");
    EXPECT_EQ(sent[0].Header("Accept"), "application/vnd.api+json");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/vnd.api+json");
}

TEST_F(UserAuthenticatorTest, PasswordResetAndChange)
{
    m_accounts.Handle("/v1/accounts/acct-1/passwords/", [](const HttpExchange&) { return JsonReply("{}", 500); });
    EXPECT_EQ(UserAuthenticator::ResetPassword("j.doe@ex.com"), 0);

    UserAuthenticator auth;
    const UserAuthenticator::UpdatePasswordFields change{"old", "new"};
    EXPECT_EQ(auth.UpdatePassword(change), 1);
    ASSERT_EQ(m_accounts.Received().size(), 1u);

    m_backend.Handle(kLoginPath, [](const HttpExchange&) {
        return JsonReply("{\"user_token\":\"T\",\"user_email\":\"j.doe+lab@ex.com/x\"}");
    });
    ASSERT_EQ(auth.LogIn(Login(false)), 0);
    std::atomic<bool> refuse{false};
    m_accounts.Handle("/v1/accounts/acct-1/users/j.doe+lab@ex.com/x/actions/update-password/",
                      [&](const HttpExchange&) {
                          return refuse ? JsonReply("{\"errors\":[{\"code\":\"WRONG_PASSWORD\"}]}", 403)
                                        : JsonReply("{\"meta\":{}}");
                      });
    EXPECT_EQ(auth.UpdatePassword(change), 0);
    refuse = true;
    EXPECT_EQ(auth.UpdatePassword(change), 2);

    const std::vector<HttpExchange> sent = m_accounts.Received();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body, "{\"meta\":{\"deliver\":true,\"email\":\"j.doe@ex.com\"}}\n");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/vnd.api+json");
    EXPECT_EQ(sent[1].body, "{\"meta\":{\"newPassword\":\"new\",\"oldPassword\":\"old\"}}\n");
    EXPECT_EQ(sent[1].target, "/v1/accounts/acct-1/users/j.doe+lab%40ex.com%2Fx/actions/update-password/");
    EXPECT_EQ(sent[1].Header("Authorization"), "Bearer T");
    EXPECT_EQ(sent[1].Header("Accept"), "application/vnd.api+json");
}

TEST_F(UserAuthenticatorTest, ExchangesFromTwoThreadsRunOneAtATime)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    m_backend.Handle("/loginWithToken/t/u/", [&](const HttpExchange&) {
        const int now = ++running;
        most = std::max(most.load(), now);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        --running;
        return UserAnswer();
    });
    UserAuthenticator auth;
    std::thread other([&] { EXPECT_EQ(auth.LogInWithToken("t", "u"), 0); });
    EXPECT_EQ(auth.LogInWithToken("t", "u"), 0);
    other.join();
    EXPECT_EQ(m_backend.Received().size(), 2u);
    EXPECT_EQ(most.load(), 1);
}

TEST_F(UserAuthenticatorTest, AShutDownServiceEndsTheWaitWithNoAnswer)
{
    WebUtils::Service::GetInstance().Shutdown();
    UserAuthenticator auth;
    EXPECT_EQ(auth.LogIn(Login(true)), 5);
    EXPECT_EQ(UserAuthenticator::CreateNewUser({}), 5);
}
