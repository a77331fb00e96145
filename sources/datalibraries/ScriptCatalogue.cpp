#include "datalibraries/ScriptCatalogue.h"

#include "datalibraries/RecordListImpl.h"
#include "datalibraries/ScriptFiles.h"
#include "datalibraries/ScriptRecords.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <exception>

namespace DataLibraries
{
template <class Record>
void ScriptCatalogue<Record>::Reload()
{
    try
    {
        const auto reloaded = m_list.Reload();
        if (reloaded == RecordList<Record>::Reloaded::FolderCreated)
            return;
        m_isDirty = true;
        if (reloaded != RecordList<Record>::Reloaded::NoFile)
            return;
        for (const std::string& name : ScanScriptNames(GetFolder(), m_extension))
        {
            Record record;
            record.name = name;
            record.path = GetFolder() + "/" + name;
            m_list.Records().push_back(std::move(record));
        }
        // Written even when no file matched: from now on the record file alone decides.
        m_list.Save();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The script library in %s could not be reloaded: %s", GetFolder().c_str(),
                   error.what());
    }
}

template <class Record>
std::vector<boost::filesystem::path> ScriptCatalogue<Record>::GetNames() const
{
    std::vector<boost::filesystem::path> names;
    names.reserve(m_list.Records().size());
    for (const Record& record : m_list.Records())
        names.emplace_back(record.name);
    return names;
}

template <class Record>
void ScriptCatalogue<Record>::Remove(const std::string& name)
{
    const int index = m_list.Find(name);
    boost::filesystem::path file;
    if (index < 0 || !ScriptFile(name, file))
        return;
    try
    {
        TQ::FileSystem::Delete(file, TQ::Location::ProgramData);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The script file %s was not deleted: %s", file.string().c_str(), error.what());
    }
    m_list.Records().erase(m_list.Records().begin() + index);
    m_isDirty = true;
    m_list.Save();
}

template <class Record>
void ScriptCatalogue<Record>::Move(const std::string& name, int step)
{
    if (!m_list.SwapWithNeighbour(name, step))
        return;
    m_list.Save();
    m_isDirty = true;
    Reload();
}

template <class Record>
bool ScriptCatalogue<Record>::ScriptFile(const std::string& name, boost::filesystem::path& file) const
{
    return ScriptFilePath(GetFolder(), name, m_extension, file);
}

template class RecordList<PythonScriptRecord>;
template class RecordList<TeleprompterScriptRecord>;
template class ScriptCatalogue<PythonScriptRecord>;
template class ScriptCatalogue<TeleprompterScriptRecord>;
} // namespace DataLibraries
