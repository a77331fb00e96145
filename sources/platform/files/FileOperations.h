#pragma once

#include <boost/filesystem/path.hpp>

#include <ctime>

// File operations whose form depends on the operating system.
namespace TQ::Platform
{
// Moves a file or folder, replacing a destination file; across file systems it
// copies and then removes the source. True on success.
bool MoveReplacing(const boost::filesystem::path& source, const boost::filesystem::path& destination);

// True when the entry exists and its data lies on local storage.
bool IsDataLocal(const boost::filesystem::path& path);

// The entry's creation time; false when the file system does not keep one.
bool GetCreationTime(const boost::filesystem::path& path, std::time_t& time);

// True when another process holds the file open so that it may not be deleted.
// No such locks exist here, so the answer is always false.
bool IsHeldOpenExclusively(const boost::filesystem::path& path);

// Lets the owner's group read and write the entry (0664 files, 0775 folders).
void GrantGroupReadWrite(const boost::filesystem::path& path);
} // namespace TQ::Platform
