#include "projectfileio/CustomKeyFile.h"

#include "platform/fileaccess/PrivateFolder.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <algorithm>

namespace ProjectIO
{
bool CustomKeyFileExists()
{
    return TQ::FileSystem::IsFile(kCustomKeyFileName, TQ::Location::ProgramData);
}

bool ReadCustomKeyFile(std::string& bytes)
{
    bytes.clear();
    if (!CustomKeyFileExists())
        return false;
    const boost::filesystem::path path =
        TQ::FileSystem::GetAbsolutePath(kCustomKeyFileName, TQ::Location::ProgramData);
    if (TQ::Platform::IsReadableByOthers(path))
        LogMessage(LogWarning, "The key file %s can be read by other users; restrict it to its owner.",
                   path.string().c_str());
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.Valid())
        return false;
    std::string read(std::min<size_t>(file.GetSize(), kCustomKeyLength + 1), '\0');
    if (!read.empty() && !file.Read(read.data(), read.size()))
        return false;
    bytes = std::move(read);
    return true;
}
} // namespace ProjectIO
