#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/ZipRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes a ZIP archive in the engine's layout (ZIP64 records throughout, LZ4 as
// method 30, optional scrambling of names and data) to a handle on an empty file.
// Each member goes out when it is added; the central directory and the end records
// go out when the writer is destroyed.
class ZipWriter
{
public:
    explicit ZipWriter(const TQ::FileHandle& file, const char* key = "");
    ~ZipWriter();

    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // name ends in "/". Directory names are stored in clear: readers find directories
    // by the "/" of the stored name, so a scrambled one could not be found again.
    bool AddDirectory(const char* name, bool scramble = false);
    // Reads the whole source from its current position and stores it with method 0,
    // 8 or 30.
    void AddFile(const char* name, const TQ::FileHandle& source, int method, bool scramble = false);
    void AddFile(const std::string& name, const TQ::FileHandle& source, int method, bool scramble = false);
    void AddFile(const boost::filesystem::path& name, const TQ::FileHandle& source, int method, bool scramble = false);

    // False once a write has failed or a member could not be added; the first such
    // failure is logged.
    bool Ok() const { return m_ok; }

private:
    struct Entry
    {
        TQ::Zip::CentralRecord record;
        TQ::Zip::CentralZip64Extra extra;
        std::string storedName;
    };

    bool StoredName(const char* name, std::string& stored);
    bool Written(bool ok);
    void Fail(const char* format, const char* name);
    void WriteEnd();

    TQ::FileHandle m_file;
    // Where the next local header goes; at the end, where the central directory starts.
    uint64_t m_offset = 0;
    uint64_t m_centralDirectorySize = 0;
    std::vector<Entry> m_entries;
    std::string m_key;
    bool m_ok = true;
};
