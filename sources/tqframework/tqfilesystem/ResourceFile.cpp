#include "tqframework/tqfilesystem/ResourceFile.h"

#include <mutex>

namespace TQ
{
namespace
{
std::mutex s_mutex;
ResourceOpener s_opener;
} // namespace

FileHandle OpenResourceFile(const boost::filesystem::path& path)
{
    ResourceOpener opener;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        opener = s_opener;
    }
    if (opener)
        return opener(path);
    return FileHandle();
}

void SetResourceOpener(ResourceOpener opener)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_opener = std::move(opener);
}
} // namespace TQ
