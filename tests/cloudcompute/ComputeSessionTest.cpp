#include "ComputeFixture.h"

#include "cloudcompute/EC2Handler.h"
#include "cloudcompute/SSMHandler.h"
#include "support/LogCapture.h"

#include <functional>

namespace
{
// One operation of either handler, with what it gives on success.
struct ComputeOperation
{
    const char* name;
    const char* service;
    const char* failureText;
    std::function<bool(EC2Handler&, SSMHandler&)> run;
};

std::vector<ComputeOperation> Operations()
{
    return {
        {"describe", "ec2", "EC2 error describing instances: ",
         [](EC2Handler& ec2, SSMHandler&) { return ec2.DescribeInstances().size() == 1; }},
        {"start", "ec2", "EC2 error starting instance i-1: ",
         [](EC2Handler& ec2, SSMHandler&) { return ec2.StartInstance("i-1"); }},
        {"stop", "ec2", "EC2 error stopping instance i-1: ",
         [](EC2Handler& ec2, SSMHandler&) { return ec2.StopInstance("i-1"); }},
        {"command", "ssm", "SSM error running PowerShell command: ",
         [](EC2Handler&, SSMHandler& ssm) { return ssm.SendPowerShellCommand("i-1", "dir", ""); }},
    };
}
} // namespace

TEST_F(ComputeTest, AnExpiredTokenLogsInOnceAndRepeatsAtMostOnce)
{
    LogIn();
    m_services.AddReservation({{"i-1", "running", "c"}});
    EC2Handler ec2(&m_user);
    SSMHandler ssm(&m_user);
    for (const ComputeOperation& operation : Operations())
    {
        m_reloginWorks = true;
        // Each round starts from the first session token.
        ASSERT_EQ(m_user.LogIn({"j@ex.com", "pw", false}), 0);
        ec2.SetCredentials();
        ssm.SetCredentials();
        const int logins = m_tokenLogins.load();
        size_t sent = m_services.Count(operation.service);

        // Renewed: the repeat is signed with the new session token and succeeds.
        m_services.FailNext(1, "ExpiredToken");
        EXPECT_TRUE(operation.run(ec2, ssm)) << operation.name;
        EXPECT_EQ(m_tokenLogins.load(), logins + 1) << operation.name;
        ASSERT_EQ(m_services.Count(operation.service), sent + 2) << operation.name;
        const ComputeStandIns::Seen repeat = m_services.Requests().back();
        EXPECT_EQ(repeat.exchange.Header("x-amz-security-token"), "ST2") << operation.name;
        EXPECT_TRUE(repeat.signatureValid) << operation.name;
        sent += 2;

        // Still expired after the login: no second repeat, and the failure is logged.
        {
            ZvTest::LogCapture log;
            m_services.FailNext(2, "ExpiredToken");
            EXPECT_FALSE(operation.run(ec2, ssm)) << operation.name;
            EXPECT_EQ(m_tokenLogins.load(), logins + 2) << operation.name;
            EXPECT_EQ(m_services.Count(operation.service), sent + 2) << operation.name;
            EXPECT_TRUE(log.Contains(std::string(operation.failureText) + "ExpiredToken scripted")) << operation.name;
            sent += 2;
        }

        // A failed login repeats nothing.
        {
            m_reloginWorks = false;
            ZvTest::LogCapture log;
            m_services.FailNext(1, "ExpiredToken");
            EXPECT_FALSE(operation.run(ec2, ssm)) << operation.name;
            EXPECT_EQ(m_tokenLogins.load(), logins + 3) << operation.name;
            EXPECT_EQ(m_services.Count(operation.service), sent + 1) << operation.name;
            EXPECT_TRUE(log.Contains(std::string(operation.failureText) + "ExpiredToken scripted")) << operation.name;
        }
        // Another error is never repeated and needs no login.
        {
            m_services.FailNext(1, "UnauthorizedOperation");
            const int before = m_tokenLogins.load();
            const size_t requests = m_services.Count(operation.service);
            EXPECT_FALSE(operation.run(ec2, ssm)) << operation.name;
            EXPECT_EQ(m_tokenLogins.load(), before);
            EXPECT_EQ(m_services.Count(operation.service), requests + 1) << operation.name;
        }
    }
}

TEST_F(ComputeTest, NothingIsSentBeforeSetCredentialsOrAfterClearCredentials)
{
    LogIn();
    m_services.AddReservation({{"i-1", "running", "c"}});
    EC2Handler ec2(&m_user);
    SSMHandler ssm(&m_user);
    const auto refusedEverything = [&](const char* when) {
        for (const ComputeOperation& operation : Operations())
        {
            ZvTest::LogCapture log;
            EXPECT_FALSE(operation.run(ec2, ssm)) << operation.name << " " << when;
            EXPECT_TRUE(log.Contains(std::string(operation.failureText) + "not signed in to the cloud"))
                << operation.name << " " << when;
        }
        EXPECT_TRUE(m_services.Requests().empty()) << when;
    };
    refusedEverything("before");

    ec2.SetCredentials();
    ssm.SetCredentials();
    ec2.ClearCredentials();
    ssm.ClearCredentials();
    refusedEverything("after clearing");

    // Logged out, the account has no compute credentials to sign with.
    m_user.LogOut();
    {
        ZvTest::LogCapture log;
        ec2.SetCredentials();
        ssm.SetCredentials();
        EXPECT_TRUE(log.Contains("EC2 credentials not set"));
        EXPECT_TRUE(log.Contains("SSM credentials not set"));
    }
    refusedEverything("logged out");

    // Signed in again, everything works.
    LogIn();
    ec2.SetCredentials();
    ssm.SetCredentials();
    for (const ComputeOperation& operation : Operations())
        EXPECT_TRUE(operation.run(ec2, ssm)) << operation.name;
}

TEST(ComputeAccountUserId, IsTheLastPieceOfTheComputeRole)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a:b:c", "c"}, {"abc", "abc"}, {"", ""}, {"arn:aws:iam::", ""}};
    for (const auto& [role, user] : cases)
        EXPECT_EQ(CloudSdk::UserIdFromRoleId(role), user) << role;
}
