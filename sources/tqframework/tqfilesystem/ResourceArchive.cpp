#include "tqframework/tqfilesystem/ResourceArchive.h"

#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace TQ
{
namespace
{
constexpr const char* kArchiveName = "data.tq";

void AddPlace(std::vector<boost::filesystem::path>& places, const boost::filesystem::path& place)
{
    if (std::find(places.begin(), places.end(), place) == places.end())
        places.push_back(place);
}
} // namespace

std::vector<boost::filesystem::path> ResourceArchivePlaces(const boost::filesystem::path& workingFolder,
                                                           const boost::filesystem::path& hostProgram,
                                                           const boost::filesystem::path& engineLibrary)
{
    std::vector<boost::filesystem::path> places;
    AddPlace(places, workingFolder / ".." / kArchiveName);
    AddPlace(places, workingFolder / kArchiveName);
    if (!hostProgram.empty())
        AddPlace(places, hostProgram.parent_path().parent_path() / kArchiveName);
    if (!engineLibrary.empty())
    {
        AddPlace(places, engineLibrary.parent_path() / kArchiveName);
        AddPlace(places, engineLibrary.parent_path().parent_path() / kArchiveName);
    }
    return places;
}

FileHandle OpenResourceArchive(const std::vector<boost::filesystem::path>& places, boost::filesystem::path* chosen)
{
    if (chosen)
        chosen->clear();
    for (const boost::filesystem::path& place : places)
    {
        FileHandle archive = FileSystem::OpenFile(place, IFile::FILE_READ, Location::WorkingDir);
        if (archive.Valid())
        {
            if (chosen)
                *chosen = place;
            return archive;
        }
    }
    return {};
}

std::vector<boost::filesystem::path> ResourceArchivePlaces()
{
    boost::system::error_code error;
    const boost::filesystem::path workingFolder = boost::filesystem::current_path(error);
    const boost::filesystem::path program = boost::dll::program_location(error);
    const boost::filesystem::path hostProgram = error ? boost::filesystem::path() : program;
    error.clear();
    const boost::filesystem::path library = boost::dll::this_line_location(error);
    const boost::filesystem::path engineLibrary = error ? boost::filesystem::path() : library;
    return ResourceArchivePlaces(workingFolder, hostProgram, engineLibrary);
}

FileHandle OpenResourceArchive()
{
    return OpenResourceArchive(ResourceArchivePlaces(), nullptr);
}

std::shared_ptr<ZipReader> OpenResourceArchiveReader()
{
    const std::vector<boost::filesystem::path> places = ResourceArchivePlaces();
    const FileHandle archive = OpenResourceArchive(places, nullptr);
    if (!archive.Valid())
    {
        std::string tried;
        for (const boost::filesystem::path& place : places)
            tried += (tried.empty() ? "" : ", ") + place.string();
        std::fprintf(stderr, "Zovista: no resource archive \"%s\" found; looked at %s\n", kArchiveName, tried.c_str());
        return nullptr;
    }
    return std::make_shared<ZipReader>(archive, GetResourceArchiveKey().c_str());
}

bool AddResourceArchive()
{
    std::shared_ptr<ZipReader> archive = OpenResourceArchiveReader();
    if (!archive)
        return false;
    FileSystem::AddArchive(std::move(archive));
    return true;
}

bool EngineIsLoadedByHost()
{
    boost::system::error_code error;
    const boost::filesystem::path program = boost::dll::program_location(error);
    if (error)
        return false;
    const boost::filesystem::path library = boost::dll::this_line_location(error);
    if (error)
        return false;
    const bool same = boost::filesystem::equivalent(program, library, error);
    return !error && !same;
}
} // namespace TQ
