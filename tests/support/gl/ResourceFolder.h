#pragma once

#include "support/TempDir.h"

#include <string>

namespace ZvTest
{
// A temporary folder that the file system searches for resources: files written
// here open through TQ::FileSystem::OpenFile(path, FILE_READ, Resources) until the
// folder goes or the test ends (the search list is put back after each test; a
// write adds the folder again).
class ResourceFolder
{
public:
    ResourceFolder();

    // Writes the bytes under the relative path, making its folders, and adds the
    // folder to the search list unless it is there.
    void Write(const std::string& path, const std::string& bytes) const;
    void Remove(const std::string& path) const;
    const boost::filesystem::path& Path() const { return m_dir.Path(); }

private:
    TempDir m_dir;
};
} // namespace ZvTest
