#pragma once

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace ZvTest
{
// Points the program-data and local application-data folders into a fresh folder.
class LibraryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME"})
            m_previous.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        setenv("XDG_STATE_HOME", (m_dir / "state").string().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_dir / "data").string().c_str(), 1);
        boost::filesystem::create_directories(ProgramData());
        boost::filesystem::create_directories(m_dir / "data" / "Zovista");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_previous)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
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
    std::vector<std::pair<std::string, std::string>> m_previous;
};
} // namespace ZvTest
