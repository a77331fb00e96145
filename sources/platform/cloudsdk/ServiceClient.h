#pragma once

#include "platform/cloudsdk/ClientConfiguration.h"
#include "platform/cloudsdk/Credentials.h"
#include "platform/cloudsdk/Outcome.h"
#include "platform/cloudsdk/RestExchange.h"

#include <mutex>

namespace CloudSdk
{
// What every client of a cloud service holds: where it talks to and the credentials
// it signs with. The credentials may be renewed while requests run on other threads.
class ServiceClient
{
public:
    ServiceClient(Credentials credentials, ClientConfiguration config);
    virtual ~ServiceClient() = default;

    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    // Later requests are signed with these.
    void SetCredentials(const Credentials& credentials);
    Credentials GetCredentials() const;
    const ClientConfiguration& GetConfiguration() const { return m_config; }

protected:
    // One signed exchange on the calling thread.
    Outcome<RestAnswer> Send(const RestRequest& request) const;

private:
    const ClientConfiguration m_config;
    mutable std::mutex m_credentialsMutex;
    Credentials m_credentials;
};
} // namespace CloudSdk
