#include "cloudcompute/SSMHandler.h"

#include "platform/cloudsdk/SSMClient.h"

SSMHandler::SSMHandler(UserAuthenticator* authenticator)
    : m_session(authenticator, ComputeAccount::kCommandEndpointSetting)
{
}

SSMHandler::~SSMHandler() = default;

void SSMHandler::SetCredentials()
{
    m_session.SetCredentials("SSM");
}

void SSMHandler::ClearCredentials()
{
    m_session.ClearCredentials();
}

bool SSMHandler::SendPowerShellCommand(const std::string& instanceId, const std::string& command,
                                       const std::string& workingDirectory)
{
    static const std::string kFailure = "SSM error running PowerShell command: ";
    const std::shared_ptr<CloudSdk::SSMClient> client = m_session.CurrentClient();
    if (!client)
    {
        ComputeAccount::LogFailure(kFailure + "not signed in to the cloud");
        return false;
    }
    if (instanceId.empty())
    {
        ComputeAccount::LogFailure(kFailure + "no instance id given");
        return false;
    }
    CloudSdk::SendCommandRequest request;
    request.instanceIds = {instanceId};
    request.documentName = kPowerShellDocument;
    request.parameters["commands"] = {command};
    if (!workingDirectory.empty())
        request.parameters["workingDirectory"] = {workingDirectory};
    const CloudSdk::Outcome<std::string> outcome =
        m_session.Run(client, [&request](const CloudSdk::SSMClient& ssm) { return ssm.SendCommand(request); });
    if (!outcome.IsSuccess())
    {
        ComputeAccount::LogFailure(kFailure + outcome.GetError().GetMessage());
        return false;
    }
    return true;
}
