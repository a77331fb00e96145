#pragma once

#include "datalibraries/RecordList.h"

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstdint>

// The file side of RecordList, for the one source file of each record type that
// instantiates it.
namespace DataLibraries
{
template <class Record>
typename RecordList<Record>::Reloaded RecordList<Record>::Reload()
{
    m_records.clear();
    if (!m_file.EnsureFolder())
        return Reloaded::FolderCreated;
    if (!m_file.Exists())
        return Reloaded::NoFile;
    // Filled aside so that a file that fails half-way leaves no half list behind.
    std::vector<Record> read;
    const bool complete = m_file.Read([&read](const TQ::FileHandle& file) {
        // The count is checked against the bytes left before any record is made.
        const int32_t count = TQSerialisation::ReadCount(file);
        for (int32_t i = 0; i < count; ++i)
        {
            Record record;
            record.Read(file);
            read.push_back(std::move(record));
        }
    });
    if (!complete)
        return Reloaded::Damaged;
    m_records = std::move(read);
    return Reloaded::Read;
}

template <class Record>
void RecordList<Record>::Save() const
{
    m_file.Write([this](const TQ::FileHandle& file) {
        TQSerialisation::WriteInt(file, static_cast<int32_t>(m_records.size()));
        for (const Record& record : m_records)
            record.Write(file);
    });
}
} // namespace DataLibraries
