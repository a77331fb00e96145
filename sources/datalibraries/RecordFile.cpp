#include "datalibraries/RecordFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <stdexcept>

namespace DataLibraries
{
using TQ::FileSystem;
using TQ::Location;

RecordFile::RecordFile(std::string folder, const std::string& fileName)
    : m_folder(std::move(folder)), m_path(m_folder + "/" + fileName)
{
}

bool RecordFile::EnsureFolder() const
{
    if (FileSystem::IsDirectory(m_folder, Location::ProgramData))
        return true;
    const boost::filesystem::path absolute = FileSystem::GetAbsolutePath(m_folder, Location::ProgramData);
    if (!FileSystem::MkDir(absolute))
        LogMessage(LogWarning, "The library folder %s could not be created.", absolute.string().c_str());
    return false;
}

bool RecordFile::Exists() const
{
    return FileSystem::IsFile(m_path, Location::ProgramData);
}

bool RecordFile::Read(const std::function<void(const TQ::FileHandle&)>& read) const
{
    try
    {
        read(FileSystem::OpenFile(m_path, TQ::IFile::FILE_READ, Location::ProgramData));
        return true;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The record file %s cannot be read (%s); the list starts empty and the file is kept.",
                   FileSystem::GetAbsolutePath(m_path, Location::ProgramData).string().c_str(), error.what());
        return false;
    }
}

void RecordFile::Write(const std::function<void(const TQ::FileHandle&)>& write) const
{
    const std::string temporary = m_path + ".tmp";
    try
    {
        TQ::FileHandle file = FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, Location::ProgramData);
        write(file);
        file.Flush();
    }
    catch (...)
    {
        FileSystem::Delete(temporary, Location::ProgramData);
        throw;
    }
    // Every user of the machine works with the same list.
    FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(temporary, Location::ProgramData));
    if (!FileSystem::Rename(temporary, m_path, Location::ProgramData))
    {
        FileSystem::Delete(temporary, Location::ProgramData);
        throw std::runtime_error("The record file " + m_path + " could not be replaced.");
    }
}

void ReadRecordString(const TQ::FileHandle& file, std::string& value)
{
    TQSerialisation::ReadString(file, value);
}

void WriteRecordString(const TQ::FileHandle& file, const std::string& value)
{
    TQSerialisation::Writer writer(file);
    std::string copy = value;
    TQSerialisation::Transfer(writer, copy);
}
} // namespace DataLibraries
