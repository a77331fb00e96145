#include "datalibraries/ProjectSignature.h"
#include "datalibraries/SafeFileName.h"
#include "datalibraries/VolumeLibrary.h"

#include "projectfileio/ProjectCompanions.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectSigning.h"
#include "projectfileio/RasterTypeTable.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace
{
using TQ::FileSystem;
using TQ::Location;

bool BeginsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
}

std::string WithExtension(const std::string& path, const char* extension)
{
    const size_t separator = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::string StemOf(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    const std::string file = separator == std::string::npos ? path : path.substr(separator + 1);
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}
} // namespace

void VolumeLibrary::AddFolder(const std::string& folder, bool synced, bool save)
{
    DeleteFolder(folder, false, synced, save);
    SelectFolders(synced).push_back(folder);
    AddMandatoryProjects();
    if (save)
        SaveLibrary();
    else
        m_unsavedFolders = true;
}

void VolumeLibrary::DeleteFolder(const std::string& folder, bool removeEntries, bool synced, bool save)
{
    const std::string below = folder + "\\";
    std::vector<std::string>& folders = SelectFolders(synced);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [&](const std::string& name) { return name == folder || BeginsWith(name, below); }),
                  folders.end());
    if (removeEntries)
    {
        for (auto entry = m_entries.begin(); entry != m_entries.end();)
        {
            const bool inside = BeginsWith(entry->second.displayPath + "\\", below);
            if (inside && !synced && entry->second.mandatory)
            {
                entry->second.displayPath.clear();
                ++entry;
            }
            else if (inside)
                entry = m_entries.erase(entry);
            else
                ++entry;
        }
    }
    if (save)
        SaveLibrary();
    else
        m_unsavedFolders = true;
}

void VolumeLibrary::UpdateFolder(const std::string& oldFolder, const std::string& newFolder, bool synced)
{
    std::vector<std::string>& folders = SelectFolders(synced);
    if (std::find(folders.begin(), folders.end(), newFolder) != folders.end())
        return;
    const auto first = std::find(folders.begin(), folders.end(), oldFolder);
    if (first != folders.end())
        *first = newFolder;
    const std::string below = oldFolder + "\\";
    for (std::string& name : folders)
        if (BeginsWith(name, below))
            ReplaceFirst(name, oldFolder, newFolder);
    for (auto& [name, entry] : m_entries)
        if (entry.displayPath == oldFolder || BeginsWith(entry.displayPath, below))
            ReplaceFirst(entry.displayPath, oldFolder, newFolder);
    SaveLibrary();
}

std::vector<std::string> VolumeLibrary::GetFolders(bool synced) const
{
    return synced ? m_syncedFolders : m_folders;
}

VolumeLibrary::LibraryEntry VolumeLibrary::CreateEntryFromPath(std::string path, std::string name, std::string folder,
                                                               bool synced)
{
    LibraryEntry entry;
    entry.path = std::move(path);
    entry.name = std::move(name);
    const std::vector<std::string>& folders = SelectFolders(synced);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        AddFolder(folder, synced, true);
    entry.displayPath = std::move(folder);
    return entry;
}

void VolumeLibrary::AddMandatoryProjects()
{
    const boost::filesystem::path folder = FileSystem::GetAbsolutePath("mandatory", Location::ProgramData);
    if (folder.empty())
        return;
    std::vector<std::string> names;
    FileSystem::GetFileList((folder / "*.zvg").string(), names);
    for (const std::string& file : names)
    {
        const std::string name = boost::filesystem::path(file).stem().string();
        if (name.empty() || HasEntry(name))
            continue;
        LibraryEntry entry;
        entry.type = LibraryEntry::DENSE;
        entry.name = name;
        entry.path = (folder / file).string();
        entry.isSigned = LibraryEntry::SIGNED;
        entry.mandatory = true;
        entry.local = true;
        std::string hash;
        ProjectIO::Project project = ProjectIO::OpenProject(entry.path);
        if (project.GetStatus() == ProjectIO::PS_VALID)
        {
            entry.creationDate = project.GetProjectCreationTime();
            entry.dataType = ProjectIO::GetDataTypeAsString(project.GetDataType());
            hash = project.GetProjectHash();
        }
        project.Close();
        m_entries[name] = entry;
        if (!hash.empty())
            m_hashes[hash] = name;
        SaveLibrary();
    }
}

bool VolumeLibrary::ImportProject(const boost::filesystem::path& path)
{
    if (!ProjectIO::IsAProjectFile(path))
        return false;
    LibraryEntry entry;
    entry.path = path.string();
    entry.name = path.stem().string();
    entry.isSigned = DataLibraries::SignatureOf(path);
    if (!entry.name.empty())
    {
        m_entries[entry.name] = entry;
        SaveLibrary();
    }
    return true;
}

bool VolumeLibrary::ImportProject(const std::string& path)
{
    return ImportProject(boost::filesystem::path(path));
}

std::string VolumeLibrary::RenameEntry(const std::string& requestedName, const std::string& projectPath)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const auto& item) { return item.second.path == projectPath; });
    if (found == m_entries.end())
        return std::string();
    const LibraryEntry old = found->second;
    const std::string newName = DataLibraries::SafeFileName(requestedName);
    if (newName.empty())
        return std::string();
    // Never take over another project's entry.
    if (newName != old.name && HasEntry(newName))
        return std::string();

    const bool imaris = old.path.size() >= 3 && old.path.compare(old.path.size() - 3, 3, "ims") == 0;
    std::string newPath = old.path;
    if (!imaris)
    {
        const size_t separator = old.path.find_last_of("\\/");
        newPath = separator == std::string::npos ? newName + ".zvg"
                                                 : old.path.substr(0, separator + 1) + newName + ".zvg";
        if (newPath != old.path)
        {
            // Never overwrite files that already stand under the new name.
            if (FileSystem::IsFile(newPath, Location::WorkingDir))
                return std::string();
            for (const char* extension : ProjectIO::kProjectCompanionExtensions)
                if (FileSystem::IsFile(WithExtension(newPath, extension), Location::WorkingDir))
                    return std::string();
            FileSystem::Rename(old.path, newPath, Location::WorkingDir);
            for (const char* extension : ProjectIO::kProjectCompanionExtensions)
            {
                const std::string companion = WithExtension(old.path, extension);
                if (FileSystem::IsFile(companion, Location::WorkingDir))
                    FileSystem::Rename(companion, WithExtension(newPath, extension), Location::WorkingDir);
            }
        }
    }

    LibraryEntry entry;
    entry.type = old.type;
    entry.voxelSize = old.voxelSize;
    entry.displayPath = old.displayPath;
    entry.notes = old.notes;
    entry.grade = old.grade;
    entry.isSigned = old.isSigned;
    entry.thumbnail = old.thumbnail;
    entry.local = old.local;
    entry.creationDate = old.creationDate;
    entry.dataType = old.dataType;
    entry.path = newPath;
    entry.name = newName;
    m_entries.erase(found);
    m_entries[newName] = entry;

    const std::string oldStem = StemOf(old.path);
    for (auto& [hash, name] : m_hashes)
    {
        if (name == oldStem)
        {
            name = newName;
            break;
        }
    }
    SaveLibrary();
    return newPath;
}
