#pragma once

#include "platform/fileaccess/HeldFileLock.h"
#include "projectfileio/ProjectReplacement.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstddef>
#include <string>

namespace ProjectIO
{
// A project written where it cannot harm the one it replaces: in a new hidden folder
// beside its place, under its own name, and moved there only once it is whole. Until
// then the project that stood there stays as it was; of a folder that holds files of
// the user's, only the engine's own files are ever replaced. One such project is made
// for a place at a time: the staging holds an advisory lock on ".<name>.lock" in the
// output folder while it lives.
class ProjectStaging
{
public:
    enum class Result
    {
        Staged,     // the project may be made in StagingFolder()
        Busy,       // another run holds the place's lock (holder names it)
        LockFailed, // the lock could not be taken (error says why)
        Refused,    // what stands at the place may not be replaced (Target() tells what)
        Unwritable, // the staging folder could not be made (error says why)
    };

    // The name of a staging folder in the output folder: this prefix and six characters.
    static constexpr char kStagingPrefix[] = ".zovista-convert-";
    static constexpr size_t kStagingFolderBytes = sizeof(kStagingPrefix) - 1 + 6;
    // How long Replace waits for other processes to close the project at the place.
    static constexpr std::chrono::seconds kOpenWait{60};

    ProjectStaging(const boost::filesystem::path& outFolder, const std::string& name);
    // A staging neither replaced nor abandoned is abandoned.
    ~ProjectStaging();
    ProjectStaging(const ProjectStaging&) = delete;
    ProjectStaging& operator=(const ProjectStaging&) = delete;

    // Takes the place's lock (the holder line tells later runs who holds it), looks at
    // what stands at the place, removes what stopped runs left and makes the staging
    // folder. The output folder must exist. Anything but Staged leaves nothing behind.
    Result Begin(const std::string& holderLine, std::string& holder, std::string& error);

    // The folder in which the project is made (the parent of CreateProject).
    const boost::filesystem::path& StagingFolder() const { return m_staging; }
    // The place of the project: the output folder and the name.
    boost::filesystem::path TargetFolder() const { return m_outFolder / m_name; }
    // What stood at the place when the staging began.
    const ReplacementTarget& Target() const { return m_target; }
    // Whether the project at the place is open, in this process or another.
    bool TargetIsOpen() const;

    // Moves the made and closed project into place once it is whole (its block file
    // and its metadata archive written): into a new folder as it is; over a folder of
    // the engine's files as a whole; into a folder with files of the user's file by
    // file, those files left as they are. While another process has the project there
    // open, it waits (kOpenWait at most) for it to be closed. A working database left for the project that
    // stood there goes. False with the reason when the project is not whole or the
    // place changed or a move failed: the project that stood there is then as it was.
    // Either way the staging ends: its folder and lock are gone.
    bool Replace(std::string& error);
    // Removes the staged project and its working database and lets the lock go.
    void Abandon();

private:
    boost::filesystem::path m_outFolder;
    std::string m_name;
    boost::filesystem::path m_staging;
    ReplacementTarget m_target;
    TQ::Platform::HeldFileLock m_lock;
};
} // namespace ProjectIO
