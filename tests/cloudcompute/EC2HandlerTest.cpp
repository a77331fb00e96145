#include "ComputeFixture.h"

#include "cloudcompute/EC2Handler.h"
#include "support/LogCapture.h"

namespace
{
std::vector<std::pair<std::string, std::string>> Listed(const InstanceDetailsList& list)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const EC2Handler::InstanceDetails& details : list)
        out.emplace_back(details.instanceID, details.instanceState);
    return out;
}
} // namespace

TEST_F(ComputeTest, DescribeInstancesFiltersOnTheRolesUserIdAndKeepsTheAnswersOrder)
{
    LogIn();
    EC2Handler handler(&m_user);
    handler.SetCredentials();

    // Nothing tagged for the user yet: an empty list after one request.
    EXPECT_TRUE(handler.DescribeInstances().empty());
    ASSERT_EQ(m_services.Count("ec2"), 1u);

    m_services.AddReservation({{"i-2", "stopped", "c"}, {"i-1", "running", "c"}, {"i-9", "running", "b"}});
    m_services.AddReservation({{"i-3", "pending", "c"}});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"i-2", "stopped"}, {"i-1", "running"}, {"i-3", "pending"}};
    EXPECT_EQ(Listed(handler.DescribeInstances()), expected);

    const std::vector<ComputeStandIns::Seen> seen = m_services.Requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const ComputeStandIns::Seen& request : seen)
    {
        EXPECT_TRUE(request.signatureValid) << request.exchange.body;
        EXPECT_EQ(request.exchange.method, "POST");
        EXPECT_EQ(request.exchange.target, "/");
        EXPECT_EQ(request.exchange.Header("x-amz-security-token"), "ST1");
        const std::multimap<std::string, std::string> expectedForm = {{"Action", "DescribeInstances"},
                                                                      {"Version", "2016-11-15"},
                                                                      {"Filter.1.Name", "tag:UserID"},
                                                                      {"Filter.1.Value.1", "c"}};
        EXPECT_EQ(request.form, expectedForm);
    }
}

TEST_F(ComputeTest, StartAndStopSendTheInstanceIdAsOneParameter)
{
    LogIn();
    m_services.AddReservation({{"i-1", "stopped", "c"}});
    EC2Handler handler(&m_user);
    handler.SetCredentials();
    ZvTest::LogCapture log;

    EXPECT_TRUE(handler.StartInstance("i-1"));
    EXPECT_TRUE(handler.StopInstance("i-1"));
    EXPECT_FALSE(log.Contains("EC2 error"));

    EXPECT_FALSE(handler.StartInstance("i-404"));
    EXPECT_TRUE(log.Contains("EC2 error starting instance i-404: The instance ID 'i-404' does not exist"));
    EXPECT_FALSE(handler.StopInstance("i-405"));
    EXPECT_TRUE(log.Contains("EC2 error stopping instance i-405: The instance ID 'i-405' does not exist"));

    // An id that looks like more parameters stays one value.
    const std::string crafted = "i-1&InstanceId.2=i-1&Action=TerminateInstances";
    EXPECT_FALSE(handler.StartInstance(crafted));
    const ComputeStandIns::Seen last = m_services.Requests().back();
    EXPECT_EQ(last.form.count("InstanceId.1"), 1u);
    EXPECT_EQ(last.form.find("InstanceId.1")->second, crafted);
    EXPECT_EQ(last.form.count("InstanceId.2"), 0u);
    EXPECT_EQ(last.form.find("Action")->second, "StartInstances");
    EXPECT_EQ(last.form.count("Action"), 1u);

    const std::vector<ComputeStandIns::Seen> seen = m_services.Requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].form.find("Action")->second, "StartInstances");
    EXPECT_EQ(seen[1].form.find("Action")->second, "StopInstances");
    for (const ComputeStandIns::Seen& request : seen)
        EXPECT_TRUE(request.signatureValid);
}

TEST_F(ComputeTest, AnswersThatAreNotTheServicesXmlFailAndAreLogged)
{
    LogIn();
    m_services.AddReservation({{"i-1", "stopped", "c"}});
    EC2Handler handler(&m_user);
    handler.SetCredentials();

    struct Case
    {
        const char* body;
        bool describe;
    };
    const Case cases[] = {
        {"not xml at all", true},
        {"<DescribeInstancesResponse><reservationSet><item><instancesSet><item><instanceState><name>running"
         "</name></instanceState></item></instancesSet></item></reservationSet></DescribeInstancesResponse>",
         true},
        {"<StopInstancesResponse/>", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        ZvTest::HttpReply reply;
        reply.body = c.body;
        reply.contentType = "text/xml";
        m_services.AnswerNextWith(reply);
        ZvTest::LogCapture log;
        if (c.describe)
        {
            EXPECT_TRUE(handler.DescribeInstances().empty()) << c.body;
            EXPECT_TRUE(log.Contains("EC2 error describing instances: Malformed answer")) << c.body;
        }
        else
        {
            EXPECT_FALSE(handler.StartInstance("i-1")) << c.body;
            EXPECT_TRUE(log.Contains("EC2 error starting instance i-1: Malformed answer")) << c.body;
        }
    }
    // An error status whose body is not the service's error form still fails with its status.
    ZvTest::HttpReply broken;
    broken.status = 503;
    broken.body = "<html>busy</html>";
    m_services.AnswerNextWith(broken);
    ZvTest::LogCapture log;
    EXPECT_FALSE(handler.StopInstance("i-1"));
    EXPECT_TRUE(log.Contains("EC2 error stopping instance i-1: The cloud service answered HTTP 503"));
}
