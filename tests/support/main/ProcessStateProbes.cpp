#include "support/main/ProcessStateProbes.h"

#include "configsettings/ConfigFileAccess.h"
#include "configsettings/ConfigManager.h"
#include "platform/messagebox/MessageBoxProvider.h"
#include "support/ResourceLists.h"
#include "support/TestIsolation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

// The settings store's file access and load flag, which the tests put back.
class ConfigManagerTestPeer
{
public:
    static std::shared_ptr<ConfigFileAccess>& FileAccess() { return ConfigManager::s_fileAccess; }
    static std::atomic<bool>& Loaded() { return ConfigManager::s_loaded; }
};

namespace ZvTest
{
namespace
{
std::string Hex(const void* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char byte = static_cast<const unsigned char*>(bytes)[i];
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string Address(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", pointer);
    return text;
}

// The saved states of one probe, by the text that describes each: a probe's text
// says what differs, and the copy holds what the text cannot (objects, callbacks).
// Only the states a test or a suite started with are kept: two are live at a time.
template <class State>
class SavedStates
{
public:
    void Keep(const std::string& text, State state)
    {
        for (auto it = m_states.begin(); it != m_states.end(); ++it)
            if (it->first == text)
            {
                m_states.erase(it);
                break;
            }
        m_states.emplace_back(text, std::move(state));
        while (m_states.size() > kKept)
            m_states.pop_front();
    }
    const State* Find(const std::string& text) const
    {
        for (const auto& [saved, state] : m_states)
            if (saved == text)
                return &state;
        return nullptr;
    }

private:
    static constexpr size_t kKept = 8;
    std::deque<std::pair<std::string, State>> m_states;
};

// --- The resource search lists of TQ::FileSystem -----------------------------

struct ResourceLists
{
    std::vector<std::string> folders;
    std::vector<TQ::ZipReaderPtr> archives;
};

std::string Describe(const ResourceLists& lists)
{
    std::string text;
    for (const std::string& folder : lists.folders)
        text += "folder " + folder + "\n";
    for (const TQ::ZipReaderPtr& archive : lists.archives)
        text += "archive " + Address(archive.get()) + "\n";
    return text;
}

void AddResourceListsProbe()
{
    auto saved = std::make_shared<SavedStates<ResourceLists>>();
    TestIsolation::AddProbe({"the resource search paths",
                             [saved](bool keep) {
                                 ResourceLists lists{TQ::FileSystemTestPeer::SearchFolders(),
                                                     TQ::FileSystemTestPeer::Archives()};
                                 std::string text = Describe(lists);
                                 if (keep)
                                     saved->Keep(text, std::move(lists));
                                 return text;
                             },
                             [saved](const std::string& text) {
                                 if (const ResourceLists* lists = saved->Find(text))
                                 {
                                     TQ::FileSystemTestPeer::SearchFolders() = lists->folders;
                                     TQ::FileSystemTestPeer::Archives() = lists->archives;
                                 }
                             }});
}

// --- The settings store: its values, where its files are, whether it has loaded,
// its change callback, and the settings file in the process's own data folder. ---

struct SettingsMaps
{
    VariableConfigurations::Map<bool> bools;
    VariableConfigurations::Map<int> ints;
    VariableConfigurations::Map<float> floats;
    VariableConfigurations::Map<glm::vec2> vec2s;
    VariableConfigurations::Map<glm::vec3> vec3s;
    VariableConfigurations::Map<glm::vec4> vec4s;
    VariableConfigurations::Map<glm::quat> quats;
    VariableConfigurations::Map<glm::mat3> mat3s;
    VariableConfigurations::Map<glm::mat4> mat4s;
    VariableConfigurations::Map<std::string> strings;
    VariableConfigurations::Map<std::string> names;
};

SettingsMaps CopyOf(VariableConfigurations& store)
{
    std::lock_guard<std::mutex> lock(store.m_mutex);
    return {store.m_bools, store.m_ints,  store.m_floats, store.m_vec2s,   store.m_vec3s, store.m_vec4s,
            store.m_quats, store.m_mat3s, store.m_mat4s,  store.m_strings, store.m_names};
}

void PutBack(VariableConfigurations& store, const SettingsMaps& maps)
{
    std::lock_guard<std::mutex> lock(store.m_mutex);
    store.m_bools = maps.bools;
    store.m_ints = maps.ints;
    store.m_floats = maps.floats;
    store.m_vec2s = maps.vec2s;
    store.m_vec3s = maps.vec3s;
    store.m_vec4s = maps.vec4s;
    store.m_quats = maps.quats;
    store.m_mat3s = maps.mat3s;
    store.m_mat4s = maps.mat4s;
    store.m_strings = maps.strings;
    store.m_names = maps.names;
}

template <class T>
void DescribeMap(std::string& text, const char* kind, const VariableConfigurations::Map<T>& map)
{
    for (const auto& [key, value] : map)
        text += std::string(kind) + " " + std::to_string(key) + " " + Hex(&value, sizeof(value)) + "\n";
}

void DescribeStrings(std::string& text, const char* kind, const VariableConfigurations::Map<std::string>& map)
{
    for (const auto& [key, value] : map)
        text += std::string(kind) + " " + std::to_string(key) + " " + Hex(value.data(), value.size()) + "\n";
}

std::string Describe(const SettingsMaps& maps)
{
    std::string text;
    DescribeMap(text, "bool", maps.bools);
    DescribeMap(text, "int", maps.ints);
    DescribeMap(text, "float", maps.floats);
    DescribeMap(text, "vec2", maps.vec2s);
    DescribeMap(text, "vec3", maps.vec3s);
    DescribeMap(text, "vec4", maps.vec4s);
    DescribeMap(text, "quat", maps.quats);
    DescribeMap(text, "mat3", maps.mat3s);
    DescribeMap(text, "mat4", maps.mat4s);
    DescribeStrings(text, "string", maps.strings);
    DescribeStrings(text, "name", maps.names);
    return text;
}

// The files the store writes where the engine keeps them by default: absent, or
// their bytes.
using SettingsFiles = std::map<std::string, std::optional<std::string>>;

SettingsFiles ReadSettingsFiles()
{
    SettingsFiles files;
    for (const char* name : {ConfigManager::kConfigFile, ConfigManager::kBackupCopyFile})
    {
        const boost::filesystem::path path = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::LocalAppData);
        std::ifstream in(path.string(), std::ios::binary);
        files[path.string()] =
            in ? std::optional<std::string>(std::string(std::istreambuf_iterator<char>(in), {})) : std::nullopt;
    }
    return files;
}

void WriteSettingsFiles(const SettingsFiles& files)
{
    for (const auto& [path, bytes] : files)
    {
        boost::system::error_code error;
        if (!bytes)
        {
            boost::filesystem::remove(path, error);
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    }
}

struct SettingsState
{
    SettingsMaps variables;
    SettingsMaps constants;
    std::shared_ptr<ConfigFileAccess> access;
    bool loaded = false;
    std::function<void()> callback;
    SettingsFiles files;
};

std::string Describe(const SettingsState& state)
{
    std::string text = "loaded " + std::to_string(state.loaded) + "\naccess " + Address(state.access.get()) +
                       "\ncallback " + (state.callback ? state.callback.target_type().name() : "none") + "\n";
    text += Describe(state.variables);
    text += "constants\n" + Describe(state.constants);
    for (const auto& [path, bytes] : state.files)
        text += "file " + path + " " + (bytes ? Hex(bytes->data(), bytes->size()) : "absent") + "\n";
    return text;
}

void AddSettingsProbe()
{
    auto saved = std::make_shared<SavedStates<SettingsState>>();
    TestIsolation::AddProbe({"the settings store",
                             [saved](bool keep) {
                                 SettingsState state;
                                 {
                                     std::lock_guard<std::mutex> lock(ConfigManager::m_fileMutex);
                                     state.variables = CopyOf(ConfigManager::m_variables);
                                     state.constants = CopyOf(ConfigManager::m_constants);
                                     state.access = ConfigManagerTestPeer::FileAccess();
                                     state.loaded = ConfigManagerTestPeer::Loaded().load();
                                     state.callback = ConfigManager::m_variableChangedCallback;
                                     state.files = ReadSettingsFiles();
                                 }
                                 std::string text = Describe(state);
                                 if (keep)
                                     saved->Keep(text, std::move(state));
                                 return text;
                             },
                             [saved](const std::string& text) {
                                 const SettingsState* state = saved->Find(text);
                                 if (!state)
                                     return;
                                 std::lock_guard<std::mutex> lock(ConfigManager::m_fileMutex);
                                 PutBack(ConfigManager::m_variables, state->variables);
                                 PutBack(ConfigManager::m_constants, state->constants);
                                 ConfigManagerTestPeer::FileAccess() = state->access;
                                 ConfigManagerTestPeer::Loaded().store(state->loaded);
                                 ConfigManager::m_variableChangedCallback = state->callback;
                                 WriteSettingsFiles(state->files);
                             }});
}

// --- The log sink and the dump hook of failed assertions -----------------------

void AddLogSinkProbe()
{
    TestIsolation::AddProbe(
        {"the log sink",
         [](bool) {
             std::ostringstream text;
             text << reinterpret_cast<uintptr_t>(LoggingFunc.load()) << " "
                  << reinterpret_cast<uintptr_t>(DumpLog.load());
             return text.str();
         },
         [](const std::string& text) {
             std::istringstream in(text);
             uintptr_t sink = 0;
             uintptr_t dump = 0;
             if (in >> sink >> dump)
             {
                 SetLoggingFunc(reinterpret_cast<LoggingFuncType>(sink));
                 SetDumpLog(reinterpret_cast<DumpLogFuncType>(dump));
             }
         }});
}

// --- The message-box provider and the answers of the default one ---------------

struct MessageBoxState
{
    TQ::Platform::MessageBoxCallback callback;
    TQ::Platform::MessageBoxResult defaults[3];
};

constexpr TQ::Platform::MessageBoxButtons kButtonKinds[3] = {TQ::Platform::MessageBoxButtons::Ok,
                                                             TQ::Platform::MessageBoxButtons::YesNo,
                                                             TQ::Platform::MessageBoxButtons::YesNoCancel};

void AddMessageBoxProbe()
{
    auto saved = std::make_shared<SavedStates<MessageBoxState>>();
    TestIsolation::AddProbe({"the message-box provider",
                             [saved](bool keep) {
                                 MessageBoxState state;
                                 state.callback = TQ::Platform::GetMessageBoxCallback();
                                 std::string text = std::string("callback ") +
                                                    (state.callback ? state.callback.target_type().name() : "none");
                                 for (int i = 0; i < 3; ++i)
                                 {
                                     state.defaults[i] = TQ::Platform::GetDefaultMessageBoxResult(kButtonKinds[i]);
                                     text += " " + std::to_string(static_cast<int>(state.defaults[i]));
                                 }
                                 if (keep)
                                     saved->Keep(text, std::move(state));
                                 return text;
                             },
                             [saved](const std::string& text) {
                                 const MessageBoxState* state = saved->Find(text);
                                 if (!state)
                                     return;
                                 TQ::Platform::SetMessageBoxCallback(state->callback);
                                 for (int i = 0; i < 3; ++i)
                                     TQ::Platform::SetDefaultMessageBoxResult(kButtonKinds[i], state->defaults[i]);
                             }});
}
} // namespace

void AddProcessStateProbes()
{
    AddResourceListsProbe();
    AddSettingsProbe();
    AddLogSinkProbe();
    AddMessageBoxProbe();
}
} // namespace ZvTest
