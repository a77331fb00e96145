#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

// The narration tree on disk as the narration library walks it. Library paths are
// relative to the program-data folder (narration/Anatomy/Heart.zvn).
namespace NarrationTree
{
boost::filesystem::path Absolute(const boost::filesystem::path& libraryPath);
// The library path of an absolute path inside the program-data folder; empty for
// one outside it.
boost::filesystem::path LibraryPathOf(const boost::filesystem::path& absolute);
bool IsFolderOnDisk(const boost::filesystem::path& absolute);
// The names in a folder, in the order the file system gives them, or oldest first.
std::vector<std::string> ListFolder(const boost::filesystem::path& absolute, bool byCreationTime = false);
// The names in a library folder, in the order the file system gives them.
std::vector<std::string> Entries(const boost::filesystem::path& libraryFolder);
} // namespace NarrationTree
