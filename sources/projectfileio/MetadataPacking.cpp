#include "projectfileio/MetadataPacking.h"

#include "platform/files/FileOperations.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <boost/filesystem/operations.hpp>

#include <string>
#include <vector>

namespace ProjectIO
{
namespace fs = boost::filesystem;

bool PackDatabaseFolder(const fs::path& folder, const fs::path& archive, int method)
{
    // A new file of its own beside the archive: never an entry someone else placed there.
    fs::path temporary;
    TQ::FileHandle zipfile = TQ::FileSystem::CreateFileBeside(archive, temporary);
    if (!zipfile.Valid())
    {
        ZVASSERT(zipfile.Valid(), "Can not create zip file!.");
        return false;
    }
    bool complete = true;
    {
        ZipWriter writer(zipfile);
        std::vector<std::string> names;
        TQ::FileSystem::GetFileList((folder / "*").string(), names);
        for (const std::string& name : names)
        {
            boost::system::error_code error;
            if (fs::is_directory(folder / name, error))
                continue;
            TQ::FileHandle file = TQ::FileSystem::OpenFile(folder / name, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
            if (!file.Valid())
            {
                ZVASSERT(file.Valid(), "Can not create zip file!.");
                complete = false;
                break;
            }
            writer.AddFile(name, file, method);
        }
        complete = complete && writer.Ok();
    }
    // The central directory and the last buffered bytes reach the file only now.
    complete = zipfile.FlushAndCheck() && complete;
    const int writeError = zipfile.WriteError();
    zipfile.Close();
    boost::system::error_code error;
    if (!complete || !TQ::Platform::MoveReplacing(temporary, archive))
    {
        LogMessage(LogError, "The metadata archive %s was not written%s%s; the database stays in %s.",
                   archive.string().c_str(), writeError != 0 ? ", " : "",
                   writeError != 0 ? TQ::WriteErrorText(writeError).c_str() : "", folder.string().c_str());
        ZVLOG_LOCATION();
        fs::remove(temporary, error);
        return false;
    }
    fs::remove_all(folder, error);
    return true;
}
} // namespace ProjectIO
