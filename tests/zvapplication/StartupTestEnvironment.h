#pragma once

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// Points the home, the user's configuration, data and state folders, the temporary
// folder and the IPC socket's folder into a fresh folder for the lifetime of the
// object, so that the configuration, the libraries and the card store start empty
// and vanish afterwards, and applications of tests side by side never meet.
class StartupTestEnvironment
{
public:
    StartupTestEnvironment()
    {
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_STATE_HOME", "state"}, {"TMPDIR", "tmp"},
        };
        for (const auto& [name, folder] : folders)
        {
            boost::filesystem::create_directories(m_dir / folder);
            m_variables.push_back(std::make_unique<ScopedEnvironmentVariable>(name, (m_dir / folder).string()));
        }
        // The application's IPC socket: a folder that the listener makes for this user alone.
        m_variables.push_back(std::make_unique<ScopedEnvironmentVariable>("ZV_IPC_FOLDER", (m_dir / "ipc").string()));
    }

    StartupTestEnvironment(const StartupTestEnvironment&) = delete;
    StartupTestEnvironment& operator=(const StartupTestEnvironment&) = delete;

    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> m_variables;
};
} // namespace ZvTest
