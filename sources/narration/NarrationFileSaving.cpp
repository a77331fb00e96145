#include "narration/NarrationFileSaving.h"

#include "narration/NarrationFileSerialisation.h"
#include "narration/NarrationLibraryPath.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <stdexcept>
#include <utility>

namespace
{
void WriteRecord(const NarrationFile& file, const boost::filesystem::path& libraryPath)
{
    // Written beside its name and renamed over it once whole: a full disk or a stopped
    // process never leaves a damaged narration where the last good one was.
    using TQ::FileSystem;
    const boost::filesystem::path temporary = libraryPath.string() + ".tmp";
    TQ::FileHandle out = FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, TQ::Location::ProgramData);
    std::string failure;
    try
    {
        if (!out.Valid())
            failure = "it cannot be created";
        else
        {
            TQSerialisation::SerialiseNarrationFile(out, file);
            if (!out.FlushAndCheck())
                failure = TQ::WriteErrorText(out.WriteError());
        }
    }
    catch (const std::runtime_error& error)
    {
        failure = out.WriteError() != 0 ? TQ::WriteErrorText(out.WriteError()) : std::string(error.what());
    }
    out.Close();
    if (failure.empty() && FileSystem::Rename(temporary, libraryPath, TQ::Location::ProgramData))
        return;
    if (failure.empty())
        failure = "it could not take its name";
    FileSystem::Delete(temporary, TQ::Location::ProgramData);
    const std::string absolute = FileSystem::GetAbsolutePath(libraryPath, TQ::Location::ProgramData).string();
    LogMessage(LogError, "The narration %s could not be saved: %s", absolute.c_str(), failure.c_str());
    throw std::runtime_error("The narration " + absolute + " could not be saved: " + failure);
}
} // namespace

void SaveNewNarrationFile(int minBuildNumber, const std::string& name, TQ::FileHandle recording,
                          int durationSeconds, const std::vector<std::string>& projectNames,
                          const std::vector<std::string>& supplementaryFilePaths, TQ::FileHandle preview)
{
    NarrationFile file;
    file.header.formatVersion = 1;
    file.header.minBuildNumber = static_cast<uint32_t>(minBuildNumber);
    file.projectNames = projectNames;
    file.supplementaryFilePaths = supplementaryFilePaths;
    file.narration.narrationDurationSeconds = durationSeconds;
    file.narration.recording = std::move(recording);
    file.preview = std::move(preview);
    WriteRecord(file, boost::filesystem::path(kNarrationFolder) / (NarrationFileStem(name) + ".zvn"));
}

void SaveNarrationFile(NarrationFile file, const boost::filesystem::path& libraryPath)
{
    if (!IsNarrationLibraryPath(libraryPath))
    {
        LogMessage(LogWarning, "Refused to save a narration outside the narration folder: %s",
                   libraryPath.string().c_str());
        throw std::runtime_error("Not a narration library path: " + libraryPath.string());
    }
    WriteRecord(file, libraryPath);
}
