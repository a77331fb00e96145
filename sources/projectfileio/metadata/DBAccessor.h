#pragma once

#include "projectfileio/metadata/DBValueCodec.h"

#include <boost/filesystem/path.hpp>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace leveldb
{
class DB;
struct Options;
} // namespace leveldb

namespace Json
{
class Value;
}

struct PDBStructure;

namespace ProjectIO
{
// Keys are at most MAX_KEY - 1 bytes; longer ones are refused, never cut.
constexpr int MAX_KEY = 1024;

// The handle on a project's metadata database. Copies share one open database and
// one current experiment. Record keys are "experiment::name"; the experiment list
// lives under "::dirs::name" and the stored current experiment under "currentExp".
// Values are the typed serialisation's bytes of the value.
class DBAccessor
{
public:
    DBAccessor();

    // Raw access to one key. False on a missing key, a database error or a refused key.
    bool Get(const std::string& key, std::string* out) const;
    bool Put(const std::string& key, const std::string& value);
    // Deletes the key "experiment::name" of the in-memory experiment.
    bool Delete(const std::string& name);
    // Deletes every key that begins with the prefix, in one write batch.
    bool DeleteByPrefix(const std::string& prefix);
    // DeleteByPrefix of "experiment::name" of the in-memory experiment.
    bool DeleteAll(const std::string& name);

    // Writes the experiment's list entry. Empty names and names holding "::" are refused.
    void AddExperiment(const std::string& name);
    bool HasExperiment(const std::string& name) const;
    // Selects a listed experiment in memory and in "currentExp"; unknown names change nothing.
    void SetExperiment(const std::string& name);
    // Removes the list entry and every "name::" key. Refuses invalid names.
    bool DeleteExperiment(const std::string& name);
    // The stored current experiment ("default" when none is stored).
    std::string GetCurrentExperiment() const;
    // The in-memory experiment that record keys are built from. Copies may select
    // and read it from different threads.
    std::string GetExperiment() const;
    // Every listed experiment, in bytewise order.
    std::vector<std::string> GetDirectories() const;

    // Replaces the family "to::name" by a copy of "from::name".
    bool CopyKeys(const std::string& name, const std::string& from, const std::string& to);
    // Replaces every key under the prefix to by a copy of the keys under from.
    bool CopyPrefix(const std::string& from, const std::string& to);
    // Replaces the keys under "experiment::name" by those of another database.
    bool CopyPrefixFrom(const std::string& name, const std::string& experiment, DBAccessor source);

    std::string ReadString(const std::string& key, const std::string& fallback) const;
    std::vector<int> ReadIntVector(const std::string& key, const std::vector<int>& fallback) const;
    // Every non-empty string value under the prefix with its key, in key order.
    bool ReadAllStrings(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) const;
    // False when the value was not written.
    bool WriteString(const std::string& key, const std::string& value);
    bool WriteIntVector(const std::string& key, const std::vector<int>& value);

    // Typed access for every value kind that the serialisation knows. A missing key
    // reads as the fallback; a value too short for its kind throws.
    template <typename T>
    T Read(const std::string& key, const T& fallback) const;
    template <typename T>
    bool Write(const std::string& key, const T& value);
    // A vec3 (three float32) under the key as given, without an experiment prefix
    // ("voxelSize"); the fallback when the key is absent.
    glm::vec3 GetVec3(const std::string& key, const glm::vec3& fallback) const { return Read(key, fallback); }
    // A vec3 (three float32) under the key as given.
    bool PutVec3(const std::string& key, const glm::vec3& value) { return Write(key, value); }
    // Every non-empty value under the prefix, decoded, with its key, in key order.
    template <typename T>
    bool ReadAll(const std::string& prefix, std::vector<std::pair<std::string, T>>& out) const;
    // As ReadAll, but a value that does not decode is logged with its key and the kind
    // of record it should hold, and left out; the others are read.
    template <typename T>
    bool ReadAllDecodable(const std::string& prefix, const char* kind,
                          std::vector<std::pair<std::string, T>>& out) const;
    // JSON text: a string value holding the document in compact form followed by one
    // line feed. A missing key or a document that does not parse reads as false (the
    // latter logged) and leaves value unchanged.
    bool ReadJson(const std::string& key, Json::Value& value) const;
    bool WriteJson(const std::string& key, const Json::Value& value);
    // Counters stored as four raw bytes.
    int32_t ReadRawInt(const std::string& key, int32_t fallback) const;
    bool WriteRawInt(const std::string& key, int32_t value);
    // The same counters under "experiment::name" of the in-memory experiment.
    int32_t GetInt(const std::string& name, int32_t fallback) const;
    bool PutInt(const std::string& name, int32_t value);

    // Calls visit with every key under the prefix and its stored bytes, in key order.
    bool ForEachWithPrefix(const std::string& prefix,
                           const std::function<void(const std::string& key, const char* value, size_t size)>& visit) const;

    // Molecules. The structure stored under the full key ("experiment::embeddedPDBs::id"),
    // or a copy of fallback when the key is absent; a value that does not decode throws.
    PDBStructure GetPDBStructure(const std::string& key, const PDBStructure& fallback) const;
    // Clears the map, then adds every non-empty value under the prefix as a matrix
    // under its full key (the placements "experiment::pdb::id").
    bool GetMat4Map(const std::string& prefix, std::map<std::string, glm::mat4>& matrices) const;

    // "experiment::name" from the in-memory experiment; false (logged) when too long.
    bool MakeKey(const std::string& name, std::string& key) const;
    static bool ComposeKey(const std::string& experiment, const std::string& name, std::string& key);
    static bool IsValidExperimentName(const std::string& name);

    static void LogUndecodable(const std::string& key, const char* kind, const std::exception& error);

    boost::filesystem::path GetPath() const;
    void SetPath(const boost::filesystem::path& path);
    bool IsOpen() const;
    // Closes the database; a later open may follow.
    void Close();

    // Opens the database at GetPath with the options, which are kept while it is
    // open. On failure the handle stays closed and error receives LevelDB's text.
    bool OpenDatabase(const leveldb::Options& options, std::string* error);
    // The open database, for iterators; null while closed.
    leveldb::DB* GetDatabase() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

template <typename T>
T DBAccessor::Read(const std::string& key, const T& fallback) const
{
    std::string bytes;
    if (!Get(key, &bytes))
        return fallback;
    T value{};
    DBValueCodec::Decode(bytes.data(), bytes.size(), value);
    return value;
}

template <typename T>
bool DBAccessor::Write(const std::string& key, const T& value)
{
    return Put(key, DBValueCodec::Encode(value));
}

template <typename T>
bool DBAccessor::ReadAll(const std::string& prefix, std::vector<std::pair<std::string, T>>& out) const
{
    out.clear();
    return ForEachWithPrefix(prefix, [&out](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        T decoded{};
        DBValueCodec::Decode(value, size, decoded);
        out.emplace_back(key, std::move(decoded));
    });
}

template <typename T>
bool DBAccessor::ReadAllDecodable(const std::string& prefix, const char* kind,
                                  std::vector<std::pair<std::string, T>>& out) const
{
    out.clear();
    return ForEachWithPrefix(prefix, [&out, kind](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        T decoded{};
        try
        {
            DBValueCodec::Decode(value, size, decoded);
        }
        catch (const std::exception& error)
        {
            LogUndecodable(key, kind, error);
            return;
        }
        out.emplace_back(key, std::move(decoded));
    });
}
} // namespace ProjectIO
