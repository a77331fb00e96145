#pragma once

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// Points the home, the user's configuration, data and state folders and the
// temporary folder into a fresh folder for the lifetime of the object, so that the
// configuration, the libraries and the card store start empty and vanish afterwards.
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
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            boost::filesystem::create_directories(m_dir / folder);
            setenv(name, (m_dir / folder).string().c_str(), 1);
        }
    }

    ~StartupTestEnvironment()
    {
        for (const auto& [name, value] : m_saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    StartupTestEnvironment(const StartupTestEnvironment&) = delete;
    StartupTestEnvironment& operator=(const StartupTestEnvironment&) = delete;

    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
} // namespace ZvTest
