#pragma once

#include "cloudcompute/ComputeSession.h"

#include <string>

class UserAuthenticator;

namespace CloudSdk
{
class SSMClient;
}

// Runs PowerShell commands on the signed-in user's cloud machines through the
// systems-manager service. Only the service's acceptance is awaited, not the run.
class SSMHandler
{
public:
    static constexpr const char* kPowerShellDocument = "AWS-RunPowerShellScript";

    // Not owned; may be null (nothing can sign in then).
    explicit SSMHandler(UserAuthenticator* authenticator);
    ~SSMHandler();

    SSMHandler(const SSMHandler&) = delete;
    SSMHandler& operator=(const SSMHandler&) = delete;

    void SetCredentials();
    void ClearCredentials();

    // The command text goes as given, as one entry; the working directory only when
    // it is not empty. True when the service accepted the command.
    bool SendPowerShellCommand(const std::string& instanceId, const std::string& command,
                               const std::string& workingDirectory);

private:
    ComputeSession<CloudSdk::SSMClient> m_session;
};
