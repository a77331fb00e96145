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
// Points the user's data and temporary folders into a fresh folder for the
// lifetime of the object, so that the configuration, the libraries and the card
// store start empty and vanish afterwards.
class StartupTestEnvironment
{
public:
    StartupTestEnvironment()
    {
        for (const char* name : {"XDG_DATA_HOME", "TMPDIR"})
        {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        boost::filesystem::create_directories(m_dir / "data");
        boost::filesystem::create_directories(m_dir / "tmp");
        setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
        setenv("TMPDIR", (m_dir / "tmp").string().c_str(), 1);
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
