#include "projectfileio/ProjectStaging.h"

#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "platform/fileaccess/FileUseLock.h"
#include "platform/files/FileOperations.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace ProjectIO
{
namespace fs = boost::filesystem;

namespace
{
// The project a replacement moved aside: "replaced" in a staging folder, a folder
// holding the block file of the name.
bool HoldsReplacedProject(const fs::path& staging, const std::string& name)
{
    boost::system::error_code ignored;
    const fs::path replaced = staging / "replaced";
    return fs::is_directory(fs::symlink_status(replaced, ignored)) &&
           fs::is_regular_file(fs::symlink_status(replaced / (name + ".zvg"), ignored));
}

// A replacement stopped between moving the earlier project aside and moving the new
// one in leaves nothing at the place: the earlier project goes back before anything
// else is looked at. True when one was put back.
bool RestoreStoppedReplacement(const fs::path& outFolder, const std::string& name)
{
    const fs::path target = outFolder / name;
    boost::system::error_code error;
    if (fs::exists(fs::symlink_status(target, error)))
        return false;
    const std::string prefix = ProjectStaging::kStagingPrefix;
    for (fs::directory_iterator it(outFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string entry = it->path().filename().string();
        if (entry.rfind(prefix, 0) != 0 || entry.size() != ProjectStaging::kStagingFolderBytes ||
            !HoldsReplacedProject(it->path(), name))
            continue;
        boost::system::error_code moveError;
        fs::rename(it->path() / "replaced", target, moveError);
        if (!moveError)
        {
            LogMessage(LogWarning,
                       "A conversion into %s was stopped while it replaced the project there; the earlier project "
                       "was put back",
                       target.string().c_str());
            return true;
        }
        LogMessage(LogError,
                   "A conversion into %s was stopped while it replaced the project there, and the earlier project "
                   "could not be put back from %s: %s",
                   target.string().c_str(), (it->path() / "replaced").string().c_str(), moveError.message().c_str());
        return false;
    }
    return false;
}

// A run that was stopped leaves its staging folder; the next one into the same place
// (holding the place's lock, so that none runs) removes it.
void RemoveStoppedRuns(const fs::path& outFolder, const std::string& name)
{
    const std::string prefix = ProjectStaging::kStagingPrefix;
    boost::system::error_code error;
    std::vector<fs::path> stopped;
    for (fs::directory_iterator it(outFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string entry = it->path().filename().string();
        boost::system::error_code ignored;
        if (entry.rfind(prefix, 0) == 0 && entry.size() == ProjectStaging::kStagingFolderBytes &&
            (fs::is_directory(fs::symlink_status(it->path() / name, ignored)) ||
             HoldsReplacedProject(it->path(), name)))
            stopped.push_back(it->path());
    }
    for (const fs::path& folder : stopped)
    {
        fs::remove_all(GetWorkingDatabaseFolder(folder / name, name), error);
        fs::remove_all(folder, error);
    }
}

// Moves the made project to the target as ProjectStaging::Replace describes; what it
// replaces goes to "replaced" in the staging folder, and comes back when a move fails.
bool PutInPlace(const fs::path& staging, const fs::path& target, const std::string& name,
                const ReplacementTarget& state, std::string& error)
{
    boost::system::error_code fsError;
    const fs::path made = staging / name;
    const fs::path replaced = staging / "replaced";
    if (!state.Exists())
        fs::rename(made, target, fsError);
    else if (!state.foreign)
    {
        // Swapped in one step, so that the place never stands empty; the earlier project
        // is then the staging folder's and goes with it.
        bool unsupported = false;
        std::string why;
        if (!TQ::Platform::ExchangeEntries(made, target, unsupported, why))
        {
            if (!unsupported)
            {
                error = "the finished project could not be moved to " + target.string() + ": " + why;
                return false;
            }
            // A file system that cannot swap: one move after the other, and a run
            // stopped between them has its successor put the earlier project back.
            fs::rename(target, replaced, fsError);
            if (!fsError)
            {
                fs::rename(made, target, fsError);
                if (fsError)
                {
                    boost::system::error_code ignored;
                    fs::rename(replaced, target, ignored);
                }
            }
        }
    }
    else
    {
        // The earlier project's files that the new one does not have (a mask, a
        // backup archive, its log) go with it.
        std::vector<fs::path> movedAside;
        fs::create_directory(replaced, fsError);
        for (fs::directory_iterator it(target, fsError), end; !fsError && it != end; it.increment(fsError))
        {
            boost::system::error_code ignored;
            if (IsOwnProjectEntry(it->path(), name) && !fs::exists(made / it->path().filename(), ignored))
                movedAside.push_back(it->path().filename());
        }
        for (const fs::path& file : movedAside)
        {
            boost::system::error_code ignored;
            fs::rename(target / file, replaced / file, ignored);
        }
        // The archive before the block file: until the block file is replaced, the
        // folder holds the earlier project.
        std::vector<fs::path> files;
        for (fs::directory_iterator it(made, fsError), end; !fsError && it != end; it.increment(fsError))
            files.push_back(it->path());
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b)
                  { return (a.extension() == ".zvg") < (b.extension() == ".zvg"); });
        for (const fs::path& file : files)
            if (!fsError)
                fs::rename(file, target / file.filename(), fsError);
    }
    if (fsError)
    {
        error = "the finished project could not be moved to " + target.string() + ": " + fsError.message();
        return false;
    }
    return true;
}
// Processes that have the project at the place open hold its block file's use lock:
// the replacement waits for them to close it, and holds the lock while it swaps.
bool TakeForReplacement(TQ::Platform::FileUseLock& inUse, const fs::path& target, const std::string& name,
                        const ReplacementTarget& state, std::string& error)
{
    const fs::path blockFile = target / (name + ".zvg");
    boost::system::error_code ignored;
    if (!state.Exists() || !fs::is_regular_file(fs::symlink_status(blockFile, ignored)))
        return true;
    std::string why;
    if (inUse.Take(blockFile, TQ::Platform::FileUseLock::Kind::Exclusive, std::chrono::milliseconds(0), why))
        return true;
    if (!why.empty())
        return true;
    LogMessage(LogWarning, "The project %s is open in another process; waiting up to %d s for it to be closed.",
               target.string().c_str(), static_cast<int>(ProjectStaging::kOpenWait.count()));
    if (inUse.Take(blockFile, TQ::Platform::FileUseLock::Kind::Exclusive, ProjectStaging::kOpenWait, why) ||
        !why.empty())
        return true;
    error = "the project " + target.string() + " is still open in another process; it was not replaced";
    return false;
}
} // namespace

ProjectStaging::ProjectStaging(const fs::path& outFolder, const std::string& name)
    : m_outFolder(outFolder), m_name(name)
{
}

ProjectStaging::~ProjectStaging()
{
    Abandon();
}

ProjectStaging::Result ProjectStaging::Begin(const std::string& holderLine, std::string& holder, std::string& error)
{
    holder.clear();
    error.clear();
    if (!m_lock.Acquire(m_outFolder / ("." + m_name + ".lock"), holderLine, holder, error))
        return error.empty() ? Result::Busy : Result::LockFailed;
    // What stands there now: another run may have finished in the meantime.
    RestoreStoppedReplacement(m_outFolder, m_name);
    m_target = InspectReplacementTarget(TargetFolder(), m_name);
    if (m_target.Refused())
    {
        m_lock.Release();
        return Result::Refused;
    }
    RemoveStoppedRuns(m_outFolder, m_name);
    const fs::path staging = m_outFolder / fs::unique_path(std::string(kStagingPrefix) + "%%%%%%");
    boost::system::error_code fsError;
    if (!fs::create_directory(staging, fsError))
    {
        error = fsError ? fsError.message() : "a folder of its name exists";
        m_lock.Release();
        return Result::Unwritable;
    }
    m_staging = staging;
    return Result::Staged;
}

bool ProjectStaging::TargetIsOpen() const
{
    return WasProjectFileOpened(TargetFolder() / (m_name + ".zvg"));
}

bool ProjectStaging::Replace(std::string& error)
{
    if (m_staging.empty())
    {
        error = "no project was made";
        return false;
    }
    const fs::path made = m_staging / m_name;
    boost::system::error_code fsError;
    bool placed = false;
    if (!fs::is_regular_file(fs::symlink_status(made / (m_name + ".zvg"), fsError)))
        error = "its block file could not be written";
    else if (!fs::is_regular_file(fs::symlink_status(made / (m_name + ".zvm"), fsError)))
        error = "its metadata archive could not be written";
    else
    {
        // What stands there now: files put there while the project was made are not lost.
        const ReplacementTarget now = InspectReplacementTarget(TargetFolder(), m_name);
        if (now.Refused())
            error = TargetFolder().string() + " changed while the project was made and is no longer a project";
        else
        {
            TQ::Platform::FileUseLock inUse;
            if (TakeForReplacement(inUse, TargetFolder(), m_name, now, error))
                placed = PutInPlace(m_staging, TargetFolder(), m_name, now, error);
        }
    }
    if (placed)
        // A working database left for the project that stood there belongs to it, not to this one.
        fs::remove_all(GetWorkingDatabaseFolder(TargetFolder(), m_name), fsError);
    Abandon();
    return placed;
}

void ProjectStaging::Abandon()
{
    if (!m_staging.empty())
    {
        boost::system::error_code ignored;
        fs::remove_all(GetWorkingDatabaseFolder(m_staging / m_name, m_name), ignored);
        fs::remove_all(m_staging, ignored);
        m_staging.clear();
    }
    m_lock.Release();
}
} // namespace ProjectIO
