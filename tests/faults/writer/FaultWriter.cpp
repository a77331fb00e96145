// The writers that the fault tests stop part-way: each mode performs one operation
// on the files in a folder, as the engine does, and exits. The test sets the file-size
// limit that stops it; this program only chooses what the limit does. With "kill" a
// write past the limit ends the process at once (SIGKILL, nothing is cleaned up);
// with "full" the write fails as on a full disk and the operation must report it.
//
//   fault_writer kill|full convert <folder>       converts "conv": 2 time points
//   fault_writer kill|full replace <folder> <step>
//                                                  converts "conv" as `zovista convert` does, made
//                                                  beside it and put in place of the project there;
//                                                  killed before the step-th change of entries of its
//                                                  replacement (0: none), and prints how many it made
//   fault_writer kill|full live <folder>          adds 3 time points to "live"
//   fault_writer kill|full library <n>            adds n entries to the volume library
//   fault_writer kill|full annotations <folder>   copies the "notes" set of "live" 3 times
//   fault_writer kill|full narration talk         saves narration/talk.zvn again, larger
//   fault_writer kill|full gallery <block file> <relay address>
//                                                  packs the project and publishes it through the
//                                                  sample-data relay; prints the form address
//   fault_writer kill|full usage <backend address> starts a usage reporter, which delivers nothing
//                                                  and adds its session to the usage log
//
// Log lines go to the standard error, which the test reads through a pipe.

#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "gallery/GalleryRelay.h"
#include "faults/writer/FaultPattern.h"
#include "faults/writer/FileStepKiller.h"
#include "narration/NarrationFileSaving.h"
#include "narration/NarrationFileSerialisation.h"
#include "online/Service.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectStaging.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "usagereporter/UsageReporter.h"

#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void PrintToStandardError(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
}

void KillSelf(int)
{
    kill(getpid(), SIGKILL);
}

int Convert(const std::string& folder)
{
    ProjectIO::Project project = ProjectIO::CreateProject(folder, "conv");
    project.Init(ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(ZvTest::kFaultBlockSide), 2, 1);
    for (int frame = 0; frame < 2; ++frame)
        ZvTest::AddFaultTimepoint(project, frame, 1);
    project.FinilizeConversion();
    const bool done = project.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
    project.Close();
    return done ? 0 : 3;
}

int ConvertInPlace(const std::string& folder, int killStep)
{
    ProjectIO::ProjectStaging staging(folder, "conv");
    std::string holder, error;
    if (staging.Begin("fault writer", holder, error) != ProjectIO::ProjectStaging::Result::Staged)
    {
        std::fprintf(stderr, "the staging did not begin: %s\n", error.c_str());
        return 2;
    }
    {
        ProjectIO::Project project = ProjectIO::CreateProject(staging.StagingFolder(), "conv");
        project.Init(ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(ZvTest::kFaultBlockSide), 2, 1);
        for (int frame = 0; frame < 2; ++frame)
            ZvTest::AddFaultTimepoint(project, frame, 1);
        project.FinilizeConversion();
        const bool done = project.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
        project.Close();
        if (!done)
        {
            staging.Abandon();
            return 3;
        }
    }
    ZvTest::FileStepKiller::Arm(killStep);
    const bool placed = staging.Replace(error);
    std::printf("steps: %d\n", ZvTest::FileStepKiller::Disarm());
    if (!placed)
        std::fprintf(stderr, "the project was not put in place: %s\n", error.c_str());
    return placed ? 0 : 3;
}

int AppendLive(const std::string& folder)
{
    ProjectIO::Project project = ProjectIO::OpenProject(folder + "/live");
    if (project.GetStatus() != ProjectIO::PS_VALID)
        return 2;
    const int first = project.GetFrameCount();
    for (int frame = first; frame < first + 3; ++frame)
        ZvTest::AddFaultTimepoint(project, frame, 1);
    project.Close();
    return 0;
}

int AddLibraryEntries(int count)
{
    VolumeLibrary library;
    library.ReloadLibrary();
    for (int i = 0; i < count; ++i)
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = "added" + std::to_string(i);
        entry.path = "/data/added" + std::to_string(i) + ".zvg";
        library.PutEntry(entry);
    }
    return 0;
}

// Copies the annotation set "notes" of the experiment "a" over the one of "b" and back,
// as the stores do when an experiment's annotations are duplicated.
int CopyAnnotations(const std::string& folder)
{
    ProjectIO::Project project = ProjectIO::OpenProject(folder + "/live");
    if (project.GetStatus() != ProjectIO::PS_VALID)
        return 2;
    ProjectIO::DBAccessor db = project.GetDBAccessor();
    bool copied = true;
    for (int round = 0; round < 3; ++round)
        copied = db.CopyKeys("notes", round % 2 == 0 ? "a" : "b", round % 2 == 0 ? "b" : "a") && copied;
    project.Close();
    return copied ? 0 : 3;
}
// Gives narration/<name>.zvn a recording of 64 KiB and saves it under its name again.
int SaveNarration(const std::string& name)
{
    const std::string path = std::string("narration/") + name + ".zvn";
    NarrationFile file;
    try
    {
        TQ::FileHandle in = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::ProgramData);
        TQSerialisation::DeserialiseNarrationFile(in, file);
        auto recording = std::make_shared<TQ::MemoryFile>(nullptr, 65536);
        for (size_t i = 0; i < 65536; ++i)
            recording->GetPointer()[i] = static_cast<char>(i * 7 + i / 251);
        file.narration.recording = TQ::FileHandle(recording, "recording");
        SaveNarrationFile(file, path);
    }
    catch (const std::runtime_error&)
    {
        return 3;
    }
    return 0;
}

// Publishes the project of the block file through the relay at the address, as the
// host's upload does. 0 when the form names a stored file, 3 when it names the failure.
int PublishProject(const std::string& blockFile, const std::string& relayAddress)
{
    ConfigManager::SetStringVariable(GalleryRelay::kServiceAddressSetting, "https://gallery.example");
    ConfigManager::SetStringVariable(GalleryRelay::kRelayAddressSetting, relayAddress);
    WebUtils::Service::GetInstance().Init(2);
    GalleryRelay relay;
    const std::string form = relay.HandleUpload("projects", "Brain", "", false, true, blockFile, "");
    WebUtils::Service::GetInstance().Shutdown();
    std::printf("form: %s\n", form.c_str());
    const std::string failed = GalleryRelay::BuildFormAddress(GalleryRelay::kUploadFailedText, "project",
                                                              "noThumbnail", "", "Brain");
    return form == failed ? 3 : 0;
}

// Starts the usage reporter as the application does, with a backend that takes nothing,
// and waits until it has written its session.
int ReportUsage(const std::string& backendAddress)
{
    ConfigManager::SetStringVariable(UsageReporter::kLogKeySetting, "Qa7Zk2Lm");
    ConfigManager::SetStringVariable("serverAppAddress", backendAddress);
    WebUtils::Service::GetInstance().Init(1);
    {
        UsageReporter reporter("1234", "fault");
        TaskManager::GetInstance().WaitUntilIdle();
    }
    WebUtils::Service::GetInstance().Shutdown();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: fault_writer kill|full convert|live|library|annotations <folder or count>\n");
        return 64;
    }
    SetLoggingFunc(&PrintToStandardError);
    if (std::strcmp(argv[1], "kill") == 0)
        signal(SIGXFSZ, &KillSelf);
    else
        signal(SIGXFSZ, SIG_IGN);
    const std::string mode = argv[2];
    const std::string target = argv[3];
    if (mode == "convert")
        return Convert(target);
    if (mode == "replace" && argc > 4)
        return ConvertInPlace(target, std::atoi(argv[4]));
    if (mode == "live")
        return AppendLive(target);
    if (mode == "library")
        return AddLibraryEntries(std::atoi(target.c_str()));
    if (mode == "annotations")
        return CopyAnnotations(target);
    if (mode == "narration")
        return SaveNarration(target);
    if (mode == "usage")
        return ReportUsage(target);
    if (mode == "gallery" && argc > 4)
        return PublishProject(target, argv[4]);
    return 64;
}
