#include "cloudcompute/EC2Handler.h"

#include "platform/cloudsdk/EC2Client.h"

EC2Handler::EC2Handler(UserAuthenticator* authenticator)
    : m_session(authenticator, ComputeAccount::kInstanceEndpointSetting)
{
}

EC2Handler::~EC2Handler() = default;

void EC2Handler::SetCredentials()
{
    m_session.SetCredentials("EC2");
}

void EC2Handler::ClearCredentials()
{
    m_session.ClearCredentials();
}

std::vector<EC2Handler::InstanceDetails> EC2Handler::DescribeInstances()
{
    std::vector<InstanceDetails> instances;
    const std::shared_ptr<CloudSdk::EC2Client> client = m_session.CurrentClient();
    if (!client)
    {
        ComputeAccount::LogFailure("EC2 error describing instances: not signed in to the cloud");
        return instances;
    }
    const std::vector<CloudSdk::EC2Filter> filters{{"tag:UserID", {m_session.UserId()}}};
    const CloudSdk::Outcome<CloudSdk::DescribeInstancesResult> outcome =
        m_session.Run(client, [&filters](const CloudSdk::EC2Client& ec2) { return ec2.DescribeInstances(filters); });
    if (!outcome.IsSuccess())
    {
        ComputeAccount::LogFailure("EC2 error describing instances: " + outcome.GetError().GetMessage());
        return instances;
    }
    for (const CloudSdk::EC2Instance& instance : outcome.GetResult().instances)
        instances.push_back(InstanceDetails{instance.instanceId, instance.stateName});
    return instances;
}

bool EC2Handler::ChangeState(const std::string& instanceId, bool start)
{
    const std::string failure =
        std::string("EC2 error ") + (start ? "starting" : "stopping") + " instance " + instanceId + ": ";
    const std::shared_ptr<CloudSdk::EC2Client> client = m_session.CurrentClient();
    if (!client)
    {
        ComputeAccount::LogFailure(failure + "not signed in to the cloud");
        return false;
    }
    if (instanceId.empty())
    {
        ComputeAccount::LogFailure(failure + "no instance id given");
        return false;
    }
    const std::vector<std::string> ids{instanceId};
    const CloudSdk::Outcome<CloudSdk::NoResult> outcome =
        m_session.Run(client, [&ids, start](const CloudSdk::EC2Client& ec2) {
            return start ? ec2.StartInstances(ids) : ec2.StopInstances(ids);
        });
    if (!outcome.IsSuccess())
    {
        ComputeAccount::LogFailure(failure + outcome.GetError().GetMessage());
        return false;
    }
    return true;
}

bool EC2Handler::StartInstance(const std::string& instanceId)
{
    return ChangeState(instanceId, true);
}

bool EC2Handler::StopInstance(const std::string& instanceId)
{
    return ChangeState(instanceId, false);
}
