#include "datalibraries/TeleprompterScriptLibrary.h"

#include "datalibraries/RecordFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstring>

namespace
{
using TQ::FileSystem;
using TQ::Location;

// The text up to its terminator as one serialised string, readable by every user.
void WriteScriptFile(const boost::filesystem::path& file, const char* text)
{
    TQ::FileHandle handle = FileSystem::OpenFile(file, TQ::IFile::FILE_WRITE, Location::ProgramData);
    DataLibraries::WriteRecordString(handle, std::string(text, std::strlen(text)));
    handle.Close();
    FileSystem::GrantAllUsersFilePermission(FileSystem::GetAbsolutePath(file, Location::ProgramData));
}

bool HasText(const char* text, const char* operation)
{
    if (text)
        return true;
    LogMessage(LogWarning, "%s was given no text; nothing was written.", operation);
    return false;
}
} // namespace

TeleprompterScriptLibrary::TeleprompterScriptLibrary() : m_scripts("scripts", "ScriptRecords.bin", ".txt") {}

void TeleprompterScriptLibrary::ReloadLibrary()
{
    m_scripts.Reload();
}

bool TeleprompterScriptLibrary::CreateScript(const std::string& name, const char* text)
{
    // A taken name is refused before anything is written: the listed script keeps its text.
    boost::filesystem::path file;
    if (m_scripts.Has(name) || !HasText(text, "CreateScript") || !m_scripts.ScriptFile(name, file))
        return false;
    WriteScriptFile(file, text);
    TeleprompterScriptRecord record;
    record.name = name;
    record.path = file.string();
    m_scripts.List().Records().push_back(std::move(record));
    m_scripts.List().Save();
    m_scripts.SetDirty(true);
    return true;
}

std::string TeleprompterScriptLibrary::GetScript(const std::string& name) const
{
    boost::filesystem::path file;
    if (!m_scripts.ScriptFile(name, file))
        return std::string();
    std::string text;
    // Read as a store value is: the count, then the bytes; a count beyond the file's
    // end fails before anything is allocated.
    TQSerialisation::Deserialise(FileSystem::OpenFile(file, TQ::IFile::FILE_READ, Location::ProgramData), text);
    return text;
}

void TeleprompterScriptLibrary::ReplaceScriptText(const std::string& name, const char* text)
{
    boost::filesystem::path file;
    if (!m_scripts.Has(name) || !HasText(text, "ReplaceScriptText") || !m_scripts.ScriptFile(name, file))
        return;
    WriteScriptFile(file, text);
    m_scripts.SetDirty(true);
    m_scripts.List().Save();
}

void TeleprompterScriptLibrary::RenameScript(const std::string& oldName, const std::string& newName)
{
    const int index = m_scripts.List().Find(oldName);
    boost::filesystem::path from, to;
    if (index < 0 || !m_scripts.ScriptFile(oldName, from) || !m_scripts.ScriptFile(newName, to))
        return;
    m_scripts.List().Records()[static_cast<size_t>(index)].name = newName;
    // A file that cannot be renamed leaves the record renamed all the same.
    FileSystem::Rename(from, to, Location::ProgramData);
    m_scripts.SetDirty(true);
    m_scripts.List().Save();
}

void TeleprompterScriptLibrary::RemoveScript(const std::string& name)
{
    m_scripts.Remove(name);
}

bool TeleprompterScriptLibrary::HasScript(const std::string& name) const
{
    return m_scripts.Has(name);
}

std::vector<boost::filesystem::path> TeleprompterScriptLibrary::GetScriptNames() const
{
    return m_scripts.GetNames();
}

void TeleprompterScriptLibrary::IncreasePosition(const std::string& name)
{
    m_scripts.Move(name, +1);
}

void TeleprompterScriptLibrary::DecreasePosition(const std::string& name)
{
    m_scripts.Move(name, -1);
}

bool TeleprompterScriptLibrary::GetIsDirty() const
{
    return m_scripts.IsDirty();
}

void TeleprompterScriptLibrary::SetIsDirty(bool dirty)
{
    m_scripts.SetDirty(dirty);
}
