#include "datalibraries/IndexTurn.h"

#include "platform/fileaccess/TurnLock.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <map>
#include <mutex>

namespace DataLibraries
{
namespace
{
constexpr std::chrono::minutes kWait(1);

// One lock per index for the whole process, and how deeply it is held.
struct Turns
{
    std::recursive_mutex mutex;
    std::map<std::string, std::pair<TQ::Platform::TurnLock, int>> held;
};

Turns& ProcessTurns()
{
    static Turns turns;
    return turns;
}
} // namespace

IndexTurn::IndexTurn(const std::string& indexName, const char* label) : m_indexName(indexName)
{
    Turns& turns = ProcessTurns();
    turns.mutex.lock();
    auto& [lock, depth] = turns.held[indexName];
    if (depth++ > 0 || lock.Held())
        return;
    const boost::filesystem::path file = TQ::FileSystem::GetAbsolutePath(
        boost::filesystem::path(indexName).replace_extension(".lock").string(), TQ::Location::ProgramData);
    boost::system::error_code ignored;
    boost::filesystem::create_directories(file.parent_path(), ignored);
    std::string why;
    if (!lock.Take(file, kWait, why))
        LogMessage(LogWarning, "The %s was changed without its turn: %s", label,
                   why.empty() ? ("another program held " + file.string() + " for a minute").c_str()
                               : (file.string() + ": " + why).c_str());
}

IndexTurn::~IndexTurn()
{
    Turns& turns = ProcessTurns();
    auto& [lock, depth] = turns.held[m_indexName];
    if (--depth == 0)
        lock.Release();
    turns.mutex.unlock();
}
} // namespace DataLibraries
