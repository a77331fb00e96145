#include "projectfileio/metadata/DBAccessor.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <mutex>

namespace ProjectIO
{
namespace
{
const char kDirsPrefix[] = "::dirs::";
const char kCurrentExperimentKey[] = "currentExp";
const char kDefaultExperiment[] = "default";

bool KeyFits(const std::string& key)
{
    if (key.size() < static_cast<size_t>(MAX_KEY))
        return true;
    LogMessage(LogError, "Metadata key of %zu bytes refused: keys hold at most %d bytes.", key.size(), MAX_KEY - 1);
    ZVLOG_LOCATION();
    return false;
}

bool ValidExperiment(const std::string& name)
{
    if (DBAccessor::IsValidExperimentName(name))
        return true;
    LogMessage(LogError, "Experiment name \"%s\" refused: it must not be empty or hold \"::\".", name.c_str());
    ZVLOG_LOCATION();
    return false;
}

// A write the database refused, named with its folder; a full disk or a file-size
// limit shows as "no space".
bool ReportedWrite(const leveldb::Status& status, const boost::filesystem::path& folder)
{
    if (status.ok())
        return true;
    const std::string text = status.ToString();
    const bool noSpace = text.find("No space left") != std::string::npos ||
                         text.find("File too large") != std::string::npos ||
                         text.find("quota exceeded") != std::string::npos;
    LogMessage(LogError, "The metadata database %s could not be written%s: %s", folder.string().c_str(),
               noSpace ? ", no space left on the disk" : "", text.c_str());
    ZVLOG_LOCATION();
    return false;
}
} // namespace

struct DBAccessor::State
{
    ~State() { database.reset(); }

    std::unique_ptr<leveldb::DB> database;
    leveldb::Options options;
    // A background job (a mesh import, say) composes keys while the host may
    // select another experiment through another copy of the handle.
    mutable std::mutex experimentMutex;
    std::string experiment = kDefaultExperiment;
    boost::filesystem::path path;
};

DBAccessor::DBAccessor() : m_state(std::make_shared<State>()) {}

bool DBAccessor::IsValidExperimentName(const std::string& name)
{
    return !name.empty() && name.find("::") == std::string::npos;
}

bool DBAccessor::ComposeKey(const std::string& experiment, const std::string& name, std::string& key)
{
    std::string composed;
    composed.reserve(experiment.size() + 2 + name.size());
    composed.append(experiment).append("::").append(name);
    if (!KeyFits(composed))
        return false;
    key = std::move(composed);
    return true;
}

bool DBAccessor::MakeKey(const std::string& name, std::string& key) const
{
    return ComposeKey(GetExperiment(), name, key);
}

leveldb::DB* DBAccessor::GetDatabase() const
{
    return m_state->database.get();
}

bool DBAccessor::IsOpen() const
{
    return m_state->database != nullptr;
}

boost::filesystem::path DBAccessor::GetPath() const
{
    return m_state->path;
}

void DBAccessor::SetPath(const boost::filesystem::path& path)
{
    m_state->path = path;
}

void DBAccessor::Close()
{
    m_state->database.reset();
}

bool DBAccessor::OpenDatabase(const leveldb::Options& options, std::string* error)
{
    m_state->database.reset();
    m_state->options = options;
    leveldb::DB* opened = nullptr;
    const leveldb::Status status = leveldb::DB::Open(m_state->options, m_state->path.string(), &opened);
    if (!status.ok())
    {
        delete opened;
        if (error)
            *error = status.ToString();
        return false;
    }
    m_state->database.reset(opened);
    return true;
}

bool DBAccessor::Get(const std::string& key, std::string* out) const
{
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database || !KeyFits(key))
        return false;
    std::string value;
    if (!database->Get(leveldb::ReadOptions(), key, &value).ok())
        return false;
    if (out)
        *out = std::move(value);
    return true;
}

bool DBAccessor::Put(const std::string& key, const std::string& value)
{
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database || !KeyFits(key))
        return false;
    return ReportedWrite(database->Put(leveldb::WriteOptions(), key, value), GetPath());
}

bool DBAccessor::Delete(const std::string& name)
{
    std::string key;
    if (!MakeKey(name, key))
        return false;
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    return database && ReportedWrite(database->Delete(leveldb::WriteOptions(), key), GetPath());
}

bool DBAccessor::ForEachWithPrefix(
    const std::string& prefix,
    const std::function<void(const std::string& key, const char* value, size_t size)>& visit) const
{
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database || !KeyFits(prefix))
        return false;
    std::unique_ptr<leveldb::Iterator> it(database->NewIterator(leveldb::ReadOptions()));
    for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next())
        visit(it->key().ToString(), it->value().data(), it->value().size());
    return it->status().ok();
}

namespace
{
// Adds the deletion of every key under the prefix to a batch.
void BatchDeletePrefix(leveldb::DB& database, const std::string& prefix, leveldb::WriteBatch& batch)
{
    std::unique_ptr<leveldb::Iterator> it(database.NewIterator(leveldb::ReadOptions()));
    for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next())
        batch.Delete(it->key());
}
} // namespace

bool DBAccessor::DeleteByPrefix(const std::string& prefix)
{
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database || !KeyFits(prefix))
        return false;
    leveldb::WriteBatch batch;
    BatchDeletePrefix(*database, prefix, batch);
    return ReportedWrite(database->Write(leveldb::WriteOptions(), &batch), GetPath());
}

bool DBAccessor::DeleteAll(const std::string& name)
{
    std::string prefix;
    return MakeKey(name, prefix) && DeleteByPrefix(prefix);
}

void DBAccessor::AddExperiment(const std::string& name)
{
    if (ValidExperiment(name))
        WriteString(kDirsPrefix + name, name);
}

bool DBAccessor::HasExperiment(const std::string& name) const
{
    return Get(kDirsPrefix + name, nullptr);
}

void DBAccessor::SetExperiment(const std::string& name)
{
    if (!HasExperiment(name))
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->experimentMutex);
        m_state->experiment = name;
    }
    WriteString(kCurrentExperimentKey, name);
}

bool DBAccessor::DeleteExperiment(const std::string& name)
{
    if (!ValidExperiment(name))
        return false;
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database)
        return false;
    const std::string entry = kDirsPrefix + name;
    if (!KeyFits(entry))
        return false;
    database->Delete(leveldb::WriteOptions(), entry);
    return DeleteByPrefix(name + "::");
}

std::string DBAccessor::GetCurrentExperiment() const
{
    return ReadString(kCurrentExperimentKey, kDefaultExperiment);
}

std::string DBAccessor::GetExperiment() const
{
    std::lock_guard<std::mutex> lock(m_state->experimentMutex);
    return m_state->experiment;
}

std::vector<std::string> DBAccessor::GetDirectories() const
{
    std::vector<std::pair<std::string, std::string>> entries;
    ReadAllStrings(kDirsPrefix, entries);
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (auto& entry : entries)
        names.push_back(std::move(entry.second));
    return names;
}

bool DBAccessor::CopyPrefix(const std::string& from, const std::string& to)
{
    // An empty prefix would copy or wipe the whole database.
    if (from.empty() || to.empty())
    {
        LogMessage(LogError, "Copy between key prefixes \"%s\" and \"%s\" refused: a prefix is empty.", from.c_str(),
                   to.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database || !KeyFits(from) || !KeyFits(to))
        return false;
    // The old keys go in the same batch as the new ones: a process stopped while it
    // copies leaves the target as it was or as copied, never emptied.
    leveldb::WriteBatch batch;
    BatchDeletePrefix(*database, to, batch);
    bool keysFit = true;
    std::unique_ptr<leveldb::Iterator> it(database->NewIterator(leveldb::ReadOptions()));
    for (it->Seek(from); it->Valid() && it->key().starts_with(from); it->Next())
    {
        // Every key here begins with from, so its first occurrence is the prefix itself.
        const std::string key = to + it->key().ToString().substr(from.size());
        if (!KeyFits(key))
        {
            keysFit = false;
            continue;
        }
        batch.Put(key, it->value());
    }
    it.reset();
    return ReportedWrite(database->Write(leveldb::WriteOptions(), &batch), GetPath()) && keysFit;
}

bool DBAccessor::CopyKeys(const std::string& name, const std::string& from, const std::string& to)
{
    if (!ValidExperiment(from) || !ValidExperiment(to))
        return false;
    std::string source, target;
    if (!ComposeKey(from, name, source) || !ComposeKey(to, name, target))
        return false;
    return CopyPrefix(source, target);
}

bool DBAccessor::CopyPrefixFrom(const std::string& name, const std::string& experiment, DBAccessor source)
{
    if (!ValidExperiment(experiment))
        return false;
    std::string prefix;
    if (!ComposeKey(experiment, name, prefix) || !KeyFits(prefix))
        return false;
    leveldb::DB* from = source.GetDatabase();
    ZVASSERT(from != nullptr, "The source metadata database is not open.");
    leveldb::DB* database = GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!from || !database)
        return false;
    leveldb::WriteBatch batch;
    BatchDeletePrefix(*database, prefix, batch);
    std::unique_ptr<leveldb::Iterator> it(from->NewIterator(leveldb::ReadOptions()));
    for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next())
        batch.Put(it->key(), it->value());
    it.reset();
    return ReportedWrite(database->Write(leveldb::WriteOptions(), &batch), GetPath());
}

std::string DBAccessor::ReadString(const std::string& key, const std::string& fallback) const
{
    return Read<std::string>(key, fallback);
}

std::vector<int> DBAccessor::ReadIntVector(const std::string& key, const std::vector<int>& fallback) const
{
    return Read<std::vector<int>>(key, fallback);
}

bool DBAccessor::ReadAllStrings(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) const
{
    ReadAll(prefix, out);
    return true;
}

bool DBAccessor::WriteString(const std::string& key, const std::string& value)
{
    return Write(key, value);
}

bool DBAccessor::WriteIntVector(const std::string& key, const std::vector<int>& value)
{
    return Write(key, value);
}

int32_t DBAccessor::ReadRawInt(const std::string& key, int32_t fallback) const
{
    std::string bytes;
    int32_t value = fallback;
    if (Get(key, &bytes) && DBValueCodec::DecodeRawInt(bytes, value))
        return value;
    return fallback;
}

bool DBAccessor::WriteRawInt(const std::string& key, int32_t value)
{
    return Put(key, DBValueCodec::EncodeRawInt(value));
}

int32_t DBAccessor::GetInt(const std::string& name, int32_t fallback) const
{
    std::string key;
    return MakeKey(name, key) ? ReadRawInt(key, fallback) : fallback;
}

bool DBAccessor::PutInt(const std::string& name, int32_t value)
{
    std::string key;
    return MakeKey(name, key) && WriteRawInt(key, value);
}

void DBAccessor::LogUndecodable(const std::string& key, const char* kind, const std::exception& error)
{
    LogMessage(LogError, "The %s under \"%s\" is damaged (%s); it is not loaded.", kind, key.c_str(), error.what());
}
} // namespace ProjectIO
