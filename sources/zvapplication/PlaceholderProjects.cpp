#include "zvapplication/PlaceholderProjects.h"

#include "foundation/voxels/EmptyReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <set>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
constexpr int kEdge = 8;
// Where a placeholder is converted before its files move into the program-data folder.
constexpr const char* kStagingFolder = ".placeholders";

bool Convert(const fs::path& parent, const std::string& name, std::string& reason)
{
    ProjectIO::Project project = ProjectIO::CreateProject(parent, name);
    if (project.IsEmpty())
    {
        reason = "the project could not be created in " + parent.string();
        return false;
    }
    ConversionDriver conversion;
    conversion.SetInput(OpenEmptyReader(glm::ivec3(kEdge), ProjectIO::SingleChannel, ProjectIO::UINT8, 1));
    conversion.SetOutput(project);
    conversion.Start();
    const bool failed = conversion.HasFailed();
    if (failed)
        reason = conversion.GetFailureReason();
    project.Close();
    return !failed;
}

// The converted project's files, moved into the folder; the block file last, so that
// an interrupted move leaves no project there.
bool MoveFiles(const fs::path& from, const fs::path& to, const std::string& blockFile, std::string& reason)
{
    boost::system::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != blockFile)
            files.push_back(it->path());
    files.push_back(from / blockFile);
    if (error)
    {
        reason = error.message();
        return false;
    }
    for (const fs::path& file : files)
    {
        fs::rename(file, to / file.filename(), error);
        if (error)
        {
            reason = "moving " + file.filename().string() + ": " + error.message();
            return false;
        }
    }
    return true;
}

bool Write(const fs::path& folder, const std::string& name, std::string& reason)
{
    const fs::path staging = folder / kStagingFolder;
    boost::system::error_code error;
    // What an earlier, interrupted write left.
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    if (error)
    {
        reason = error.message();
        return false;
    }
    const bool written = Convert(staging, name, reason) && MoveFiles(staging / name, folder, name + ".zvg", reason);
    fs::remove_all(staging, error);
    return written;
}
} // namespace

fs::path PlaceholderProjects::Ensure(const std::string& name)
{
    const fs::path folder = TQ::FileSystem::GetAbsolutePath("", TQ::Location::ProgramData);
    const fs::path file = folder / (name + ".zvg");
    if (ProjectIO::IsAProjectFile(file))
        return file;
    std::string reason;
    if (folder.empty())
        reason = "there is no program-data folder";
    else if (Write(folder, name, reason))
    {
        if (ProjectIO::IsAProjectFile(file))
            return file;
        reason = "the written files are no project";
    }
    static std::set<std::string> s_reported;
    if (s_reported.insert(name).second)
        LogMessage(LogWarning, "The placeholder project %s cannot be written: %s", file.string().c_str(),
                   reason.c_str());
    return fs::path();
}
