#include "platform/knownfolders/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace TQ::Platform
{
namespace
{
using boost::filesystem::path;

// The XDG rules ignore relative values.
path AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return path(value);
}

path Home()
{
    return AbsoluteFromEnvironment("HOME");
}

path UnderHome(const char* relative)
{
    const path home = Home();
    return home.empty() ? path() : home / relative;
}

path BaseDirectory(const char* variable, const char* fallback)
{
    const path fromEnvironment = AbsoluteFromEnvironment(variable);
    return fromEnvironment.empty() ? UnderHome(fallback) : fromEnvironment;
}

// A user directory: the environment, then the line VARIABLE="$HOME/..." of
// user-dirs.dirs in the configuration folder, then the default under HOME.
path UserDirectory(const char* variable, const char* fallback)
{
    path found = AbsoluteFromEnvironment(variable);
    if (!found.empty())
        return found;

    const path config = BaseDirectory("XDG_CONFIG_HOME", ".config");
    if (!config.empty())
    {
        std::ifstream dirs((config / "user-dirs.dirs").string());
        const std::string prefix = std::string(variable) + "=\"";
        std::string line;
        while (std::getline(dirs, line))
        {
            if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
                continue;
            std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
            if (value.compare(0, 5, "$HOME") == 0)
            {
                const path home = Home();
                if (home.empty())
                    continue;
                value = home.string() + value.substr(5);
            }
            if (!value.empty() && value[0] == '/')
                return path(value);
        }
    }
    return UnderHome(fallback);
}
} // namespace

path GetKnownFolder(KnownFolder folder)
{
    switch (folder)
    {
    case KnownFolder::RoamingAppData:
        return BaseDirectory("XDG_CONFIG_HOME", ".config");
    case KnownFolder::LocalAppData:
        return BaseDirectory("XDG_DATA_HOME", ".local/share");
    case KnownFolder::ProgramData:
        return BaseDirectory("XDG_STATE_HOME", ".local/state");
    case KnownFolder::Pictures:
        return UserDirectory("XDG_PICTURES_DIR", "Pictures");
    case KnownFolder::Videos:
        return UserDirectory("XDG_VIDEOS_DIR", "Videos");
    case KnownFolder::Music:
        return UserDirectory("XDG_MUSIC_DIR", "Music");
    case KnownFolder::Documents:
        return UserDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case KnownFolder::ProgramFiles:
        return path("/opt");
    case KnownFolder::Temp:
    {
        const path temp = AbsoluteFromEnvironment("TMPDIR");
        return temp.empty() ? path("/tmp") : temp;
    }
    case KnownFolder::Profile:
        return Home();
    }
    return {};
}
} // namespace TQ::Platform
