#pragma once

#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TQ
{
// The file system's search lists, which the tests put back after each test.
class FileSystemTestPeer
{
public:
    static std::vector<std::string>& SearchFolders() { return FileSystem::SearchFolders(); }
    static std::vector<ZipReaderPtr>& Archives() { return FileSystem::Archives(); }
};
} // namespace TQ

namespace ZvTest
{
// Adds the folder to the resource search list unless it is there already. The list
// is put back after each test and each suite (tests/support/main/ProcessStateProbes.cpp),
// so a helper that sets up resources for several tests calls this for each of them.
inline void EnsureResourcesSearchPath(const std::string& folder)
{
    const std::vector<std::string>& folders = TQ::FileSystemTestPeer::SearchFolders();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        TQ::FileSystem::AddResourcesSearchPath(folder);
}

// The same for an archive already opened.
inline void EnsureArchive(const TQ::ZipReaderPtr& archive)
{
    const std::vector<TQ::ZipReaderPtr>& archives = TQ::FileSystemTestPeer::Archives();
    if (archive && std::find(archives.begin(), archives.end(), archive) == archives.end())
        TQ::FileSystem::AddArchive(archive);
}
} // namespace ZvTest
