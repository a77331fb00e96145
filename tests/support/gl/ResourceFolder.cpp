#include "support/gl/ResourceFolder.h"

#include "support/ResourceLists.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <stdexcept>

namespace ZvTest
{
ResourceFolder::ResourceFolder()
{
    TQ::FileSystem::AddResourcesSearchPath(m_dir.Path().string());
}

void ResourceFolder::Write(const std::string& path, const std::string& bytes) const
{
    // A folder kept for several tests is searched again after the search list was put
    // back at the end of a test.
    EnsureResourcesSearchPath(m_dir.Path().string());
    const boost::filesystem::path full = m_dir / path;
    boost::filesystem::create_directories(full.parent_path());
    std::ofstream out(full.string(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full.string());
}

void ResourceFolder::Remove(const std::string& path) const
{
    boost::filesystem::remove(m_dir / path);
}
} // namespace ZvTest
