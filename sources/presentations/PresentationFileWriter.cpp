#include "presentations/PresentationFileWriter.h"

#include "presentations/LearningModuleSerialisation.h"
#include "presentations/PresentationFileName.h"
#include "presentations/PresentationSerialisation.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>

#include <utility>

namespace
{
// The layout that new presentations are written in.
constexpr uint16_t kNewPresentationLayout = 3;
} // namespace

void PresentationFileWriter::WriteFile(const std::string& title, const std::string& author,
                                       const std::string& description, uint32_t minBuildNumber,
                                       const std::vector<PresentationFile::NarrationProject>& projects,
                                       const std::vector<PresentationFile::SupplementaryFile>& files,
                                       const std::vector<PresentationFile::PresentationItemType>& order,
                                       const std::vector<PresentationFile::Narration>& narrations,
                                       LearningModuleList learningModules)
{
    // A module that cannot be written must not replace a presentation of this title.
    TQSerialisation::CheckLearningModulesWritable(learningModules);

    PresentationFile presentation;
    presentation.header.formatVersion = kNewPresentationLayout;
    presentation.header.minBuildNumber = minBuildNumber;
    presentation.header.title = title;
    presentation.header.author = author;
    presentation.header.creationDateString = ProjectIO::UtcTimestamp();
    presentation.header.description = description;
    // The elements share their blobs and exercises with the caller's.
    presentation.projects = projects;
    presentation.files = files;
    presentation.presentationOrder = order;
    presentation.narrations = narrations;
    presentation.learningModules = std::move(learningModules);

    const boost::filesystem::path path = boost::filesystem::path(kPresentationFolder) / PresentationFileName(title);
    TQ::FileHandle out = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::ProgramData);
    TQSerialisation::WritePresentation(out, presentation);
    out.Close();
}
