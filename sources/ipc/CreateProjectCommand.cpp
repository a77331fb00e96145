#include "ipc/CreateProjectCommand.h"

#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/DecoratorFactories.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "inworld/DirectoryDescription.h"
#include "inworld/SeriesSlices.h"
#include "ipc/ChannelSettings.h"
#include "ipc/CommandHost.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectReplacement.h"
#include "projectfileio/ProjectStaging.h"
#include "projectfileio/RasterTypeTable.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
constexpr size_t kFieldCount = 5;
constexpr std::chrono::milliseconds kProgressPoll(10);
constexpr std::chrono::milliseconds kCloseProjectsPoll(250);

struct Request
{
    std::string referenceFile;
    fs::path outputFolder;
    std::string name;
    bool eightBit = false;
    std::string voxelSize;
    std::vector<std::string> files;

    fs::path ProjectFolder() const { return outputFolder / name; }
    std::string EntryPath() const { return (ProjectFolder() / (name + ".zvg")).string(); }
};

bool IsFolder(const fs::path& path)
{
    boost::system::error_code error;
    return fs::is_directory(path, error);
}

// The leading number of a text; nothing when it does not begin with one.
std::optional<float> LeadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin)
        return std::nullopt;
    return value;
}

// Closes the application's projects on the frame thread, as a project open in it
// would otherwise keep the files of the one it replaces in use, and waits for that.
// False when there is no frame thread (the reply has said so and ended).
bool CloseOpenProjects(IpcCommand& command)
{
    auto closed = std::make_shared<std::atomic<bool>>(false);
    const bool pushed = command.RunAsFrameJob([closed](IpcCommand& self) {
        self.Host().CloseProjectsAndResetMenus();
        *closed = true;
    });
    if (!pushed)
        return false;
    const std::chrono::seconds limit(ChannelSettings::GetWaitSeconds(
        ChannelSettings::kOpenProjectWaitSetting, ChannelSettings::kDefaultOpenProjectWaitSeconds));
    IpcCommand::WaitUntil([&closed]() { return closed->load(); }, kCloseProjectsPoll, limit);
    return true;
}

// Sets the voxel size of the new project from its "x,y,z" text; frame thread.
void ApplyVoxelSize(IpcCommand& command, const Request& request)
{
    if (request.voxelSize.empty())
        return command.Finish();
    const std::vector<std::string> parts = IpcCommand::SplitFields(request.voxelSize, ',');
    if (parts.size() < 3)
        return command.ReplyAndFinish(
            "Voxel size was not applied; not enough comma-separated dimensions were found.");
    glm::vec3 size(0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        const std::optional<float> value = LeadingNumber(parts[axis]);
        if (!value)
            return command.ReplyAndFinish("Voxel size was not applied; \"" + parts[axis] + "\" is not a number.");
        size[axis] = *value;
    }
    ProjectIO::Project project = ProjectIO::OpenProject(request.EntryPath());
    if (project.IsEmpty() || project.GetStatus() == ProjectIO::PS_INVALID)
        return command.ReplyAndFinish("Voxel size was not applied; the project could not be opened.");
    project.SetVoxelSize(size);
    command.Reply("Voxel size set to (" + parts[0] + ", " + parts[1] + ", " + parts[2] + ").");
    project.Close();
    command.Finish();
}

// Registers the new project and sets its voxel size; frame thread.
void FinishProject(IpcCommand& command, const Request& request, const std::string& dataType)
{
    command.Host().AddLibraryEntry(request.name, request.EntryPath(), dataType);
    command.Reply("Added project \"" + request.name + "\" to library.");
    ApplyVoxelSize(command, request);
    command.Host().RefreshProjectList();
}

// The end of the line that says a creation failed: what became of the project that stood there.
std::string WhatWasLeft(const ProjectIO::ProjectStaging& staging)
{
    return staging.Target().Exists() ? "; the earlier project was left as it was." : "";
}

// Converts the stack into a new project beside its place and moves it there once it
// is whole; background worker.
void ConvertStack(IpcCommand& command, const Request& request, ProjectIO::ProjectStaging& staging)
{
    ProjectIO::Project project = ProjectIO::CreateProject(staging.StagingFolder(), request.name, false);
    if (project.GetPathToZvgFile().empty() || !fs::exists(project.GetPathToZvgFile()))
    {
        project.Close();
        staging.Abandon();
        return command.ReplyAndFinish("Could not create the project \"" + request.name + "\" in \"" +
                                      request.outputFolder.string() + "\".");
    }

    std::string dataType;
    bool converted = false;
    std::string failure;
    {
        DataProvider input;
        try
        {
            input = OpenTIFFs(request.files, false);
        }
        catch (const std::exception& exception)
        {
            failure = exception.what();
        }
        if (!input.Valid())
        {
            project.Close();
            staging.Abandon();
            return command.ReplyAndFinish("Could not read the image files of \"" + request.referenceFile + "\"." +
                                          (failure.empty() ? "" : " " + failure));
        }
        // The type of the source files, also when the project holds 8-bit samples.
        dataType = ProjectIO::GetDataTypeAsString(input.GetDataType());
        if (request.eightBit)
        {
            input = ConvertTo8Bit(input);
            command.Reply("Marked for downsampling to 8-bit.");
        }

        ConversionDriver conversion(false);
        conversion.SetInput(input);
        conversion.SetOutput(project);
        conversion.StartAsynchronous();
        int reported = 0;
        for (float percentage = conversion.GetPercentage(); percentage < 100.0f;
             percentage = conversion.GetPercentage())
        {
            const int whole = static_cast<int>(percentage);
            if (whole != reported)
            {
                command.Reply("Creating project: " + std::to_string(whole) + "% complete...");
                reported = whole;
            }
            std::this_thread::sleep_for(kProgressPoll);
        }
        converted = !conversion.HasFailed();
        failure = conversion.GetFailureReason();
    }
    project.Close();
    if (!converted)
    {
        staging.Abandon();
        return command.ReplyAndFinish("Could not create the project \"" + request.name + "\": " + failure +
                                      WhatWasLeft(staging));
    }

    // The earlier project may be open in the application, which would go on using its
    // files (and share them with the new project's handle): it is closed first.
    if (staging.TargetIsOpen())
    {
        if (!CloseOpenProjects(command))
            return staging.Abandon();
        if (staging.TargetIsOpen())
        {
            staging.Abandon();
            return command.ReplyAndFinish("Could not create the project \"" + request.name + "\": the project at \"" +
                                          staging.TargetFolder().string() + "\" is still open elsewhere" +
                                          WhatWasLeft(staging));
        }
    }
    std::string error;
    if (!staging.Replace(error))
        return command.ReplyAndFinish("Could not create the project \"" + request.name + "\": " + error +
                                      WhatWasLeft(staging));
    command.Reply("Finished creating project.");

    command.RunAsFrameJob(
        [request, dataType](IpcCommand& self) { FinishProject(self, request, dataType); });
}
} // namespace

void CreateProjectCommand::Execute(const void* data, size_t size)
{
    const std::vector<std::string> fields = SplitFields(PayloadText(data, size), '\t');
    if (fields.size() < kFieldCount)
        return ReplyAndFinish("Creating a project needs five tab-separated fields.");
    Request request;
    request.referenceFile = fields[0];
    request.outputFolder = fields[1];
    request.name = fields[2];
    request.eightBit = fields[3] == "8";
    request.voxelSize = fields[4];

    // The name becomes a folder in the output folder and must stay inside it.
    if (!ProjectIO::IsPlainProjectName(request.name))
        return ReplyAndFinish("The project name \"" + request.name + "\" is not a plain file name.");
    if (!IsFolder(request.outputFolder))
        return ReplyAndFinish("The output folder \"" + fields[1] + "\" could not be found.");
    const fs::path folder = request.ProjectFolder();
    const std::string notAProject =
        "\"" + folder.string() + "\" exists and is not a project named " + request.name + "; it was left as it is.";
    if (ProjectIO::InspectReplacementTarget(folder, request.name).Refused())
        return ReplyAndFinish(notAProject);
    if (!TQ::FileSystem::IsFile(request.referenceFile, TQ::Location::WorkingDir))
        return ReplyAndFinish("The file at \"" + request.referenceFile + "\" could not be found.");
    DirectoryDescription description;
    description.InspectByReferenceFile(fs::path(request.referenceFile), 0);
    if (description.GetFileType() != DirectoryDescription::Tiff)
        return ReplyAndFinish("The format of the specified files is not yet supported for project creation.");
    // The files that read as one volume with the named one, as the command line takes them.
    const SeriesSlices slices =
        SelectMatchingSlices(DirectoryDescription::Tiff, description.GetFileList(), request.referenceFile);
    request.files = slices.files;

    // The new project is made beside the earlier one, which it replaces only once it
    // is whole; one creation or conversion into the place at a time.
    auto staging = std::make_shared<ProjectIO::ProjectStaging>(request.outputFolder, request.name);
    std::string holder, error;
    switch (staging->Begin("the engine, creating " + folder.string() + " for a host", holder, error))
    {
    case ProjectIO::ProjectStaging::Result::Staged:
        break;
    case ProjectIO::ProjectStaging::Result::Busy:
        return ReplyAndFinish("Could not create the project \"" + request.name + "\": another conversion into \"" +
                              folder.string() + "\" is running" + (holder.empty() ? "" : " (" + holder + ")") + ".");
    case ProjectIO::ProjectStaging::Result::LockFailed:
        return ReplyAndFinish("Could not create the project \"" + request.name + "\": \"" + folder.string() +
                              "\" could not be locked: " + error + ".");
    case ProjectIO::ProjectStaging::Result::Refused:
        return ReplyAndFinish(notAProject);
    case ProjectIO::ProjectStaging::Result::Unwritable:
        return ReplyAndFinish("Could not create the project \"" + request.name + "\" in \"" +
                              request.outputFolder.string() + "\".");
    }

    Reply("Found " + std::to_string(request.files.size()) + " file(s) from which to create the project.");
    for (const std::string& line : slices.skipped)
        Reply("Skipped " + line + ".");
    RunInBackground([request, staging](IpcCommand& self) { ConvertStack(self, request, *staging); });
}
