#pragma once

#include <functional>
#include <string>

namespace TQ
{
class FileHandle;
}

namespace DataLibraries
{
// The binary file in which a small library keeps its ordered list, in a folder of
// its own inside the program-data folder that all users of the machine share.
class RecordFile
{
public:
    RecordFile(std::string folder, const std::string& fileName);

    const std::string& GetFolder() const { return m_folder; }
    // Relative to the program-data folder: the folder, "/" and the file's name.
    const std::string& GetPath() const { return m_path; }

    // Creates the folder when it is missing. False when it had to be created (or could
    // not be): a library that had no folder has no list yet.
    bool EnsureFolder() const;
    bool Exists() const;
    // Opens the file and hands it to read. A read that throws is logged in one line and
    // gives false; the file stays as it is on disk for the user to inspect.
    bool Read(const std::function<void(const TQ::FileHandle&)>& read) const;
    // Writes the list into "<file>.tmp" and moves that over the file, so a write that
    // fails half-way leaves the last complete list in place. Throws what write throws,
    // or when the written file cannot take the list's name.
    void Write(const std::function<void(const TQ::FileHandle&)>& write) const;

private:
    std::string m_folder;
    std::string m_path;
};

// The strings of a record file: a 32-bit byte count, then the bytes, read in one piece.
void ReadRecordString(const TQ::FileHandle& file, std::string& value);
void WriteRecordString(const TQ::FileHandle& file, const std::string& value);
} // namespace DataLibraries
