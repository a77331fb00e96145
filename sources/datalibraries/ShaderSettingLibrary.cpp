#include "datalibraries/ShaderSettingLibrary.h"

#include "datalibraries/RecordListImpl.h"

#include "projectfileio/Project.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/logging/Logging.h"

#include <exception>

template class DataLibraries::RecordList<ShaderSettingRecord>;

namespace
{
// The project's metadata store; false, logged, for a project that has none open.
bool OpenStore(ProjectIO::Project& project, ProjectIO::DBAccessor& db)
{
    if (!project.IsEmpty())
        db = project.GetDBAccessor();
    if (db.IsOpen())
        return true;
    LogMessage(LogWarning, "The project has no open metadata store; no shader setting was taken or applied.");
    return false;
}
} // namespace

ShaderSettingLibrary::ShaderSettingLibrary() : m_settings("shaderSettings", "ShaderSettingRecords.bin") {}

void ShaderSettingLibrary::ReloadLibrary()
{
    // There is no folder scan: without a record file the list stays empty and nothing
    // is written.
    try
    {
        m_settings.Reload();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The shader setting library could not be reloaded: %s", error.what());
    }
}

bool ShaderSettingLibrary::AddShaderSetting(const std::string& name, ProjectIO::Project& project)
{
    ProjectIO::DBAccessor db;
    if (!OpenStore(project, db))
        return false;
    ShaderSettingRecord record;
    record.name = name;
    record.Capture(db);
    m_settings.Records().push_back(std::move(record));
    m_settings.Save();
    return true;
}

void ShaderSettingLibrary::LoadShaderSetting(const std::string& name, ProjectIO::Project& project)
{
    const int index = m_settings.Find(name);
    if (index < 0)
        return;
    ProjectIO::DBAccessor db;
    if (!OpenStore(project, db))
        return;
    m_settings.Records()[static_cast<size_t>(index)].Apply(db);
}

void ShaderSettingLibrary::RemoveShaderSetting(const std::string& name)
{
    const int index = m_settings.Find(name);
    if (index < 0)
        return;
    m_settings.Records().erase(m_settings.Records().begin() + index);
    m_settings.Save();
}

bool ShaderSettingLibrary::HasShaderSetting(const std::string& name) const
{
    return m_settings.Find(name) >= 0;
}

std::vector<std::string> ShaderSettingLibrary::GetShaderSettingNames() const
{
    std::vector<std::string> names;
    names.reserve(m_settings.Records().size());
    for (const ShaderSettingRecord& record : m_settings.Records())
        names.push_back(record.name);
    return names;
}

void ShaderSettingLibrary::IncreasePosition(const std::string& name)
{
    Move(name, +1);
}

void ShaderSettingLibrary::DecreasePosition(const std::string& name)
{
    Move(name, -1);
}

void ShaderSettingLibrary::Move(const std::string& name, int step)
{
    if (!m_settings.SwapWithNeighbour(name, step))
        return;
    m_settings.Save();
    ReloadLibrary();
}
