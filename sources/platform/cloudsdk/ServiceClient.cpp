#include "platform/cloudsdk/ServiceClient.h"

#include <utility>

namespace CloudSdk
{
ServiceClient::ServiceClient(Credentials credentials, ClientConfiguration config)
    : m_config(std::move(config)), m_credentials(std::move(credentials))
{
}

void ServiceClient::SetCredentials(const Credentials& credentials)
{
    std::lock_guard lock(m_credentialsMutex);
    m_credentials = credentials;
}

Credentials ServiceClient::GetCredentials() const
{
    std::lock_guard lock(m_credentialsMutex);
    return m_credentials;
}

Outcome<RestAnswer> ServiceClient::Send(const RestRequest& request) const
{
    return PerformRest(m_config, GetCredentials(), request);
}
} // namespace CloudSdk
