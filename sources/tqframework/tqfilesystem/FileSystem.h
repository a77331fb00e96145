#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <ctime>
#include <string>
#include <vector>

namespace TQ
{
struct Location
{
    // Where a relative path is looked for. Kinds with a base folder keep the
    // application's files in its sub-folder "Zovista".
    enum Type
    {
        Resources = 0,      // the added archives, then the resource search folders
        RoamingAppData = 1,
        LocalAppData = 2,
        UserPictures = 3,
        UserVideos = 4,
        ProgramData = 5,
        ProgramFiles = 6,
        Documents = 7,
        Temp = 8,
        WorkingDir = 9,     // the path as it stands
        UserMusic = 10,
        User = 11,
        InstallationDir = 12, // the working folder's grandparent
    };
};

// Turns a relative path and a location kind into an open file or an absolute path,
// and lists, copies, renames and deletes files. The archive and search-folder lists
// are filled at start-up, before other threads use them, and only read afterwards.
class FileSystem
{
public:
    static void AddArchive(ZipReaderPtr archive);
    static void AddResourcesSearchPath(const std::string& folder);

    // An empty handle when nothing was found under Resources; a handle whose file is
    // not valid when a disk file cannot be opened.
    static FileHandle OpenFile(const boost::filesystem::path& path, IFile::MODE mode = IFile::FILE_READ,
                               Location::Type location = Location::Resources);
    static FileHandle OpenFile(const std::string& path, IFile::MODE mode = IFile::FILE_READ,
                               Location::Type location = Location::Resources);
    static FileHandle OpenFile(const char* path, IFile::MODE mode = IFile::FILE_READ,
                               Location::Type location = Location::Resources);
    // The same for a narrow-string path.
    static FileHandle OpenFileByName(const char* path, IFile::MODE mode = IFile::FILE_READ,
                                     Location::Type location = Location::Resources);
    // Resources, then the working folder, then the local application data folder.
    static FileHandle OpenFileAuto(const boost::filesystem::path& path, IFile::MODE mode = IFile::FILE_READ);

    // Empty when nothing was found (Resources, WorkingDir).
    // A new file beside target, under a unique name that begins with the target's,
    // open for writing: created exclusively, so never an existing file or a link
    // someone placed there. Meant to be written and then renamed over the target.
    // An invalid handle, with created empty, when it cannot be made.
    static FileHandle CreateFileBeside(const boost::filesystem::path& target, boost::filesystem::path& created);
    // An existing plain file on disk, opened to read (FILE_READ) or to read and write
    // (any other mode) without following a link at its name; an invalid handle, with
    // the reason in why ("is a link"), otherwise. For the files the engine keeps in a
    // folder that others may write into.
    static FileHandle OpenOwnFile(const boost::filesystem::path& path, IFile::MODE mode, std::string& why);
    static boost::filesystem::path GetAbsolutePath(const boost::filesystem::path& path, Location::Type location);
    static bool IsFile(const boost::filesystem::path& path, Location::Type location = Location::Resources);
    static bool IsDirectory(const boost::filesystem::path& path, Location::Type location = Location::Resources);
    static bool IsNonEmptyFile(const boost::filesystem::path& path, Location::Type location = Location::Resources);
    static bool IsLocal(const boost::filesystem::path& path, Location::Type location = Location::Resources);

    // Appends the names (not paths) in the pattern's folder that match its last
    // component ("?" one character, "*" any run). Looks on disk, then in the
    // archives, then under the search folders. False when the folder is nowhere.
    static bool GetFileList(const std::string& pattern, std::vector<std::string>& names, bool sort = false);

    static void Copy(const boost::filesystem::path& source, Location::Type sourceLocation,
                     const boost::filesystem::path& destination, Location::Type destinationLocation = Location::WorkingDir);
    static void Delete(const boost::filesystem::path& path, Location::Type location);
    static bool Rename(const boost::filesystem::path& source, const boost::filesystem::path& destination,
                       Location::Type location);
    // Creates one folder whose parent exists; false when it already stood there.
    static bool MkDir(const boost::filesystem::path& path);
    // The last-write time of the archive, search-folder file or file that holds the path.
    static void GetTimes(const boost::filesystem::path& path, std::time_t& t1, std::time_t& t2, std::time_t& t3);
    static void GrantAllUsersFilePermission(const boost::filesystem::path& path);
    static void DumpSystemPaths();
    // The local time as "YYYY-MM-DD_hh-mm-ss", for file names.
    static std::string GenDateTimeSecStr();
    static std::string GetNativePathString(const boost::filesystem::path& path);
    // The parent folder followed by a separator.
    static std::string GetNativeParentPathString(const boost::filesystem::path& path);
    // UTF-8 bytes as a path; malformed UTF-8 raises std::range_error.
    static boost::filesystem::path GetPathFromBytes(const char* bytes);

private:
    friend class FileSystemTestPeer;

    // The lists as they stand, in search order: the tests put them back after each
    // test, so that one test's folders never reach the next.
    static std::vector<std::string>& SearchFolders();
    static std::vector<ZipReaderPtr>& Archives();
};
} // namespace TQ
