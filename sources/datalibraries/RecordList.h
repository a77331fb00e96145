#pragma once

#include "datalibraries/RecordFile.h"

#include <string>
#include <utility>
#include <vector>

namespace DataLibraries
{
// An ordered list of named records that lives in a record file: a 32-bit count, then
// the records in list order, with no magic, version or checksum. The file is written
// after every change and read back whole. Record reads and writes itself
// (Read (file), Write (file) const) and has a name; lookups compare whole names byte
// for byte and take the first match.
template <class Record>
class RecordList
{
public:
    enum class Reloaded
    {
        FolderCreated, // there was no folder: it is made and the list is empty
        NoFile,        // the folder holds no record file
        Read,          // the list is the file's
        Damaged,       // the file cannot be read: the list is empty and the file untouched
    };

    RecordList(std::string folder, const std::string& fileName) : m_file(std::move(folder), fileName) {}

    std::vector<Record>& Records() { return m_records; }
    const std::vector<Record>& Records() const { return m_records; }
    const RecordFile& File() const { return m_file; }

    // The position of the first record with the name; -1 when none has it.
    int Find(const std::string& name) const
    {
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_records[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // Empties the list, then fills it from the record file when the folder and the
    // file are there. Definitions in RecordListImpl.h.
    Reloaded Reload();
    // Writes the whole list; throws when it cannot be written.
    void Save() const;

    // Swaps the first record of the name with its neighbour one place towards the end
    // (step +1) or the front (step -1). False, with nothing changed, when no record
    // has the name or it has no neighbour on that side.
    bool SwapWithNeighbour(const std::string& name, int step)
    {
        const int index = Find(name);
        const int other = index + step;
        if (index < 0 || other < 0 || other >= static_cast<int>(m_records.size()))
            return false;
        std::swap(m_records[static_cast<size_t>(index)], m_records[static_cast<size_t>(other)]);
        return true;
    }

private:
    RecordFile m_file;
    std::vector<Record> m_records;
};
} // namespace DataLibraries
