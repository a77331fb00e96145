#include "configsettings/VariableConfigurations.h"

#include "configsettings/ConfigDocumentText.h"
#include "configsettings/ConfigManager.h"
#include "configsettings/ConfigValueText.h"
#include "configsettings/FileHandleXmlWriter.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <pugixml.hpp>
#include <xxhash.h>

#include <cstring>
#include <memory>
#include <utility>

namespace
{
// Per value type: its element name, the value a parsed text starts from, and the
// value a reader gets when the variable cannot be found.
template <typename T>
struct TypeInfo;

template <>
struct TypeInfo<bool>
{
    static constexpr const char* kElement = "bool";
    static constexpr int kIndex = 0;
    static bool Neutral() { return false; }
    static bool Zero() { return false; }
};

template <>
struct TypeInfo<int>
{
    static constexpr const char* kElement = "int";
    static constexpr int kIndex = 1;
    static int Neutral() { return 0; }
    static int Zero() { return 0; }
};

template <>
struct TypeInfo<float>
{
    static constexpr const char* kElement = "float";
    static constexpr int kIndex = 2;
    static float Neutral() { return 0.0f; }
    static float Zero() { return 0.0f; }
};

template <>
struct TypeInfo<glm::vec2>
{
    static constexpr const char* kElement = "vec2";
    static constexpr int kIndex = 3;
    static glm::vec2 Neutral() { return glm::vec2(0.0f); }
    static glm::vec2 Zero() { return glm::vec2(0.0f); }
};

template <>
struct TypeInfo<glm::vec3>
{
    static constexpr const char* kElement = "vec3";
    static constexpr int kIndex = 4;
    static glm::vec3 Neutral() { return glm::vec3(0.0f); }
    static glm::vec3 Zero() { return glm::vec3(0.0f); }
};

template <>
struct TypeInfo<glm::vec4>
{
    static constexpr const char* kElement = "vec4";
    static constexpr int kIndex = 5;
    static glm::vec4 Neutral() { return glm::vec4(0.0f); }
    static glm::vec4 Zero() { return glm::vec4(0.0f); }
};

template <>
struct TypeInfo<glm::quat>
{
    static constexpr const char* kElement = "quat";
    static constexpr int kIndex = 6;
    static glm::quat Neutral() { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
    static glm::quat Zero() { return glm::quat(0.0f, 0.0f, 0.0f, 0.0f); }
};

template <>
struct TypeInfo<glm::mat3>
{
    static constexpr const char* kElement = "mat3";
    static constexpr int kIndex = 7;
    static glm::mat3 Neutral() { return glm::mat3(1.0f); }
    static glm::mat3 Zero() { return glm::mat3(0.0f); }
};

template <>
struct TypeInfo<glm::mat4>
{
    static constexpr const char* kElement = "mat4";
    static constexpr int kIndex = 8;
    static glm::mat4 Neutral() { return glm::mat4(1.0f); }
    static glm::mat4 Zero() { return glm::mat4(0.0f); }
};

template <>
struct TypeInfo<std::string>
{
    static constexpr const char* kElement = "string";
    static constexpr int kIndex = 9;
    static std::string Neutral() { return std::string(); }
    static std::string Zero() { return std::string(); }
};

// Parses a whole configuration document; the "config" element, or an empty node
// when the file is missing, too large, not XML or has no such root.
pugi::xml_node LoadDocument(const TQ::FileHandle& file, pugi::xml_document& document)
{
    if (!file.Valid())
        return {};
    const size_t size = file.GetSize();
    if (size > VariableConfigurations::kMaxFileSize)
    {
        LogMessage(LogWarning, "Configuration file %s is too large to read (%zu bytes)", file.GetPath().string().c_str(),
                   size);
        ZVLOG_LOCATION();
        return {};
    }
    std::string buffer(size, '\0');
    file.Seek(0);
    if (size > 0 && !file.Read(buffer.data(), size))
        return {};
    if (!document.load_buffer(buffer.data(), buffer.size(), pugi::parse_default, pugi::encoding_auto))
        return {};
    return document.child("config");
}
} // namespace

uint32_t VariableConfigurations::HashName(const char* name)
{
    return XXH32(name, std::strlen(name), kNameHashSeed);
}

template <typename T>
T VariableConfigurations::GetVariable(const char* name, Map<T>& map)
{
    const uint32_t key = HashName(name);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = map.find(key);
        if (found != map.end())
            return found->second;
    }

    LogMessage(LogWarning, "Trying to get a variable \"%s\" that does not exist!!! Trying to reset it", name);
    ZVLOG_LOCATION();
    // The repair takes the file lock and then this store's lock: neither may be held here.
    ConfigManager::RepairVariable(name);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = map.find(key);
        if (found != map.end())
            return found->second;
    }

    LogMessage(LogWarning, "Reset of settings didn't help. Stopping");
    ZVLOG_LOCATION();
    return TypeInfo<T>::Zero();
}

template <typename T>
void VariableConfigurations::StoreVariable(const char* name, const T& value, Map<T>& map, bool markSet)
{
    const uint32_t key = HashName(name);
    std::lock_guard<std::mutex> lock(m_mutex);
    map.insert_or_assign(key, value);
    // The name is kept so that a variable set by name alone is saved under it.
    const auto [entry, inserted] = m_names.try_emplace(key, name);
    if (!inserted && entry->second != name)
        entry->second = name;
    if (markSet)
        m_setHere[key] |= static_cast<uint16_t>(1u << TypeInfo<T>::kIndex);
}

template <typename T>
void VariableConfigurations::SetVariable(const char* name, const T& value, Map<T>& map)
{
    StoreVariable(name, value, map, true);
}

template <typename T>
void VariableConfigurations::ParseValue(const char* name, const char* text, Map<T>& map)
{
    T value = TypeInfo<T>::Neutral();
    ConfigValueText::FromText(text, value);
    StoreVariable(name, value, map, false);
}

void VariableConfigurations::ParseNode(const pugi::xml_node& node)
{
    const char* type = node.name();
    const char* name = node.attribute("name").value();
    const char* text = node.attribute("value").value();
    if (std::strcmp(type, "bool") == 0)
        ParseValue(name, text, m_bools);
    else if (std::strcmp(type, "int") == 0)
        ParseValue(name, text, m_ints);
    else if (std::strcmp(type, "float") == 0)
        ParseValue(name, text, m_floats);
    else if (std::strcmp(type, "vec2") == 0)
        ParseValue(name, text, m_vec2s);
    else if (std::strcmp(type, "vec3") == 0)
        ParseValue(name, text, m_vec3s);
    else if (std::strcmp(type, "vec4") == 0)
        ParseValue(name, text, m_vec4s);
    else if (std::strcmp(type, "quat") == 0)
        ParseValue(name, text, m_quats);
    else if (std::strcmp(type, "mat3") == 0)
        ParseValue(name, text, m_mat3s);
    else if (std::strcmp(type, "mat4") == 0)
        ParseValue(name, text, m_mat4s);
    else if (std::strcmp(type, "string") == 0)
        ParseValue(name, text, m_strings);
}

void VariableConfigurations::LoadFromXml(TQ::FileHandle file)
{
    pugi::xml_document document;
    const pugi::xml_node root = LoadDocument(file, document);
    for (const pugi::xml_node& child : root.children())
    {
        if (child.type() == pugi::node_element)
            ParseNode(child);
    }
}

bool VariableConfigurations::SaveToXml(TQ::FileHandle file)
{
    if (!file.Valid())
        return false;

    // Copy the store so that setters on other threads wait only for the copy.
    Map<bool> bools;
    Map<int> ints;
    Map<float> floats;
    Map<glm::vec2> vec2s;
    Map<glm::vec3> vec3s;
    Map<glm::vec4> vec4s;
    Map<glm::quat> quats;
    Map<glm::mat3> mat3s;
    Map<glm::mat4> mat4s;
    Map<std::string> strings;
    Map<std::string> names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bools = m_bools;
        ints = m_ints;
        floats = m_floats;
        vec2s = m_vec2s;
        vec3s = m_vec3s;
        vec4s = m_vec4s;
        quats = m_quats;
        mat3s = m_mat3s;
        mat4s = m_mat4s;
        strings = m_strings;
        names = m_names;
    }

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("config");
    WriteVariables(bools, names, root);
    WriteVariables(ints, names, root);
    WriteVariables(floats, names, root);
    WriteVariables(vec2s, names, root);
    WriteVariables(vec3s, names, root);
    WriteVariables(vec4s, names, root);
    WriteVariables(quats, names, root);
    WriteVariables(mat3s, names, root);
    WriteVariables(mat4s, names, root);
    WriteVariables(strings, names, root);

    FileHandleXmlWriter writer(file);
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
    file.Flush();
    return writer.Succeeded();
}

bool VariableConfigurations::ResetVariableFrom(TQ::FileHandle file, const char* name)
{
    pugi::xml_document document;
    const pugi::xml_node root = LoadDocument(file, document);
    for (const pugi::xml_node& child : root.children())
    {
        if (child.type() == pugi::node_element && std::strcmp(child.attribute("name").value(), name) == 0)
        {
            ParseNode(child);
            return true;
        }
    }
    return false;
}

namespace
{
template <typename T>
void InsertMissing(std::map<uint32_t, T>& into, const std::map<uint32_t, T>& from)
{
    for (const auto& [key, value] : from)
        into.try_emplace(key, value);
}
} // namespace

void VariableConfigurations::AddMissingFrom(VariableConfigurations& other)
{
    if (&other == this)
        return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    InsertMissing(m_bools, other.m_bools);
    InsertMissing(m_ints, other.m_ints);
    InsertMissing(m_floats, other.m_floats);
    InsertMissing(m_vec2s, other.m_vec2s);
    InsertMissing(m_vec3s, other.m_vec3s);
    InsertMissing(m_vec4s, other.m_vec4s);
    InsertMissing(m_quats, other.m_quats);
    InsertMissing(m_mat3s, other.m_mat3s);
    InsertMissing(m_mat4s, other.m_mat4s);
    InsertMissing(m_strings, other.m_strings);
    InsertMissing(m_names, other.m_names);
}

template <typename T>
void VariableConfigurations::WriteVariables(const Map<T>& map, const Map<std::string>& names, pugi::xml_node& parent)
{
    for (const auto& [key, value] : map)
    {
        const auto name = names.find(key);
        // Every stored variable got its name when it was parsed or set.
        if (name == names.end())
            continue;
        pugi::xml_node element = parent.append_child(TypeInfo<T>::kElement);
        element.append_attribute("name").set_value(name->second.c_str());
        element.append_attribute("value").set_value(ConfigValueText::ToText(value).c_str());
    }
}

namespace
{
// A copy of the store taken under its lock, for writing.
struct StoreSnapshot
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
    VariableConfigurations::Map<uint16_t> setHere;
};

// The user's file as (type, name) to the element a reader takes: the last one.
using ElementIndex = std::map<std::pair<std::string, std::string>, size_t>;

// The variables of one type into the user's text: a set value that the text reads
// differently replaces the text's, and a variable the text lacks is appended.
template <typename T>
void EditVariables(const VariableConfigurations::Map<T>& map, const StoreSnapshot& store, const ElementIndex& index,
                   ConfigDocumentText& document)
{
    for (const auto& [key, value] : map)
    {
        const auto name = store.names.find(key);
        if (name == store.names.end())
            continue;
        const auto element = index.find({TypeInfo<T>::kElement, name->second});
        if (element == index.end())
        {
            document.Append(TypeInfo<T>::kElement, name->second, ConfigValueText::ToText(value));
            continue;
        }
        const auto set = store.setHere.find(key);
        if (set == store.setHere.end() || (set->second & (1u << TypeInfo<T>::kIndex)) == 0)
            continue; // not changed here: the file's own text stays, whatever it reads as
        T held = TypeInfo<T>::Neutral();
        ConfigValueText::FromText(document.Elements()[element->second].value, held);
        if (!(held == value))
            document.SetValue(element->second, ConfigValueText::ToText(value));
    }
}
} // namespace

std::string VariableConfigurations::SaveInto(const std::string& current)
{
    ConfigDocumentText document;
    if (!document.Parse(current))
    {
        auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
        SaveToXml(TQ::FileHandle(buffer, {}));
        return std::string(buffer->GetPointerConst(), buffer->GetSize());
    }

    StoreSnapshot store;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        store = {m_bools, m_ints,  m_floats,  m_vec2s,   m_vec3s, m_vec4s,
                 m_quats, m_mat3s, m_mat4s,   m_strings, m_names, m_setHere};
    }
    ElementIndex index;
    for (size_t i = 0; i < document.Elements().size(); ++i)
        index[{document.Elements()[i].type, document.Elements()[i].name}] = i;

    EditVariables(store.bools, store, index, document);
    EditVariables(store.ints, store, index, document);
    EditVariables(store.floats, store, index, document);
    EditVariables(store.vec2s, store, index, document);
    EditVariables(store.vec3s, store, index, document);
    EditVariables(store.vec4s, store, index, document);
    EditVariables(store.quats, store, index, document);
    EditVariables(store.mat3s, store, index, document);
    EditVariables(store.mat4s, store, index, document);
    EditVariables(store.strings, store, index, document);
    return document.Text();
}

namespace
{
template <typename T>
void CopyOver(std::map<uint32_t, T>& into, const std::map<uint32_t, T>& from, std::map<uint32_t, uint16_t>& setHere)
{
    for (const auto& [key, value] : from)
    {
        into.insert_or_assign(key, value);
        setHere[key] |= static_cast<uint16_t>(1u << TypeInfo<T>::kIndex);
    }
}
} // namespace

void VariableConfigurations::SetAllFrom(VariableConfigurations& other)
{
    if (&other == this)
        return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    CopyOver(m_bools, other.m_bools, m_setHere);
    CopyOver(m_ints, other.m_ints, m_setHere);
    CopyOver(m_floats, other.m_floats, m_setHere);
    CopyOver(m_vec2s, other.m_vec2s, m_setHere);
    CopyOver(m_vec3s, other.m_vec3s, m_setHere);
    CopyOver(m_vec4s, other.m_vec4s, m_setHere);
    CopyOver(m_quats, other.m_quats, m_setHere);
    CopyOver(m_mat3s, other.m_mat3s, m_setHere);
    CopyOver(m_mat4s, other.m_mat4s, m_setHere);
    CopyOver(m_strings, other.m_strings, m_setHere);
    for (const auto& [key, name] : other.m_names)
        m_names.insert_or_assign(key, name);
}

#define ZV_CONFIG_VARIABLE_TYPE(T)                                                                                  \
    template T VariableConfigurations::GetVariable<T>(const char*, Map<T>&);                                       \
    template void VariableConfigurations::SetVariable<T>(const char*, const T&, Map<T>&);                          \
    template void VariableConfigurations::ParseValue<T>(const char*, const char*, Map<T>&);                        \
    template void VariableConfigurations::WriteVariables<T>(const Map<T>&, const Map<std::string>&, pugi::xml_node&);

ZV_CONFIG_VARIABLE_TYPE(bool)
ZV_CONFIG_VARIABLE_TYPE(int)
ZV_CONFIG_VARIABLE_TYPE(float)
ZV_CONFIG_VARIABLE_TYPE(glm::vec2)
ZV_CONFIG_VARIABLE_TYPE(glm::vec3)
ZV_CONFIG_VARIABLE_TYPE(glm::vec4)
ZV_CONFIG_VARIABLE_TYPE(glm::quat)
ZV_CONFIG_VARIABLE_TYPE(glm::mat3)
ZV_CONFIG_VARIABLE_TYPE(glm::mat4)
ZV_CONFIG_VARIABLE_TYPE(std::string)
