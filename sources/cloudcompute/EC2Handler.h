#pragma once

#include "cloudcompute/ComputeSession.h"

#include <string>
#include <vector>

class UserAuthenticator;

namespace CloudSdk
{
class EC2Client;
}

// The signed-in user's cloud machines: the instances tagged with the user's id, and
// starting and stopping one. Each operation blocks the caller for its exchange with
// the instance service (and a re-login when the session token has expired).
class EC2Handler
{
public:
    // One listed instance: its id and the name of its state ("running", "stopped", ...).
    struct InstanceDetails
    {
        std::string instanceID;
        std::string instanceState;
    };

    // Not owned; may be null (nothing can sign in then).
    explicit EC2Handler(UserAuthenticator* authenticator);
    ~EC2Handler();

    EC2Handler(const EC2Handler&) = delete;
    EC2Handler& operator=(const EC2Handler&) = delete;

    // Builds the client from the account's compute credentials.
    void SetCredentials();
    // Forgets the credentials, the user id and the client.
    void ClearCredentials();

    // The instances whose tag "UserID" holds the user's id, in the service's order;
    // empty (logged) on failure.
    std::vector<InstanceDetails> DescribeInstances();
    bool StartInstance(const std::string& instanceId);
    bool StopInstance(const std::string& instanceId);

private:
    bool ChangeState(const std::string& instanceId, bool start);

    ComputeSession<CloudSdk::EC2Client> m_session;
};

using InstanceDetailsList = std::vector<EC2Handler::InstanceDetails>;
