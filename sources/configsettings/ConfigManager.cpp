#include "configsettings/ConfigManager.h"

#include "configsettings/ConfigFileAccess.h"
#include "configsettings/FileSystemConfigFiles.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <unistd.h>

#include <utility>

VariableConfigurations ConfigManager::m_variables;
VariableConfigurations ConfigManager::m_constants;
std::function<void()> ConfigManager::m_variableChangedCallback;
std::mutex ConfigManager::m_fileMutex;
std::shared_ptr<ConfigFileAccess> ConfigManager::s_fileAccess;
std::atomic<bool> ConfigManager::s_loaded{false};

namespace
{
using Place = ConfigFileAccess::Place;

const char* CheckedName(const char* name)
{
    ZVASSERT(name != nullptr, "A configuration variable needs a name");
    return name != nullptr ? name : "";
}

// The whole content of an open file, bounded like every configuration file.
bool ReadWholeFile(const TQ::FileHandle& file, std::string& content)
{
    if (!file.Valid())
        return false;
    const size_t size = file.GetSize();
    if (size > VariableConfigurations::kMaxFileSize)
        return false;
    content.assign(size, '\0');
    file.Seek(0);
    return size == 0 || file.Read(content.data(), size);
}
} // namespace

void ConfigManager::Init()
{
    m_variableChangedCallback = nullptr;
}

void ConfigManager::LoadConfig()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    LoadConfigLocked();
}

void ConfigManager::EnsureLoaded()
{
    if (s_loaded.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_fileMutex);
    EnsureLoadedLocked();
}

void ConfigManager::EnsureLoadedLocked()
{
    if (s_loaded.load(std::memory_order_relaxed))
        return;
    // Reading alone writes nothing (a user without a file gets one at the next save),
    // and what this process put into the store directly stays as it was.
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    VariableConfigurations user;
    if (files->IsFile(kConfigFile, Place::LocalAppData))
        user.LoadFromXml(files->OpenFile(kConfigFile, TQ::IFile::FILE_READ, Place::LocalAppData));
    VariableConfigurations defaults;
    defaults.LoadFromXml(files->OpenFile(kDefaultsFile, TQ::IFile::FILE_READ, Place::Resources));
    m_variables.AddMissingFrom(user);
    m_variables.AddMissingFrom(defaults);
    m_constants.LoadFromXml(files->OpenFile(kConstantsFile, TQ::IFile::FILE_READ, Place::Resources));
    s_loaded.store(true, std::memory_order_release);
}

void ConfigManager::LoadConfigLocked()
{
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    if (files->IsFile(kConfigFile, Place::LocalAppData))
    {
        // A user file written by an older build, or cut short, lacks keys: they take
        // their defaults here rather than one repair and one rewrite each on first read.
        m_variables.LoadFromXml(files->OpenFile(kConfigFile, TQ::IFile::FILE_READ, Place::LocalAppData));
        VariableConfigurations defaults;
        defaults.LoadFromXml(files->OpenFile(kDefaultsFile, TQ::IFile::FILE_READ, Place::Resources));
        m_variables.AddMissingFrom(defaults);
    }
    else
        ResetConfigLocked();
    m_constants.LoadFromXml(files->OpenFile(kConstantsFile, TQ::IFile::FILE_READ, Place::Resources));
    s_loaded.store(true, std::memory_order_release);
}

void ConfigManager::ResetConfig()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    EnsureLoadedLocked();
    ResetConfigLocked();
}

void ConfigManager::ResetConfigLocked()
{
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    VariableConfigurations defaults;
    defaults.LoadFromXml(files->OpenFile(kDefaultsFile, TQ::IFile::FILE_READ, Place::Resources));
    m_variables.SetAllFrom(defaults);
    WriteConfigFileLocked();
}

void ConfigManager::ResetVariable(const char* name)
{
    name = CheckedName(name);
    std::lock_guard<std::mutex> lock(m_fileMutex);
    EnsureLoadedLocked();
    ResetVariableLocked(name);
}

void ConfigManager::ResetVariableLocked(const char* name)
{
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    VariableConfigurations value;
    value.ResetVariableFrom(files->OpenFile(kDefaultsFile, TQ::IFile::FILE_READ, Place::Resources), name);
    m_variables.SetAllFrom(value);
    WriteConfigFileLocked();
}

void ConfigManager::RepairVariable(const char* name)
{
    name = CheckedName(name);
    std::lock_guard<std::mutex> lock(m_fileMutex);
    EnsureLoadedLocked();
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    m_variables.ResetVariableFrom(files->OpenFile(kDefaultsFile, TQ::IFile::FILE_READ, Place::Resources), name);
}

void ConfigManager::SaveConfig()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    EnsureLoadedLocked();
    WriteConfigFileLocked();
}

bool ConfigManager::WriteConfigFileLocked()
{
    // The file as it is now, which another process or the user may have changed
    // since it was loaded: what this process did not set stays as they left it.
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    std::string current;
    if (files->IsFile(kConfigFile, Place::LocalAppData) &&
        !ReadWholeFile(files->OpenFile(kConfigFile, TQ::IFile::FILE_READ, Place::LocalAppData), current))
    {
        LogMessage(LogError, "Could not read \"%s\" to save the settings into it; it is kept as it was", kConfigFile);
        ZVLOG_LOCATION();
        return false;
    }
    const std::string content = m_variables.SaveInto(current);
    if (!current.empty() && content == current)
        return true;
    return ReplaceConfigFileLocked(content);
}

// The content goes to this process's temporary file, is read back and compared, and
// only then takes the place of "config.xml" in one rename. Any failure leaves
// "config.xml" untouched; of processes saving at once, the last rename wins whole.
bool ConfigManager::ReplaceConfigFileLocked(const std::string& content)
{
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    const std::string tempFile = TempFileName();

    bool written = false;
    {
        TQ::FileHandle temp = files->OpenFile(tempFile, TQ::IFile::FILE_WRITE, Place::LocalAppData);
        if (temp.Valid())
        {
            written = temp.Write(content.data(), content.size());
            temp.Flush();
        }
    } // the last handle closes the file

    std::string check;
    const bool verified =
        written && ReadWholeFile(files->OpenFile(tempFile, TQ::IFile::FILE_READ, Place::LocalAppData), check) &&
        check == content;
    if (!verified)
    {
        LogMessage(LogError, "Could not write the settings to \"%s\"; \"%s\" is kept as it was", tempFile.c_str(),
                   kConfigFile);
        ZVLOG_LOCATION();
        files->Delete(tempFile, Place::LocalAppData);
        return false;
    }
    if (!files->Rename(tempFile, kConfigFile, Place::LocalAppData))
    {
        LogMessage(LogError, "Could not move \"%s\" into the place of \"%s\"; \"%s\" is kept as it was",
                   tempFile.c_str(), kConfigFile, kConfigFile);
        ZVLOG_LOCATION();
        files->Delete(tempFile, Place::LocalAppData);
        return false;
    }
    return true;
}

boost::filesystem::path ConfigManager::CreateTempConfig()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    std::string content;
    if (files->IsFile(kConfigFile, Place::LocalAppData) &&
        ReadWholeFile(files->OpenFile(kConfigFile, TQ::IFile::FILE_READ, Place::LocalAppData), content))
    {
        TQ::FileHandle copy = files->OpenFile(kBackupCopyFile, TQ::IFile::FILE_WRITE, Place::LocalAppData);
        if (!copy.Valid() || !copy.Write(content.data(), content.size()))
        {
            LogMessage(LogError, "Could not copy \"%s\" to \"%s\"", kConfigFile, kBackupCopyFile);
            ZVLOG_LOCATION();
        }
    }
    return files->GetAbsolutePath(kBackupCopyFile, Place::LocalAppData);
}

void ConfigManager::CopyTempToConfig()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    const std::shared_ptr<ConfigFileAccess> files = FileAccessLocked();
    if (!files->IsFile(kBackupCopyFile, Place::LocalAppData))
        return;
    std::string content;
    if (!ReadWholeFile(files->OpenFile(kBackupCopyFile, TQ::IFile::FILE_READ, Place::LocalAppData), content))
    {
        LogMessage(LogError, "Could not read \"%s\"; \"%s\" is kept as it was", kBackupCopyFile, kConfigFile);
        ZVLOG_LOCATION();
        return;
    }
    ReplaceConfigFileLocked(content);
}

void ConfigManager::SetVariableChangedCallback(const std::function<void()>& callback)
{
    std::function<void()> copy = callback;
    m_variableChangedCallback = std::move(copy);
}

bool ConfigManager::GetBoolVariable(const char* name)
{
    EnsureLoaded();
    return m_variables.GetVariable(CheckedName(name), m_variables.m_bools);
}

int ConfigManager::GetIntVariable(const char* name)
{
    EnsureLoaded();
    return m_variables.GetVariable(CheckedName(name), m_variables.m_ints);
}

float ConfigManager::GetFloatVariable(const char* name)
{
    EnsureLoaded();
    return m_variables.GetVariable(CheckedName(name), m_variables.m_floats);
}

glm::vec2 ConfigManager::GetVec2Variable(const char* name)
{
    EnsureLoaded();
    return m_variables.GetVariable(CheckedName(name), m_variables.m_vec2s);
}

glm::vec3 ConfigManager::GetVec3Variable(const char* name)
{
    EnsureLoaded();
    return m_variables.GetVariable(CheckedName(name), m_variables.m_vec3s);
}

std::string ConfigManager::GetStringVariable(const char* name)
{
    EnsureLoaded();
    return m_variables.GetVariable(CheckedName(name), m_variables.m_strings);
}

void ConfigManager::SetBoolVariable(const char* name, const bool& value)
{
    EnsureLoaded();
    m_variables.SetVariable(CheckedName(name), value, m_variables.m_bools);
}

void ConfigManager::SetIntVariable(const char* name, const int& value)
{
    EnsureLoaded();
    m_variables.SetVariable(CheckedName(name), value, m_variables.m_ints);
}

void ConfigManager::SetFloatVariable(const char* name, const float& value)
{
    EnsureLoaded();
    m_variables.SetVariable(CheckedName(name), value, m_variables.m_floats);
}

void ConfigManager::SetVec2Variable(const char* name, const glm::vec2& value)
{
    EnsureLoaded();
    m_variables.SetVariable(CheckedName(name), value, m_variables.m_vec2s);
}

void ConfigManager::SetVec3Variable(const char* name, const glm::vec3& value)
{
    EnsureLoaded();
    m_variables.SetVariable(CheckedName(name), value, m_variables.m_vec3s);
}

void ConfigManager::SetStringVariable(const char* name, const std::string& value)
{
    EnsureLoaded();
    m_variables.SetVariable(CheckedName(name), value, m_variables.m_strings);
}

void ConfigManager::SetFileAccess(std::shared_ptr<ConfigFileAccess> access)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    s_fileAccess = std::move(access);
    s_loaded.store(false, std::memory_order_release);
}

std::string ConfigManager::TempFileName()
{
    return std::string(kConfigTempFile) + "." + std::to_string(static_cast<long long>(getpid()));
}

std::shared_ptr<ConfigFileAccess> ConfigManager::FileAccessLocked()
{
    if (!s_fileAccess)
        s_fileAccess = std::make_shared<FileSystemConfigFiles>();
    return s_fileAccess;
}
