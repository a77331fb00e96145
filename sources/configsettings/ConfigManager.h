#pragma once

#include "configsettings/VariableConfigurations.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ConfigFileAccess;

// The process-wide store of user settings, callable from any thread. Values live in
// m_variables and in "config.xml" (user data folder); every variable's first value
// comes from "DefaultVarConfig.xml" and a missing one is repaired from it, in
// memory, on first read. Setters never save: a writer sets, calls SaveConfig, then
// the callback. Reading never writes the user's file, and a save changes in it only
// the values this process set: the user's comments, order and spellings stay.
// A host that never calls LoadConfig (a script) still works on the user's values:
// the first get, set or reset loads "config.xml", so no write replaces a file that
// was never read.
class ConfigManager
{
public:
    static constexpr const char* kConfigFile = "config.xml";
    // The new content is written to this name followed by "." and the process id, so
    // that processes saving at the same time never write into one another's file.
    static constexpr const char* kConfigTempFile = "config.tmp";
    static constexpr const char* kBackupCopyFile = "temp_config.xml";
    static constexpr const char* kDefaultsFile = "DefaultVarConfig.xml";
    static constexpr const char* kConstantsFile = "ConstantsConfig.xml";

    // Empties the change callback; loads nothing.
    static void Init();
    // Merges "config.xml" (or, when there is none, the defaults) into m_variables and
    // "ConstantsConfig.xml" into m_constants. Each call reads the files again.
    static void LoadConfig();
    // Every default into m_variables, then saved into "config.xml".
    static void ResetConfig();
    // One variable's default into m_variables, then saved into "config.xml".
    static void ResetVariable(const char* name);
    // The missing-name rule of the getters: the variable's default into m_variables,
    // without any write.
    static void RepairVariable(const char* name);
    // Saves m_variables into "config.xml" (see VariableConfigurations::SaveInto)
    // through this process's temporary file, checked and renamed over it; on any
    // failure the previous "config.xml" stays as it was.
    static void SaveConfig();
    // Copies "config.xml" to "temp_config.xml" for the cloud backup; its absolute path.
    static boost::filesystem::path CreateTempConfig();
    // Replaces "config.xml" by "temp_config.xml"; the values in memory stay until LoadConfig.
    static void CopyTempToConfig();
    static void SetVariableChangedCallback(const std::function<void()>& callback);

    static bool GetBoolVariable(const char* name);
    static int GetIntVariable(const char* name);
    static float GetFloatVariable(const char* name);
    static glm::vec2 GetVec2Variable(const char* name);
    static glm::vec3 GetVec3Variable(const char* name);
    static std::string GetStringVariable(const char* name);

    static void SetBoolVariable(const char* name, const bool& value);
    static void SetIntVariable(const char* name, const int& value);
    static void SetFloatVariable(const char* name, const float& value);
    static void SetVec2Variable(const char* name, const glm::vec2& value);
    static void SetVec3Variable(const char* name, const glm::vec3& value);
    static void SetStringVariable(const char* name, const std::string& value);

    // Where the files are opened; null (the start) means the engine's file system.
    // The next access loads from the new place.
    static void SetFileAccess(std::shared_ptr<ConfigFileAccess> access);
    // This process's temporary file, "config.tmp.<process id>", beside "config.xml".
    static std::string TempFileName();

    static VariableConfigurations m_variables;
    // Loaded for completeness; nothing reads from it.
    static VariableConfigurations m_constants;
    static std::function<void()> m_variableChangedCallback;
    // Serialises every operation on the files. Taken before a store's m_mutex, never after.
    static std::mutex m_fileMutex;

private:
    friend class ConfigManagerTestPeer;

    // The first load, when no LoadConfig came before.
    static void EnsureLoaded();
    // The forms below expect m_fileMutex to be held.
    static void LoadConfigLocked();
    static void EnsureLoadedLocked();
    static void ResetConfigLocked();
    static void ResetVariableLocked(const char* name);
    static bool WriteConfigFileLocked();
    static bool ReplaceConfigFileLocked(const std::string& content);
    static std::shared_ptr<ConfigFileAccess> FileAccessLocked();

    static std::shared_ptr<ConfigFileAccess> s_fileAccess;
    // Set by the first load from s_fileAccess; read without the lock on every access.
    static std::atomic<bool> s_loaded;
};
