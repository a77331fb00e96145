#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/ZipRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TQ
{
// Reads a ZIP archive in the engine's layout. The constructor walks the central
// directory once and builds a tree of folders and member names; members then open
// by path as memory files. Members may be opened from several threads.
class ZipReader
{
public:
    struct Directory
    {
        std::map<std::string, Directory> m_subdirectories;
        // Member file name -> index in the member list.
        std::map<std::string, size_t> m_files;
    };

    explicit ZipReader(const FileHandle& file, const char* key = "");

    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The archive starts with a local header and no structural error was found.
    bool IsValid() const { return m_valid; }

    // The member as a memory file named by its full name; an empty handle when it is
    // absent or cannot be read.
    FileHandle OpenFile(const boost::filesystem::path& path) const;
    FileHandle OpenFile(const char* path) const;
    bool FileExists(const boost::filesystem::path& path) const;
    bool DirExists(const boost::filesystem::path& path) const;
    // "/" and "\" both separate; the empty path is the root.
    const Directory* GetDirectory(const boost::filesystem::path& path) const;
    boost::filesystem::path GetFilePath() const { return m_file.GetPath(); }

    // Writes every member below destination. Members whose names would lead outside
    // it are refused with an error line.
    void UnzipTo(const boost::filesystem::path& destination) const;

private:
    struct Member
    {
        std::string name;
        // Where the local ZIP64 extra (when the header points to one) and the data begin.
        uint64_t extraOffset = 0;
        uint64_t dataOffset = 0;
        Zip::LocalHeader header;
    };

    void ReadCentralDirectory();
    bool ReadCentralRecord(uint64_t position, uint64_t& next);
    void ReadLocalHeader(uint64_t offset);
    void AddDirectory(const std::string& name);
    void AddFile(const std::string& name, const Member& member);
    Directory* FindDirectory(const std::vector<std::string>& components, size_t count);
    const Directory* FindDirectory(const std::vector<std::string>& components, size_t count) const;
    const Member* FindMember(const boost::filesystem::path& path, size_t& index) const;
    FileHandle ReadMember(size_t index) const;
    bool ReadBytes(uint64_t offset, char* destination, uint64_t size) const;
    void UnzipDirectory(const Directory& directory, const boost::filesystem::path& destination,
                        const std::string& prefix) const;
    std::string ArchiveName() const { return m_file.GetPath().string(); }

    Directory m_root;
    std::vector<Member> m_members;
    FileHandle m_file;
    std::string m_key;
    mutable std::mutex m_mutex;
    bool m_valid = false;
};

using ZipReaderPtr = std::shared_ptr<ZipReader>;
} // namespace TQ
