#include "datalibraries/NarrationLibrary.h"

#include "datalibraries/NarrationTree.h"
#include "datalibraries/SafeFileName.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "narration/NarrationFileSaving.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/NarrationLibraryPath.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <stdexcept>

// The operations that change the narration tree on disk, and the previews.

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;
using Path = fs::path;
using NarrationTree::Absolute;
using NarrationTree::Entries;
using NarrationTree::IsFolderOnDisk;
using NarrationTree::LibraryPathOf;
using NarrationTree::ListFolder;

bool Contains(const std::vector<Path>& list, const Path& path)
{
    return std::find(list.begin(), list.end(), path) != list.end();
}

bool EraseFirstPath(std::vector<Path>& list, const Path& path)
{
    const auto found = std::find(list.begin(), list.end(), path);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

void EraseAllPaths(std::vector<Path>& list, const Path& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

void AppendOnce(std::vector<Path>& list, const Path& path)
{
    if (!Contains(list, path))
        list.push_back(path);
}

void MoveIndex(std::map<Path, int>& indices, const Path& from, const Path& to)
{
    const auto found = indices.find(from);
    if (found == indices.end())
        return;
    const int index = found->second;
    indices.erase(found);
    indices[to] = index;
}

// A recording's name as the file takes it: one safe component, the time stamp
// when nothing of it is left.
std::string RecordingStem(const std::string& name)
{
    return NarrationFileStem(DataLibraries::SafeFileName(name));
}

Path RecordingPath(const std::string& stem)
{
    return Path(kNarrationFolder) / (stem + ".zvn");
}

// Removes a file left half-written; a failure here changes nothing for the caller.
void RemoveQuietly(const Path& libraryPath)
{
    boost::system::error_code error;
    fs::remove(Absolute(libraryPath), error);
}

// Writes the record beside the file and moves it over the file, so that a write
// that fails leaves the previous recording in place.
void RewriteNarrationFile(const NarrationFile& file, const Path& libraryPath)
{
    const Path temporary = libraryPath.string() + ".tmp";
    try
    {
        SaveNarrationFile(file, temporary);
    }
    catch (...)
    {
        RemoveQuietly(temporary);
        throw;
    }
    if (!FileSystem::Rename(temporary, libraryPath, Location::ProgramData))
    {
        RemoveQuietly(temporary);
        throw std::runtime_error("The narration file " + libraryPath.string() + " could not be replaced");
    }
}

bool ReadRecord(const Path& libraryPath, NarrationFile& record)
{
    if (!FileSystem::IsFile(libraryPath, Location::ProgramData))
        return false;
    const TQ::FileHandle in = FileSystem::OpenFile(libraryPath, TQ::IFile::FILE_READ, Location::ProgramData);
    if (!in.Valid())
        return false;
    TQSerialisation::DeserialiseNarrationFile(in, record);
    return true;
}
} // namespace

void NarrationLibrary::CreateFolder(const Path& folder)
{
    const Path libraryPath = LibraryPathOf(folder);
    if (!IsNarrationLibraryPath(libraryPath))
    {
        LogMessage(LogWarning, "NarrationLibrary::CreateFolder refused \"%s\": not a folder inside the narration folder",
                   folder.string().c_str());
        return;
    }
    const Path absolute = Absolute(libraryPath);
    const bool existed = IsFolderOnDisk(absolute);
    if (existed && m_indices.count(libraryPath) != 0)
        return;
    // A folder that is already there is counted among its siblings.
    const int count = static_cast<int>(Entries(libraryPath.parent_path()).size()) - (existed ? 1 : 0);
    boost::system::error_code error;
    fs::create_directories(absolute, error);
    if (!IsFolderOnDisk(absolute))
    {
        LogMessage(LogWarning, "NarrationLibrary::CreateFolder: %s could not be created: %s",
                   folder.string().c_str(), error.message().c_str());
        return;
    }
    m_indices[libraryPath] = count;
    AppendOnce(m_folders, libraryPath);
    SaveIndex();
}

Path NarrationLibrary::CreateNarrationFile(int minBuildNumber, const std::string& name, TQ::FileHandle recording,
                                           int durationSeconds, const std::vector<std::string>& projectNames,
                                           const std::vector<std::string>& supplementaryFilePaths,
                                           TQ::FileHandle preview)
{
    // A name is free when no listed recording in any folder has it and no file of
    // that name lies in the narration folder.
    const std::string stem = RecordingStem(name);
    std::string chosen = stem;
    for (int counter = 2;
         HasCollision(chosen + ".zvn") || FileSystem::IsFile(RecordingPath(chosen), Location::ProgramData); ++counter)
        chosen = stem + std::to_string(counter);
    const Path libraryPath = RecordingPath(chosen);

    try
    {
        SaveNewNarrationFile(minBuildNumber, chosen, std::move(recording), durationSeconds, projectNames,
                             supplementaryFilePaths, std::move(preview));
    }
    catch (...)
    {
        RemoveQuietly(libraryPath);
        throw;
    }
    m_files.push_back(libraryPath);
    // The new recording comes first; everything else in the folder moves down one.
    const int count = static_cast<int>(Entries(kNarrationFolder).size());
    m_indices[libraryPath] = count;
    UpdateIndex(0, count, libraryPath);

    ReloadLibrary();
    AppendOnce(m_files, libraryPath);
    if (m_narrationStrSavedCallback)
        m_narrationStrSavedCallback->PerformVoidCallbackStringArg(libraryPath.generic_string().c_str());
    SaveIndex();
    return libraryPath;
}

void NarrationLibrary::UpdateNarrationFile(NarrationFile file, const std::string& name)
{
    const Path libraryPath = RecordingPath(RecordingStem(name));
    const std::string fileName = libraryPath.filename().string();
    int last = 0;
    for (const std::string& entry : Entries(kNarrationFolder))
        last += entry == fileName ? 0 : 1;

    RewriteNarrationFile(file, libraryPath);
    // A rewritten recording keeps its place; one that was not indexed comes last.
    if (m_indices.count(libraryPath) == 0)
        m_indices[libraryPath] = last;
    AppendOnce(m_files, libraryPath);
    SaveIndex();
}

void NarrationLibrary::ImportFile(const Path& source, const std::string& folderPrefix)
{
    const Path libraryPath = Path(kNarrationFolder) / (folderPrefix + source.filename().string());
    if (!Accept(libraryPath, "ImportFile"))
        return;
    if (!FileSystem::IsFile(source, Location::WorkingDir))
    {
        LogMessage(LogWarning, "NarrationLibrary::ImportFile: %s is not a file; nothing imported",
                   source.string().c_str());
        return;
    }
    // Counted before the copy: the imported file comes last in its folder.
    const std::string fileName = libraryPath.filename().string();
    int last = 0;
    for (const std::string& entry : Entries(libraryPath.parent_path()))
        last += entry == fileName ? 0 : 1;

    FileSystem::Copy(source, Location::WorkingDir, libraryPath, Location::ProgramData);
    if (!FileSystem::IsFile(libraryPath, Location::ProgramData))
    {
        LogMessage(LogWarning, "NarrationLibrary::ImportFile: %s could not be copied to %s", source.string().c_str(),
                   libraryPath.string().c_str());
        return;
    }
    if (m_indices.count(libraryPath) == 0)
        m_indices[libraryPath] = last;
    AppendOnce(m_files, libraryPath);
    SaveIndex();
}

void NarrationLibrary::ExportNarration(const Path& libraryPath, const Path& destination)
{
    if (!Accept(libraryPath, "ExportNarration"))
        return;
    FileSystem::Copy(libraryPath, Location::ProgramData, destination, Location::WorkingDir);
}

void NarrationLibrary::RenameFile(const Path& oldPath, const Path& newPath)
{
    if (!Accept(oldPath, "RenameFile") || !Accept(newPath, "RenameFile"))
        return;
    const bool folder = FileSystem::IsDirectory(oldPath, Location::ProgramData);
    std::vector<Path> folders;
    std::vector<Path> files;
    if (folder)
        CollectFolderContents(Absolute(oldPath), folders, files);
    // The lists follow the disk: a move that failed leaves the library as it was.
    if (!FileSystem::Rename(oldPath, newPath, Location::ProgramData))
    {
        LogMessage(LogWarning, "NarrationLibrary::RenameFile: %s could not be moved to %s; nothing changed",
                   oldPath.string().c_str(), newPath.string().c_str());
        return;
    }

    if (folder)
    {
        const auto moved = [&](const Path& path) { return newPath / path.lexically_relative(oldPath); };
        for (const Path& inner : folders)
        {
            MoveIndex(m_indices, inner, moved(inner));
            if (EraseFirstPath(m_folders, inner))
                m_folders.push_back(moved(inner));
        }
        for (const Path& inner : files)
        {
            EraseFirstPath(m_files, inner);
            MoveIndex(m_indices, inner, moved(inner));
            AppendOnce(m_files, moved(inner));
        }
        MoveIndex(m_indices, oldPath, newPath);
        EraseFirstPath(m_folders, oldPath);
        AppendOnce(m_folders, newPath);
    }
    else
    {
        EraseFirstPath(m_files, oldPath);
        AppendOnce(m_files, newPath);
        MoveIndex(m_indices, oldPath, newPath);
    }
    SaveIndex();
}

bool NarrationLibrary::RemoveFile(const Path& libraryPath)
{
    if (!Accept(libraryPath, "RemoveFile"))
        return false;
    const Path folder = libraryPath.parent_path();
    const std::vector<std::string> entries = Entries(folder);
    const auto found = m_indices.find(libraryPath);
    if (found == m_indices.end())
        return false;
    const int removed = found->second;
    m_indices.erase(found);
    const std::string name = libraryPath.filename().string();
    for (const std::string& entry : entries)
    {
        if (entry == name)
            continue;
        int& index = m_indices[folder / entry];
        if (index > removed)
            --index;
    }

    if (FileSystem::IsDirectory(libraryPath, Location::ProgramData))
    {
        EraseAllPaths(m_folders, libraryPath);
        std::vector<Path> folders;
        std::vector<Path> files;
        CollectFolderContents(Absolute(libraryPath), folders, files);
        for (const Path& inner : folders)
        {
            EraseAllPaths(m_folders, inner);
            m_indices.erase(inner);
        }
        for (const Path& inner : files)
        {
            EraseAllPaths(m_files, inner);
            m_indices.erase(inner);
        }
    }
    else
    {
        EraseFirstPath(m_files, libraryPath);
    }
    try
    {
        FileSystem::Delete(libraryPath, Location::ProgramData);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "NarrationLibrary::RemoveFile: %s", error.what());
    }
    SaveIndex();
    return true;
}

Raster NarrationLibrary::GetThumbnailImage(const Path& libraryPath)
{
    if (!Accept(libraryPath, "GetThumbnailImage"))
        return Raster();
    try
    {
        NarrationFile record;
        if (!ReadRecord(libraryPath, record) || !record.preview.Valid() || record.preview.GetSize() == 0)
            return Raster();
        record.preview.Seek(0);
        Raster image;
        TQSerialisation::Deserialise(record.preview, image);
        return image;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The preview of %s cannot be read: %s", libraryPath.string().c_str(), error.what());
        return Raster();
    }
}

void NarrationLibrary::SetThumbnailImage(const Path& libraryPath, const Raster& image)
{
    if (!Accept(libraryPath, "SetThumbnailImage"))
        return;
    try
    {
        NarrationFile record;
        if (!ReadRecord(libraryPath, record))
            return;
        record.preview = NarrationFile::NewStream();
        TQSerialisation::Serialise(record.preview, image);
        RewriteNarrationFile(record, libraryPath);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The preview of %s was not replaced: %s", libraryPath.string().c_str(), error.what());
    }
}
