#include "datalibraries/PythonScriptLibrary.h"

PythonScriptLibrary::PythonScriptLibrary() : m_scripts("pythonScripts", "PythonScriptRecords.bin", ".py") {}

void PythonScriptLibrary::ReloadLibrary()
{
    m_scripts.Reload();
}

bool PythonScriptLibrary::AddScript(const std::string& name, const std::string& path)
{
    // The name becomes a file name when the script is removed.
    boost::filesystem::path file;
    if (!m_scripts.ScriptFile(name, file))
        return false;
    PythonScriptRecord record;
    record.name = name;
    record.path = path;
    m_scripts.List().Records().push_back(std::move(record));
    m_scripts.List().Save();
    m_scripts.SetDirty(true);
    return true;
}

void PythonScriptLibrary::RemoveScript(const std::string& name)
{
    m_scripts.Remove(name);
}

bool PythonScriptLibrary::HasScript(const std::string& name) const
{
    return m_scripts.Has(name);
}

std::vector<boost::filesystem::path> PythonScriptLibrary::GetScriptNames() const
{
    return m_scripts.GetNames();
}

void PythonScriptLibrary::IncreasePosition(const std::string& name)
{
    m_scripts.Move(name, +1);
}

void PythonScriptLibrary::DecreasePosition(const std::string& name)
{
    m_scripts.Move(name, -1);
}

bool PythonScriptLibrary::GetIsDirty() const
{
    return m_scripts.IsDirty();
}

void PythonScriptLibrary::SetIsDirty(bool dirty)
{
    m_scripts.SetDirty(dirty);
}
