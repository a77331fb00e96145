#pragma once

#include <boost/filesystem/path.hpp>

// The user's and the machine's standard folders, read from the environment on
// every call (so a test can point HOME and XDG_* elsewhere).
namespace TQ::Platform
{
enum class KnownFolder
{
    RoamingAppData, // XDG_CONFIG_HOME, else ~/.config
    LocalAppData,   // XDG_DATA_HOME, else ~/.local/share
    Pictures,       // XDG_PICTURES_DIR (environment, then user-dirs.dirs), else ~/Pictures
    Videos,         // XDG_VIDEOS_DIR, else ~/Videos
    Music,          // XDG_MUSIC_DIR, else ~/Music
    Documents,      // XDG_DOCUMENTS_DIR, else ~/Documents
    ProgramData,    // XDG_STATE_HOME, else ~/.local/state
    ProgramFiles,   // /opt
    Temp,           // TMPDIR, else /tmp
    Profile,        // HOME
};

// The folder, or an empty path when the environment does not name it (no HOME).
boost::filesystem::path GetKnownFolder(KnownFolder folder);
} // namespace TQ::Platform
