#include "tqframework/tqfilesystem/ResourceArchiveKey.h"

#include <mutex>

#ifndef ZV_RESOURCE_ARCHIVE_KEY
#error "The build defines the resource archive key's default"
#endif

namespace TQ
{
namespace
{
std::mutex s_keyMutex;
std::string& Key()
{
    static std::string key = ZV_RESOURCE_ARCHIVE_KEY;
    return key;
}
} // namespace

std::string GetResourceArchiveKey()
{
    std::lock_guard<std::mutex> lock(s_keyMutex);
    return Key();
}

void SetResourceArchiveKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(s_keyMutex);
    Key() = key;
}
} // namespace TQ
