#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// File operations whose form depends on the operating system.
namespace TQ::Platform
{
// Moves a file or folder, replacing a destination file; across file systems it
// copies and then removes the source. True on success.
bool MoveReplacing(const boost::filesystem::path& source, const boost::filesystem::path& destination);

// Swaps two existing entries of one file system in one step (each name always names
// one of the two), so that nothing is ever missing at either name. False with the
// reason when they could not be swapped; unsupported is then true when the file system
// or kernel cannot swap at all, and the caller may move them one after the other.
bool ExchangeEntries(const boost::filesystem::path& first, const boost::filesystem::path& second,
                     bool& unsupported, std::string& error);

// Creates a new, empty file beside target, named after it with six random
// characters appended, and opens it for reading and writing. It is always a new
// entry (created exclusively, so no file or link that stands at that name is ever
// opened), with the permissions a new file gets from the user's file mode mask.
// The caller renames it over the target once it is complete. Null, with created
// empty, when no such file can be made.
std::FILE* CreateUniqueFileBeside(const boost::filesystem::path& target, boost::filesystem::path& created);

// Opens an existing regular file for reading, or for reading and writing, without
// following a link at its name: a link, a folder or anything else that is not a plain
// file is never opened. Null with the reason when it is not opened ("is a link" for a
// link at the name).
std::FILE* OpenExistingFileNoFollow(const boost::filesystem::path& path, bool forUpdate, std::string& why);

// The longest file name, in bytes, that the file system of the folder takes (255
// when it does not say).
size_t MaxFileNameBytes(const boost::filesystem::path& folder);

// Why this process cannot write the existing file, or make entries in the existing
// folder ("Read-only file system", "Permission denied"); empty when it can.
std::string WhyNotWritable(const boost::filesystem::path& path);

// True when the entry exists and its data lies on local storage.
bool IsDataLocal(const boost::filesystem::path& path);

// What tells a file's content changed without reading it: its size and the time of
// its last change, to the nanosecond.
struct FileStamp
{
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file the path names (links followed); false when it cannot be read.
bool ReadFileStamp(const boost::filesystem::path& path, FileStamp& stamp);

// The entry's creation time; false when the file system does not keep one.
bool GetCreationTime(const boost::filesystem::path& path, std::time_t& time);

// True when another process holds the file open so that it may not be deleted.
// No such locks exist here, so the answer is always false.
bool IsHeldOpenExclusively(const boost::filesystem::path& path);

// Lets the owner's group read and write the entry (0664 files, 0775 folders).
void GrantGroupReadWrite(const boost::filesystem::path& path);
} // namespace TQ::Platform
