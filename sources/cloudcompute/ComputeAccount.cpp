#include "cloudcompute/ComputeSession.h"

#include "configsettings/ConfigManager.h"
#include "online/accounts/UserAuthenticator.h"
#include "tqframework/logging/Logging.h"

namespace ComputeAccount
{
CloudSdk::Credentials Credentials(const UserAuthenticator& user)
{
    return CloudSdk::Credentials{user.GetAwsTokenID(), user.GetAwsTokenSecret(), user.GetAwsSessionToken()};
}

std::string UserId(const UserAuthenticator& user)
{
    return CloudSdk::UserIdFromRoleId(user.GetAwsRoleID());
}

CloudSdk::ClientConfiguration Configuration(const char* endpointSetting)
{
    CloudSdk::ClientConfiguration config;
    config.region = ConfigManager::GetStringVariable(kRegionSetting);
    config.endpoint = ConfigManager::GetStringVariable(endpointSetting);
    return config;
}

bool LogInAgain(UserAuthenticator& user)
{
    return user.LogInWithToken() == UserAuthenticator::Success;
}

void LogFailure(const std::string& line)
{
    LogMessage(LogError, "%s", line.c_str());
    ZVLOG_LOCATION();
}
} // namespace ComputeAccount
