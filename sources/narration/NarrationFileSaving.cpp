#include "narration/NarrationFileSaving.h"

#include "narration/NarrationFileSerialisation.h"
#include "narration/NarrationLibraryPath.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <stdexcept>
#include <utility>

namespace
{
void WriteRecord(const NarrationFile& file, const boost::filesystem::path& libraryPath)
{
    TQ::FileHandle out =
        TQ::FileSystem::OpenFile(libraryPath, TQ::IFile::FILE_WRITE, TQ::Location::ProgramData);
    TQSerialisation::SerialiseNarrationFile(out, file);
    out.Close();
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
