#pragma once

#include <boost/filesystem/path.hpp>

#include <fstream>
#include <iterator>
#include <string>

namespace ZvTest
{
// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream file(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces the file with exactly these bytes.
inline void WriteFile(const boost::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path.string(), std::ios::binary);
    file << text;
}
} // namespace ZvTest
