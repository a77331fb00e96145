#pragma once

#include "configsettings/ConfigManager.h"
#include "support/ResourceLists.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace ZvTest
{
// The user folders of a driver under test live in one temporary folder for the
// whole test program, and the settings come from the assets. The environment, the
// search paths and the settings are put back after each test (support/TestIsolation.h):
// each test that drives a driver prepares them again.
inline void PrepareDriverEnvironment()
{
    static TempDir s_home;
    const std::string home = s_home.Path().string();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    EnsureResourcesSearchPath(ZV_ASSETS_DIR);
    ConfigManager::LoadConfig();
}

// Hides the display from the window system for the life of the object.
class NoDisplay
{
public:
    NoDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_display = display;
        unsetenv("DISPLAY");
    }
    ~NoDisplay()
    {
        if (m_display)
            setenv("DISPLAY", m_display->c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    std::optional<std::string> m_display;
};
} // namespace ZvTest
