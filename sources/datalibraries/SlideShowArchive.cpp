// Slide-show archives: one library folder with its slide order as a ".zvSlides" ZIP
// file. Members are the folder's sub-folders ("c/"), then its files by their paths
// relative to the folder, stored, then "indices.json": the slide order as an array of
// {"index", "path"} objects, files first, then sub-folders.

#include "datalibraries/SafeFileName.h"
#include "datalibraries/SupplementalLibrary.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;

const char* const kIndicesName = "indices.json";
const char* const kArchiveExtension = ".zvSlides";
constexpr int kStoredMethod = 0;

Json::Value OrderElement(int32_t index, const fs::path& relative)
{
    Json::Value element(Json::objectValue);
    element["index"] = index;
    element["path"] = relative.string();
    return element;
}

// A path from an archive's slide order names an entry below the imported folder.
bool IsInsideFolder(const fs::path& relative)
{
    if (relative.empty() || relative.has_root_path())
        return false;
    for (const fs::path& component : relative)
        if (component == ".." || component == "." || component.empty())
            return false;
    return true;
}
} // namespace

void SupplementalLibrary::ExportSlideShow(const fs::path& folder, const fs::path& destination)
{
    if (!IsLibraryPath(folder, "ExportSlideShow", true))
        return;
    if (!IsDirectory(folder))
    {
        FileSystem::Copy(folder, Location::ProgramData, destination, Location::WorkingDir);
        return;
    }

    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    CollectFolderTree(folder, folders, files);
    // The slide order takes the member name "indices.json"; a file of that name at the
    // top of the folder cannot travel beside it.
    const auto clash = std::find(files.begin(), files.end(), folder / kIndicesName);
    if (clash != files.end())
    {
        LogMessage(LogWarning, "%s is not exported: the slide order takes its name in the archive.",
                   clash->string().c_str());
        files.erase(clash);
    }

    Json::Value order; // null for a folder without entries
    for (const fs::path& file : files)
        order.append(OrderElement(LookUpIndex(file), file.lexically_relative(folder)));
    for (const fs::path& subfolder : folders)
        order.append(OrderElement(LookUpIndex(subfolder), subfolder.lexically_relative(folder)));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const std::string orderText = Json::StyledWriter().write(order);
#pragma GCC diagnostic pop

    // The slide order goes into the archive from memory, so the exported folder is
    // left as it is.
    const fs::path archive(destination.string() + kArchiveExtension);
    TQ::FileHandle zipfile = FileSystem::OpenFile(archive, TQ::IFile::FILE_WRITE, Location::WorkingDir);
    if (!zipfile.Valid())
    {
        ZVASSERT(zipfile.Valid(), "Can not create zip file!");
        return;
    }
    bool failed = false;
    {
        ZipWriter writer(zipfile);
        for (const fs::path& subfolder : folders)
            writer.AddDirectory((subfolder.lexically_relative(folder).string() + "/").c_str());
        for (const fs::path& path : files)
        {
            const TQ::FileHandle file = FileSystem::OpenFile(path, TQ::IFile::FILE_READ, Location::ProgramData);
            if (!file.Valid())
            {
                ZVASSERT(file.Valid(), "Can not create zip file!.");
                failed = true;
                break;
            }
            writer.AddFile(path.lexically_relative(folder), file, kStoredMethod);
        }
        if (!failed)
        {
            const TQ::FileHandle indices(std::make_shared<TQ::MemoryFile>(orderText.data(), orderText.size()),
                                         kIndicesName);
            writer.AddFile(kIndicesName, indices, kStoredMethod);
        }
        failed = failed || !writer.Ok();
    }
    zipfile.Close();
    if (failed)
        FileSystem::Delete(archive, Location::WorkingDir);
}

std::vector<fs::path> SupplementalLibrary::ImportSlideShow(const fs::path& archive)
{
    const std::string stem = DataLibraries::SafeFileName(archive.stem().string());
    const fs::path folder = fs::path(kFolderName) / stem;
    {
        const TQ::FileHandle file = FileSystem::OpenFile(archive, TQ::IFile::FILE_READ, Location::WorkingDir);
        if (!file.Valid())
        {
            LogMessage(LogError, "The slide show %s cannot be opened; nothing imported.", archive.string().c_str());
            return {};
        }
        const TQ::ZipReader reader(file, "");
        if (!reader.IsValid() || stem.empty())
        {
            LogMessage(LogError, "%s is not a slide-show archive; nothing imported.", archive.string().c_str());
            return {};
        }
        // An archive of a folder that exists already merges into it.
        reader.UnzipTo(Absolute(folder));
    }

    std::vector<fs::path> added{folder};
    const fs::path indices = folder / kIndicesName;
    Json::Value order;
    if (FileSystem::IsFile(indices, Location::ProgramData))
    {
        const TQ::FileHandle file = FileSystem::OpenFile(indices, TQ::IFile::FILE_READ, Location::ProgramData);
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        std::string errors;
        if (!TQ::ParseJson(builder, file.ReadAll(), order, errors))
            LogMessage(LogWarning, "The slide order of %s is damaged: %s", archive.string().c_str(), errors.c_str());
    }
    int skipped = 0;
    if (order.isArray() || order.isObject())
    {
        for (const Json::Value& element : order)
        {
            // Only entries that the archive placed below the new folder are indexed.
            if (!element.isObject() || !element["index"].isInt() || !element["path"].isString() ||
                !IsInsideFolder(element["path"].asString()))
            {
                ++skipped;
                continue;
            }
            const fs::path path = folder / element["path"].asString();
            const bool isFolder = IsDirectory(path);
            if (!isFolder && !FileSystem::IsFile(path, Location::ProgramData))
            {
                ++skipped;
                continue;
            }
            m_indexMap[path] = element["index"].asInt();
            if (GetFileFormat(path) == Folder)
            {
                if (std::find(m_folders.begin(), m_folders.end(), path) == m_folders.end())
                    m_folders.push_back(path);
            }
            else
            {
                AddToFiles(path);
            }
            added.push_back(path);
        }
    }
    if (skipped > 0)
        LogMessage(LogWarning, "Skipped %d entries of the slide order of %s that name no entry of the archive",
                   skipped, archive.string().c_str());

    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
    if (m_indexMap.find(folder) == m_indexMap.end())
        m_indexMap[folder] = static_cast<int32_t>(ListEntries(kFolderName).size()) - 1;
    FileSystem::Delete(indices, Location::ProgramData);
    SaveIndex();
    return added;
}
