#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/ext/quaternion_float.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace pugi
{
class xml_node;
}

// One store of named, typed variables. Each type is its own namespace, keyed by the
// XXH32 hash of the name; the names themselves are kept once, for writing them back.
// Every get and set holds m_mutex for its own length only; saving works on a
// snapshot taken under it. The store also knows which variables were set (or put
// back to their defaults) rather than read: a save into the user's file changes
// only their values there and keeps the file's text for the rest.
class VariableConfigurations
{
public:
    template <typename T>
    using Map = std::map<uint32_t, T>;

    static constexpr uint32_t kNameHashSeed = 0x1234567;
    // Files larger than this are not configuration files and are not read.
    static constexpr size_t kMaxFileSize = 16u << 20;

    // XXH32 of the name's bytes, the key of every map.
    static uint32_t HashName(const char* name);

    // The value, repaired from the defaults when it is missing; the type's zero
    // value when the defaults lack it too.
    template <typename T>
    T GetVariable(const char* name, Map<T>& map);
    // Inserts or overwrites the value, records the name and marks the variable set.
    template <typename T>
    void SetVariable(const char* name, const T& value, Map<T>& map);
    // Converts the text, starting from the type's neutral value, and stores it as
    // read (not marked set).
    template <typename T>
    void ParseValue(const char* name, const char* text, Map<T>& map);
    // One element of a configuration document; elements of unknown types are ignored.
    void ParseNode(const pugi::xml_node& node);

    // Merges a whole document into the store; a missing or broken document changes nothing.
    void LoadFromXml(TQ::FileHandle file);
    // Writes the whole store as a new document; true when every byte was written.
    bool SaveToXml(TQ::FileHandle file);
    // The text to save over a user's file that holds `current`: that text with the
    // values of the variables set here that differ from it replaced where they
    // stand, and the variables it lacks added at its end; every other byte stays.
    // The whole store as a new document when `current` is not a configuration
    // document (empty, missing, broken).
    std::string SaveInto(const std::string& current);
    // Takes one variable (under whatever type its element has) from a document;
    // true when the document named it.
    bool ResetVariableFrom(TQ::FileHandle file, const char* name);
    // Copies the variables of `other` that this store lacks, under the same type;
    // variables present in both keep this store's values.
    void AddMissingFrom(VariableConfigurations& other);
    // Copies every variable of `other` over this store's, marking each one set.
    void SetAllFrom(VariableConfigurations& other);

    // The elements of one type, in ascending key order.
    template <typename T>
    static void WriteVariables(const Map<T>& map, const Map<std::string>& names, pugi::xml_node& parent);

    Map<bool> m_bools;
    Map<int> m_ints;
    Map<float> m_floats;
    Map<glm::vec2> m_vec2s;
    Map<glm::vec3> m_vec3s;
    Map<glm::vec4> m_vec4s;
    Map<glm::quat> m_quats;
    Map<glm::mat3> m_mat3s;
    Map<glm::mat4> m_mat4s;
    Map<std::string> m_strings;
    Map<std::string> m_names;
    // Per name key, one bit per type (in the order of the maps above) for each
    // variable that a setter or a reset put here.
    Map<uint16_t> m_setHere;
    std::mutex m_mutex;

private:
    template <typename T>
    void StoreVariable(const char* name, const T& value, Map<T>& map, bool markSet);
};
