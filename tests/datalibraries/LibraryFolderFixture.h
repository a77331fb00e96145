#pragma once

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace ZvTest
{
// Points the program-data and local application-data folders into a fresh folder.
class LibraryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        boost::filesystem::create_directories(ProgramData());
        boost::filesystem::create_directories(m_dir / "data" / "Zovista");
    }
    void TearDown() override
    {
        m_state.reset();
        m_data.reset();
    }

    boost::filesystem::path ProgramData() const { return m_dir / "state" / "Zovista"; }

    static std::string ReadText(const boost::filesystem::path& path)
    {
        std::ifstream in(path.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteText(const boost::filesystem::path& path, const std::string& text)
    {
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary) << text;
    }
    // A file that the project container recognises as a project file by its magic.
    static void WriteProjectStub(const boost::filesystem::path& path)
    {
        const char magic[4] = {0x7A, 0x76, 0x67, 0x6C};
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary).write(magic, 4);
    }

    TempDir m_dir;
    std::optional<ScopedEnvironmentVariable> m_state;
    std::optional<ScopedEnvironmentVariable> m_data;
};
} // namespace ZvTest
