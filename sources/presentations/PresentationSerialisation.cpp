#include "presentations/PresentationSerialisation.h"

#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"
#include "presentations/LearningModuleSerialisation.h"
#include "presentations/StoredFields.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstddef>

namespace TQSerialisation
{
namespace
{
// What each layout adds: thumbnails of narrations from 2, learning modules and the
// play order from 3. Layout 0 is read and written as 1, layouts above 3 as 3.
bool HasThumbnails(uint16_t layout)
{
    return layout >= 2;
}

bool HasModulesAndOrder(uint16_t layout)
{
    return layout >= 3;
}

// The smallest stored elements: a project is three strings; a file its name, format
// and blob size; a narration its name, duration and one or two blob sizes.
constexpr size_t kProjectBytes = 3 * 4;
constexpr size_t kFileBytes = 4 + 4 + 8;
constexpr size_t kNarrationBytes = 4 + 4 + 8;
constexpr size_t kThumbnailBytes = 8;
constexpr size_t kOrderEntryBytes = 4;

// Blobs are copied into an empty stream of the record's. One that already holds
// bytes may be shared with a copy of the record, so it is replaced, not overwritten.
void ReadBlobIntoEmptyStream(const TQ::FileHandle& file, TQ::FileHandle& stream)
{
    if (!stream.GetFile() || stream.GetSize() != 0)
        stream = NarrationFile::NewStream();
    ReadBlob(file, stream);
}

void ReadProjects(const TQ::FileHandle& file, std::vector<PresentationFile::NarrationProject>& projects)
{
    projects.clear();
    projects.resize(static_cast<size_t>(ReadStoredCount(file, kProjectBytes)));
    for (PresentationFile::NarrationProject& project : projects)
    {
        ReadString(file, project.name);
        ReadString(file, project.hash);
        ReadString(file, project.url);
    }
}

void WriteProjects(const TQ::FileHandle& file, const std::vector<PresentationFile::NarrationProject>& projects)
{
    WriteStoredCount(file, projects.size());
    for (const PresentationFile::NarrationProject& project : projects)
    {
        WriteText(file, project.name);
        WriteText(file, project.hash);
        WriteText(file, project.url);
    }
}

void ReadFiles(const TQ::FileHandle& file, std::vector<PresentationFile::SupplementaryFile>& files)
{
    files.clear();
    files.resize(static_cast<size_t>(ReadStoredCount(file, kFileBytes)));
    for (PresentationFile::SupplementaryFile& supplementary : files)
    {
        ReadString(file, supplementary.name);
        ReadInt(file, supplementary.format);
        ReadBlob(file, supplementary.file);
    }
}

void WriteFiles(const TQ::FileHandle& file, const std::vector<PresentationFile::SupplementaryFile>& files)
{
    WriteStoredCount(file, files.size());
    for (const PresentationFile::SupplementaryFile& supplementary : files)
    {
        WriteText(file, supplementary.name);
        WriteInt(file, supplementary.format);
        WriteBlob(file, supplementary.file);
    }
}

void ReadNarrations(const TQ::FileHandle& file, uint16_t layout, std::vector<PresentationFile::Narration>& narrations)
{
    const size_t elementBytes = kNarrationBytes + (HasThumbnails(layout) ? kThumbnailBytes : 0);
    narrations.clear();
    narrations.resize(static_cast<size_t>(ReadStoredCount(file, elementBytes)));
    for (PresentationFile::Narration& narration : narrations)
    {
        ReadString(file, narration.narrationName);
        ReadInt(file, narration.narrationDurationSeconds);
        ReadBlob(file, narration.narrationRecording);
        if (HasThumbnails(layout))
            ReadBlob(file, narration.narrationThumbnail);
    }
}

void WriteNarrations(const TQ::FileHandle& file, uint16_t layout,
                     const std::vector<PresentationFile::Narration>& narrations)
{
    WriteStoredCount(file, narrations.size());
    for (const PresentationFile::Narration& narration : narrations)
    {
        WriteText(file, narration.narrationName);
        WriteInt(file, narration.narrationDurationSeconds);
        WriteBlob(file, narration.narrationRecording);
        if (HasThumbnails(layout))
            WriteBlob(file, narration.narrationThumbnail);
    }
}

void ReadOrder(const TQ::FileHandle& file, std::vector<PresentationFile::PresentationItemType>& order)
{
    order.clear();
    order.resize(static_cast<size_t>(ReadStoredCount(file, kOrderEntryBytes)));
    for (PresentationFile::PresentationItemType& item : order)
    {
        int32_t value = 0;
        ReadInt(file, value);
        // Values other than the two kinds are kept as stored; the order is not checked here.
        item = static_cast<PresentationFile::PresentationItemType>(value);
    }
}

void WriteOrder(const TQ::FileHandle& file, const std::vector<PresentationFile::PresentationItemType>& order)
{
    WriteStoredCount(file, order.size());
    for (PresentationFile::PresentationItemType item : order)
        WriteInt(file, static_cast<int32_t>(item));
}
} // namespace

void ReadPresentationHeader(const TQ::FileHandle& file, PresentationFile::PresentationFileHeader& header)
{
    ReadUInt16(file, header.formatVersion);
    ReadUInt(file, header.minBuildNumber);
    ReadString(file, header.title);
    ReadString(file, header.author);
    ReadString(file, header.creationDateString);
    ReadString(file, header.description);
}

void WritePresentationHeader(const TQ::FileHandle& file, const PresentationFile::PresentationFileHeader& header)
{
    WriteUInt16(file, header.formatVersion);
    WriteUInt(file, header.minBuildNumber);
    WriteText(file, header.title);
    WriteText(file, header.author);
    WriteText(file, header.creationDateString);
    WriteText(file, header.description);
}

void ReadPresentation(const TQ::FileHandle& file, PresentationFile& presentation)
{
    ReadPresentationHeader(file, presentation.header);
    const uint16_t layout = presentation.header.GetVersion();
    ReadStringList(file, presentation.tags);
    ReadBlobIntoEmptyStream(file, presentation.preview);
    ReadProjects(file, presentation.projects);
    ReadFiles(file, presentation.files);
    ReadNarrations(file, layout, presentation.narrations);
    if (!HasModulesAndOrder(layout))
    {
        presentation.learningModules.clear();
        presentation.presentationOrder.clear();
        return;
    }
    ReadLearningModules(file, presentation.learningModules);
    ReadOrder(file, presentation.presentationOrder);
}

void WritePresentation(const TQ::FileHandle& file, const PresentationFile& presentation)
{
    const uint16_t layout = presentation.header.GetVersion();
    // An exercise entry that cannot be written is refused before the first byte.
    if (HasModulesAndOrder(layout))
        CheckLearningModulesWritable(presentation.learningModules);
    WritePresentationHeader(file, presentation.header);
    WriteStringList(file, presentation.tags);
    WriteBlob(file, presentation.preview);
    WriteProjects(file, presentation.projects);
    WriteFiles(file, presentation.files);
    WriteNarrations(file, layout, presentation.narrations);
    if (!HasModulesAndOrder(layout))
        return;
    WriteLearningModules(file, presentation.learningModules);
    WriteOrder(file, presentation.presentationOrder);
}
} // namespace TQSerialisation
