#include "usagereporter/InstallationIdentity.h"

#include "configsettings/ConfigManager.h"

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>

namespace UsageReports
{
std::string InstallationIdentity()
{
    std::string id = ConfigManager::GetStringVariable(kInstallationIdSetting);
    if (!id.empty())
        return id;
    id = boost::uuids::to_string(boost::uuids::random_generator()());
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    ConfigManager::SetStringVariable(kInstallationIdSetting, id);
    ConfigManager::SaveConfig();
    return id;
}
} // namespace UsageReports
