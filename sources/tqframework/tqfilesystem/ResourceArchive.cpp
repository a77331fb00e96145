#include "tqframework/tqfilesystem/ResourceArchive.h"

#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <boost/dll/runtime_symbol_info.hpp>

#include <memory>

namespace TQ
{
FileHandle OpenResourceArchive()
{
    FileHandle archive = FileSystem::OpenFile(std::string("../") + "data.tq", IFile::FILE_READ, Location::WorkingDir);
    if (!archive.Valid())
        archive = FileSystem::OpenFile("data.tq", IFile::FILE_READ, Location::WorkingDir);
    if (!archive.Valid())
    {
        boost::system::error_code error;
        const boost::filesystem::path executable = boost::dll::program_location(error);
        if (!error)
        {
            const boost::filesystem::path installation = executable.parent_path().parent_path();
            archive = FileSystem::OpenFile(installation / "data.tq", IFile::FILE_READ, Location::WorkingDir);
        }
    }
    return archive;
}

bool AddResourceArchive()
{
    const FileHandle archive = OpenResourceArchive();
    if (!archive.Valid())
        return false;
    FileSystem::AddArchive(std::make_shared<ZipReader>(archive, GetResourceArchiveKey().c_str()));
    return true;
}
} // namespace TQ
