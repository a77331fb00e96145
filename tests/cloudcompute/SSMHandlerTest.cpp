#include "ComputeFixture.h"

#include "cloudcompute/SSMHandler.h"
#include "support/JsonText.h"
#include "support/LogCapture.h"

TEST_F(ComputeTest, PowerShellCommandsGoAsOneEntryWithTheDirectoryOnlyWhenGiven)
{
    LogIn();
    m_services.AddReservation({{"i-1", "running", "c"}});
    SSMHandler handler(&m_user);
    handler.SetCredentials();

    const std::string command = "Get-Process | Select-Object -First 3; Write-Output \"a&b\"\nexit 0";
    EXPECT_TRUE(handler.SendPowerShellCommand("i-1", command, ""));
    EXPECT_TRUE(handler.SendPowerShellCommand("i-1", "dir", "C:\\Users\\Public"));

    const std::vector<ComputeStandIns::Seen> seen = m_services.Requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const ComputeStandIns::Seen& request : seen)
    {
        EXPECT_TRUE(request.signatureValid);
        EXPECT_EQ(request.exchange.Header("X-Amz-Target"), "AmazonSSM.SendCommand");
        EXPECT_EQ(request.exchange.Header("Content-Type"), "application/x-amz-json-1.1");
    }
    const Json::Value first = ZvTest::ParseJson(seen[0].exchange.body);
    EXPECT_EQ(first["DocumentName"].asString(), "AWS-RunPowerShellScript");
    ASSERT_EQ(first["InstanceIds"].size(), 1u);
    EXPECT_EQ(first["InstanceIds"][0].asString(), "i-1");
    EXPECT_EQ(first["Parameters"].getMemberNames(), std::vector<std::string>{"commands"});
    ASSERT_EQ(first["Parameters"]["commands"].size(), 1u);
    EXPECT_EQ(first["Parameters"]["commands"][0].asString(), command);

    const Json::Value second = ZvTest::ParseJson(seen[1].exchange.body);
    ASSERT_EQ(second["Parameters"]["workingDirectory"].size(), 1u);
    EXPECT_EQ(second["Parameters"]["workingDirectory"][0].asString(), "C:\\Users\\Public");
    EXPECT_EQ(second["Parameters"]["commands"][0].asString(), "dir");
}

TEST_F(ComputeTest, ARefusedOrUnreadableCommandAnswerIsFalseAndLogged)
{
    LogIn();
    SSMHandler handler(&m_user);
    handler.SetCredentials();
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(handler.SendPowerShellCommand("i-404", "dir", ""));
        EXPECT_TRUE(log.Contains("SSM error running PowerShell command: Instances [[i-404]] not in a valid state"));
    }
    m_services.AddReservation({{"i-1", "running", "c"}});
    for (const char* body : {"[]", "{\"NoCommand\":1}", "not json"})
    {
        ZvTest::HttpReply reply;
        reply.body = body;
        reply.contentType = "application/x-amz-json-1.1";
        m_services.AnswerNextWith(reply);
        ZvTest::LogCapture log;
        EXPECT_FALSE(handler.SendPowerShellCommand("i-1", "dir", "")) << body;
        EXPECT_TRUE(log.Contains("SSM error running PowerShell command: Malformed answer")) << body;
    }
}
