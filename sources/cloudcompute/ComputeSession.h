#pragma once

#include "platform/cloudsdk/ClientConfiguration.h"
#include "platform/cloudsdk/Credentials.h"
#include "platform/cloudsdk/Outcome.h"

#include <memory>
#include <mutex>
#include <string>

class UserAuthenticator;

// What both compute handlers hold of the signed-in account: its compute credential
// set, the user id of its role and the one client that signs with them. Operations
// before SetCredentials or after ClearCredentials find no client and are refused, so
// nothing goes out under rights that were given up.
template <class Client>
class ComputeSession
{
public:
    // endpointSetting names the service's address; the region is shared by both services.
    ComputeSession(UserAuthenticator* authenticator, const char* endpointSetting)
        : m_authenticator(authenticator), m_endpointSetting(endpointSetting)
    {
    }

    // Builds a new client from the account's compute credentials; false, logged under
    // the service's name, when there is no account or it holds no credentials.
    bool SetCredentials(const char* serviceName);
    void ClearCredentials();

    // The client, or null when signed out.
    std::shared_ptr<Client> CurrentClient() const;
    std::string UserId() const;

    // Sends a request with the client and applies the expired-token rule: when it fails
    // with "ExpiredToken" and logging in again with the stored user token works, the
    // client signs with the renewed credentials and the request goes once more.
    template <class Send>
    auto Run(const std::shared_ptr<Client>& client, Send send) -> decltype(send(*client));

private:
    bool RenewAfterExpiredToken(const std::shared_ptr<Client>& client, const CloudSdk::CloudError& error);

    UserAuthenticator* const m_authenticator;
    const char* const m_endpointSetting;
    mutable std::mutex m_mutex;
    CloudSdk::Credentials m_credentials;
    std::shared_ptr<Client> m_client;
    std::string m_userId;
};

namespace ComputeAccount
{
// Deployment settings shared by the instance and command services.
constexpr const char* kRegionSetting = "cloudComputeRegion";
constexpr const char* kInstanceEndpointSetting = "cloudInstanceEndpoint";
constexpr const char* kCommandEndpointSetting = "cloudCommandEndpoint";

// The account's compute credential set and the user id of its role.
CloudSdk::Credentials Credentials(const UserAuthenticator& user);
std::string UserId(const UserAuthenticator& user);
// The region and the address of the service named by the setting.
CloudSdk::ClientConfiguration Configuration(const char* endpointSetting);
// True when logging in again with the stored user token worked.
bool LogInAgain(UserAuthenticator& user);
// An error line and the source location of the compute handlers.
void LogFailure(const std::string& line);
} // namespace ComputeAccount

template <class Client>
bool ComputeSession<Client>::SetCredentials(const char* serviceName)
{
    if (!m_authenticator)
    {
        ComputeAccount::LogFailure(std::string(serviceName) + " credentials not set: there is no user account");
        return false;
    }
    const CloudSdk::Credentials credentials = ComputeAccount::Credentials(*m_authenticator);
    if (credentials.IsEmpty())
    {
        ComputeAccount::LogFailure(std::string(serviceName) +
                                 " credentials not set: the account holds none (is the user logged in?)");
        ClearCredentials();
        return false;
    }
    auto client = std::make_shared<Client>(credentials, ComputeAccount::Configuration(m_endpointSetting));
    std::lock_guard lock(m_mutex);
    m_credentials = credentials;
    m_userId = ComputeAccount::UserId(*m_authenticator);
    m_client = std::move(client);
    return true;
}

template <class Client>
void ComputeSession<Client>::ClearCredentials()
{
    std::lock_guard lock(m_mutex);
    m_credentials = {};
    m_userId.clear();
    m_client.reset();
}

template <class Client>
std::shared_ptr<Client> ComputeSession<Client>::CurrentClient() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}

template <class Client>
std::string ComputeSession<Client>::UserId() const
{
    std::lock_guard lock(m_mutex);
    return m_userId;
}

template <class Client>
bool ComputeSession<Client>::RenewAfterExpiredToken(const std::shared_ptr<Client>& client,
                                                    const CloudSdk::CloudError& error)
{
    if (error.exceptionName != "ExpiredToken" || !m_authenticator || !ComputeAccount::LogInAgain(*m_authenticator))
        return false;
    const CloudSdk::Credentials renewed = ComputeAccount::Credentials(*m_authenticator);
    {
        std::lock_guard lock(m_mutex);
        if (m_client == client)
            m_credentials = renewed;
    }
    client->SetCredentials(renewed);
    return true;
}

template <class Client>
template <class Send>
auto ComputeSession<Client>::Run(const std::shared_ptr<Client>& client, Send send) -> decltype(send(*client))
{
    auto outcome = send(*client);
    if (!outcome.IsSuccess() && RenewAfterExpiredToken(client, outcome.GetError()))
        outcome = send(*client);
    return outcome;
}
